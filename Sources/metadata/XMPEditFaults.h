#pragma once

#include "metadata/XMPPacketEditor.h"

#include <string>

namespace orvel {

// A fault a test asks for: the next edit of a packet by the field edits also sets a property
// that no field named, so that the writer is seen to refuse such an edit rather than write it.
// Nothing happens unless a test arms it; an armed fault fires once.
class XMPEditFaults {
public:
    XMPEditFaults() = delete;

    static void alsoSetNext(XMPPropertyName name, std::string value);
    static void clear();
    // For the field edits, after their own: makes the armed edit.
    static void applyArmed(XMPPacketEditor&);
};

} // namespace orvel
