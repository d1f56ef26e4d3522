#pragma once

#include "core/Lock.h"
#include "core/MessageHandler.h"

#include <memory>
#include <vector>

namespace orvel {

// Collects messages from any thread and delivers them later, in arrival order, on the
// thread of its owner, which calls `processAll()` (a window's queue is emptied by the main
// tick). The owner overrides `handle()`.
class MessageStack : public MessageHandler {
public:
    MessageStack() = default;
    ~MessageStack() override;

    MessageStack(const MessageStack&) = delete;
    MessageStack& operator=(const MessageStack&) = delete;

    // The stack owns the message from now on. Any thread.
    virtual void add(Message*);
    // Deletes the queued messages undelivered.
    virtual void clearAll();
    // Messages added while this runs wait for the next call.
    virtual void processAll();

    bool isEmpty() const;

private:
    std::vector<std::unique_ptr<Message>> takeQueue();

    mutable Lock m_lock;
    std::vector<std::unique_ptr<Message>> m_queue;
};

} // namespace orvel
