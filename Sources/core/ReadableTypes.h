#pragma once

#include "core/Object.h"

#include <initializer_list>
#include <set>

namespace orvel {

// The classes a reader of outside files lets the stream build from the file's type codes. A
// file names any registered class, views and canvases included; a reader given a set builds
// only what its kind of file holds, so a crafted file cannot make it build anything else.
class ReadableTypes {
public:
    ReadableTypes(std::initializer_list<ObjectTypeID> types);
    ReadableTypes(const ReadableTypes& base, std::initializer_list<ObjectTypeID> more);

    bool allows(ObjectTypeID type) const { return m_types.contains(type); }

    // The plain values: texts, numbers, data blocks and the lists and dictionaries of them.
    static const ReadableTypes& values();

private:
    std::set<ObjectTypeID> m_types;
};

} // namespace orvel
