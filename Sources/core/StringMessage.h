#pragma once

#include "core/Message.h"
#include "core/String.h"

namespace orvel {

// Carries a text; the code that sends it fills in the text and, when it wants, the sender.
class StringMessage : public Message {
public:
    static constexpr int messageID = -1;

    StringMessage()
        : Message(messageID, nullptr)
    {
    }

    String text;
};

} // namespace orvel
