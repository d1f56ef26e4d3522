#pragma once

namespace orvel {

class Message;

// Receives messages. Senders that call `handle()` directly keep ownership of the message.
class MessageHandler {
public:
    virtual ~MessageHandler() = default;

    virtual void handle(Message*) { }
};

} // namespace orvel
