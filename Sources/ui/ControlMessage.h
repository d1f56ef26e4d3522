#pragma once

#include "core/Message.h"

namespace orvel {

class Control;

// The kinds a control reports; single bits, so that a control's messageMask can pick them.
enum ControlMessageKind : int {
    ControlValueChanged = 4,
    ControlTrackingBegan = 16,
    ControlTrackingEnded = 32,
};

// What a control hands its message handler: built on the sender's stack and valid only
// during the handler's call. The sender is always null; `control` says who reports, and
// is not retained.
class ControlMessage : public Message {
public:
    static constexpr int controlActionID = -2;

    ControlMessage()
        : Message(controlActionID, nullptr)
    {
    }

    // Text fields report the return key with this class under an id of their own.
    ControlMessage(int kind, Control* control, int id = controlActionID)
        : Message(id, nullptr)
        , kind(kind)
        , control(control)
    {
    }

    int kind { 0 };
    Control* control { nullptr };

    // The control whose value change the message reports; null for any other message.
    static Control* valueChangeOf(Message* message)
    {
        if (!message || message->id() != controlActionID)
            return nullptr;
        auto* report = static_cast<ControlMessage*>(message);
        return report->kind == ControlValueChanged ? report->control : nullptr;
    }
};

} // namespace orvel
