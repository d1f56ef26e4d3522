#pragma once

#include "core/Message.h"

namespace orvel {

// The item the user picked in a pull-down menu. The menu builds it on the stack and hands
// it synchronously to its message handler.
class MenuMessage : public Message {
public:
    static constexpr int messageID = -3;

    MenuMessage()
        : Message(messageID, nullptr)
    {
    }

    // The command identifier of the chosen item.
    int identifier { 0 };
    // The position of the chosen item in its menu.
    int index { 0 };
    // The tag of the pull-down menu control that sends it.
    int tag { -1 };
};

} // namespace orvel
