/*
 * Keeps the sender retained until it is replaced or the message is destroyed.
 */
#include "core/Message.h"

#include "core/Object.h"

namespace orvel {

Message::Message(int id, Object* sender)
    : m_id(id)
{
    setSender(sender);
}

Message::~Message()
{
    setSender(nullptr);
}

void Message::setSender(Object* sender)
{
    // Retaining first keeps the object alive when the same sender is set again.
    if (sender)
        sender->retain();
    if (m_sender)
        m_sender->release();
    m_sender = sender;
}

} // namespace orvel
