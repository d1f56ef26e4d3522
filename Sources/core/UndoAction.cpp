/*
 * Carries one step's target and texts and turns undo and redo into messages for its listeners. It
 * holds a reference on its target until that is replaced or the action is destroyed, and reads and
 * replaces it under the undo managers' global lock.
 */
#include "core/UndoAction.h"

#include "core/Message.h"
#include "core/UndoManager.h"

#include <mutex>

namespace orvel {

namespace {

// Actions are not serialised: the registered name and code stand for the type and make nothing.
class UndoFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return nullptr; }
};

UndoFactory undoFactory { "undo", UndoAction::classTypeAsID() };

} // namespace

UndoAction::UndoAction(const String& group, const String& name, int32_t kind, Object* target)
    : kind(kind)
    , m_target(target)
    , m_group(group)
    , m_name(name)
{
    if (m_target)
        m_target->retain();
}

UndoAction::~UndoAction()
{
    if (m_target)
        m_target->release();
}

Object* UndoAction::object() const
{
    std::lock_guard locker(UndoManager::globalLock());
    // Retained before the lock is given up, or another thread's setObject could release the
    // target's last reference first.
    return m_target ? m_target->retain() : nullptr;
}

void UndoAction::setObject(Object* target)
{
    std::lock_guard locker(UndoManager::globalLock());
    // The new target is retained first, so that setting the same target again cannot drop its last
    // reference.
    if (target)
        target->retain();
    if (m_target)
        m_target->release();
    m_target = target;
}

void UndoAction::undo()
{
    send(undoMessageID);
}

void UndoAction::redo()
{
    send(redoMessageID);
}

void UndoAction::send(int messageID)
{
    m_broadcaster.broadcast(new Message(messageID, this));
    m_broadcaster.dispatch();
}

String UndoAction::asString() const
{
    return m_name;
}

String UndoAction::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID UndoAction::typeAsID() const
{
    return classTypeAsID();
}

String UndoAction::classTypeAsString()
{
    return "undo";
}

} // namespace orvel
