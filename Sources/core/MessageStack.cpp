#include "core/MessageStack.h"

#include "core/Message.h"

#include <mutex>
#include <utility>

namespace orvel {

MessageStack::~MessageStack()
{
    clearAll();
}

void MessageStack::add(Message* message)
{
    if (!message)
        return;
    std::lock_guard locker(m_lock);
    m_queue.emplace_back(message);
}

void MessageStack::clearAll()
{
    // Deleted outside the lock: a message's destructor releases its sender, which may be
    // anything.
    auto undelivered = takeQueue();
}

void MessageStack::processAll()
{
    // Handlers run without the lock, so that they may add to this stack.
    for (auto& message : takeQueue()) {
        handle(message.get());
        message.reset();
    }
}

bool MessageStack::isEmpty() const
{
    std::lock_guard locker(m_lock);
    return m_queue.empty();
}

std::vector<std::unique_ptr<Message>> MessageStack::takeQueue()
{
    std::lock_guard locker(m_lock);
    return std::exchange(m_queue, {});
}

} // namespace orvel
