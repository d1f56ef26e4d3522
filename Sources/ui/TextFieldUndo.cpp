// Undo of a text field's typing: bursts of changes gathered into one step of the field's
// own group, cleared when the editing ends.

#include "core/RWLockGuards.h"
#include "core/Timer.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "platform/linux/Language.h"
#include "ui/TextField.h"

#include <cstdint>
#include <string>

namespace orvel {

namespace {

constexpr int undoNameSlot = 459;

} // namespace

String TextField::undoGroup() const
{
    // The whole address: two fields must never share a group, which a 32-bit number of a
    // 64-bit address could not promise.
    std::string group = "_TextField_" + std::to_string(reinterpret_cast<uintptr_t>(this));
    return String(group.c_str());
}

void TextField::undoNoteTextWillChange()
{
    std::lock_guard guard(undoLock);
    double now = Timer::timeStamp();
    if (pendingUndoAction && now - lastUndoNoteTime <= undoBurstGap) {
        lastUndoNoteTime = now;
        return;
    }
    if (pendingUndoAction)
        pendingUndoAction->release();
    String* before = nullptr;
    {
        ReadLockHold hold(controlLock());
        before = new String(text());
    }
    pendingUndoAction = new UndoAction(undoGroup(), tableText(undoNameSlot), 0, before);
    pendingUndoAction->retain();
    pendingUndoAction->broadcaster().registerListener(this);
    UndoManager* manager = UndoManager::currentUndoManager();
    manager->addAction(pendingUndoAction);
    manager->release();
    lastUndoNoteTime = now;
}

void TextField::processUndoRedo(UndoAction* action)
{
    if (!action)
        return;
    {
        // The next change opens a step of its own: joining the one just undone would leave
        // that change out of the history, and a redo would overwrite it.
        std::lock_guard guard(undoLock);
        if (pendingUndoAction) {
            pendingUndoAction->release();
            pendingUndoAction = nullptr;
        }
    }
    Object* saved = action->object();
    String* current = nullptr;
    {
        ReadLockHold hold(controlLock());
        current = new String(text());
    }
    action->setObject(current);
    if (saved) {
        setStringValue(saved->asString(), 0, true);
        saved->release();
    }
    scrollToSelection();
}

void TextField::clearUndoGroup()
{
    UndoManager* manager = UndoManager::currentUndoManager();
    manager->clearGroup(undoGroup());
    manager->release();
    std::lock_guard guard(undoLock);
    if (pendingUndoAction) {
        pendingUndoAction->release();
        pendingUndoAction = nullptr;
    }
}

} // namespace orvel
