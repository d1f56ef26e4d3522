#pragma once

#include "core/Message.h"
#include "core/String.h"

#include <vector>

namespace orvel {

// The answer of an open or save panel. Cancelled panels answer with `ok` false and no paths,
// so a listener tests `ok` first; `identifier` tells apart the answers of several requests.
class SysDialogBoxMessage : public Message {
public:
    static constexpr int messageID = -8;

    SysDialogBoxMessage()
        : Message(messageID, nullptr)
    {
    }

    bool ok { false };
    std::vector<String> paths;
    String identifier;
};

} // namespace orvel
