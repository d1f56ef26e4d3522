/*
 * Keeps undo steps in one list split by a cursor, and tracks which history is the main one and
 * which is current. New steps can reach the current history through the static calls, and undo and
 * redo move the cursor before they run the step. Steps dropped from the list are collected under
 * the history's lock and released after it, since a release can destroy a step and let go of its
 * target. Managers returned by the static getters carry a reference that the caller must release.
 */
#include "core/UndoManager.h"

#include "core/String.h"
#include "core/UndoAction.h"

#include <mutex>

namespace orvel {

namespace {

// Both hold one reference on their manager. Guarded by UndoManager::globalLock().
UndoManager* mainManager = nullptr;
UndoManager* currentManager = nullptr;

} // namespace

Lock& UndoManager::globalLock()
{
    // Never destroyed: managers may still be deleted while the process exits.
    static Lock& lock = *new Lock;
    return lock;
}

UndoManager::~UndoManager()
{
    std::vector<UndoAction*> actions;
    {
        std::lock_guard locker(globalLock());
        if (currentManager == this)
            currentManager = nullptr;
    }
    {
        std::lock_guard locker(m_actionsLock);
        actions.assign(m_actions.begin(), m_actions.end());
        m_actions.clear();
        m_cursor = 0;
    }
    releaseAll(actions);
}

void UndoManager::releaseAll(const std::vector<UndoAction*>& actions)
{
    for (UndoAction* action : actions)
        action->release();
}

void UndoManager::addAction(UndoAction* action)
{
    if (!action)
        return;
    // Retained ahead of the erase, so that a step already among the undone ones survives being
    // dropped from there.
    action->retain();
    std::vector<UndoAction*> dropped;
    {
        std::lock_guard locker(m_actionsLock);
        dropped.assign(m_actions.begin() + m_cursor, m_actions.end());
        m_actions.erase(m_actions.begin() + m_cursor, m_actions.end());
        m_actions.push_back(action);
        // With 20 steps all done, the 21st pushes out the oldest and the cursor stays at 20. With
        // the cursor at 18, the two undone steps have already gone, 19 remain and nothing more is
        // dropped.
        while (m_actions.size() > size_t(maxActions)) {
            dropped.push_back(m_actions.front());
            m_actions.pop_front();
        }
        m_cursor = int32_t(m_actions.size());
    }
    releaseAll(dropped);
}

void UndoManager::undo()
{
    UndoAction* action;
    {
        std::lock_guard locker(m_actionsLock);
        if (m_cursor <= 0)
            return;
        action = m_actions[size_t(--m_cursor)];
        // This reference keeps the step alive through its messages: a listener may clear its group
        // or add a step, and either can drop it from the list.
        action->retain();
    }
    action->undo();
    action->release();
}

void UndoManager::redo()
{
    UndoAction* action;
    {
        std::lock_guard locker(m_actionsLock);
        if (m_cursor >= int32_t(m_actions.size()))
            return;
        action = m_actions[size_t(m_cursor++)];
        action->retain();
    }
    action->redo();
    action->release();
}

bool UndoManager::canUndo(String* name) const
{
    std::lock_guard locker(m_actionsLock);
    bool possible = m_cursor > 0;
    if (name)
        *name = possible ? m_actions[size_t(m_cursor - 1)]->name() : String();
    return possible;
}

bool UndoManager::canRedo(String* name) const
{
    std::lock_guard locker(m_actionsLock);
    bool possible = m_cursor < int32_t(m_actions.size());
    if (name)
        *name = possible ? m_actions[size_t(m_cursor)]->name() : String();
    return possible;
}

void UndoManager::clearGroup(const String& group)
{
    std::vector<UndoAction*> dropped;
    {
        std::lock_guard locker(m_actionsLock);
        std::deque<UndoAction*> kept;
        // The loop compares with the old cursor, because index counts in the old list. Take groups
        // a b a | b a with the cursor at 3: clearing a removes two done steps, leaving b | b and
        // the cursor at 1.
        int32_t cursor = m_cursor;
        for (size_t index = 0; index < m_actions.size(); ++index) {
            UndoAction* action = m_actions[index];
            if (action->group() != group) {
                kept.push_back(action);
                continue;
            }
            dropped.push_back(action);
            // Each removed done step moves the cursor back with it, so that the first undone
            // step stays undone and is not undone a second time by the next undo.
            if (int32_t(index) < m_cursor)
                --cursor;
        }
        m_actions = std::move(kept);
        m_cursor = cursor;
    }
    releaseAll(dropped);
}

int UndoManager::actionCount() const
{
    std::lock_guard locker(m_actionsLock);
    return int(m_actions.size());
}

int UndoManager::cursor() const
{
    std::lock_guard locker(m_actionsLock);
    return m_cursor;
}

UndoManager* UndoManager::mainUndoManager()
{
    std::lock_guard locker(globalLock());
    if (!mainManager) {
        mainManager = new UndoManager;
        // This reference is the pointer's own and the next one the caller's, so a caller giving
        // back its own does not end the main history.
        mainManager->retain();
    }
    mainManager->retain();
    return mainManager;
}

void UndoManager::setCurrentUndoManager(UndoManager* manager)
{
    std::lock_guard locker(globalLock());
    if (manager == currentManager)
        return;
    if (manager)
        manager->retain();
    if (currentManager)
        currentManager->release();
    currentManager = manager;
}

UndoManager* UndoManager::currentUndoManager()
{
    std::lock_guard locker(globalLock());
    if (currentManager) {
        currentManager->retain();
        return currentManager;
    }
    // The lock is recursive: the main manager is made and made current in one step.
    UndoManager* manager = mainUndoManager();
    // Making it current takes a further reference; the one from mainUndoManager passes to the
    // caller.
    setCurrentUndoManager(manager);
    return manager;
}

void UndoManager::addActionToCurrentManager(UndoAction* action)
{
    UndoManager* manager = currentUndoManager();
    manager->addAction(action);
    manager->release();
}

void UndoManager::addAction(const String& group, const String& name, int32_t kind, Object* target, Listener* listener)
{
    auto* action = new UndoAction(group, name, kind, target);
    if (listener)
        action->broadcaster().registerListener(listener);
    addActionToCurrentManager(action);
}

} // namespace orvel
