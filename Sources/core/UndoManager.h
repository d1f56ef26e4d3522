#pragma once

#include "core/Lock.h"
#include "core/Object.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace orvel {

class Listener;
class String;
class UndoAction;

// An undo history of at most 20 steps with a cursor between the done steps (before it) and
// the undone ones (from it on), which can be redone until a new step is added.
//
// Actions are undone and redone with no lock held, so a listener may add steps, query the
// history or clear groups while it handles the message.
class UndoManager : public Object {
public:
    static constexpr int32_t maxActions = 20;

    UndoManager() = default;
    ~UndoManager() override;

    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Drops every step whose group is exactly `group`.
    virtual void clearGroup(const String& group);
    // Whether there is a step to undo / redo; `name`, when given, receives its name, or the
    // empty text when there is none.
    virtual bool canUndo(String* name) const;
    virtual bool canRedo(String* name) const;
    virtual void undo();
    virtual void redo();
    // Records a step that has just been done; the undone steps can no longer be redone.
    virtual void addAction(UndoAction*);

    int actionCount() const;
    // The number of done steps.
    int cursor() const;

    // The process's main history, made on first use. Retained for the caller.
    static UndoManager* mainUndoManager();
    // The history the undo commands work on: the main one until another is made current.
    // Retained for the caller.
    static UndoManager* currentUndoManager();
    static void setCurrentUndoManager(UndoManager*);
    static void addActionToCurrentManager(UndoAction*);
    // Creates the step, registers `listener` (when given) for its messages and records it in
    // the current history, which then holds the only reference.
    static void addAction(const String& group, const String& name, int32_t kind, Object* target, Listener* listener);

    // Guards the main and current manager and the target of every action; never held
    // together with a history's own lock.
    static Lock& globalLock();

private:
    static void releaseAll(const std::vector<UndoAction*>&);

    // Guards the history and the cursor, which always lies in 0..number of actions.
    mutable Lock m_actionsLock;
    std::deque<UndoAction*> m_actions;
    int32_t m_cursor { 0 };
};

} // namespace orvel
