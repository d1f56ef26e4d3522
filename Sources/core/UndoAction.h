#pragma once

#include "core/Broadcaster.h"
#include "core/String.h"

#include <cstdint>

namespace orvel {

// One undoable step. The action does no work itself: undoing or redoing it sends message -9
// or -10, with the action as sender, to the listeners its creator registered with
// `broadcaster()`; they restore or re-apply the change from the action's kind and target.
// Messages are delivered on the calling thread before `undo()` / `redo()` return.
class UndoAction : public Object {
public:
    static constexpr int undoMessageID = -9;
    static constexpr int redoMessageID = -10;

    // The target, when not null, is retained.
    UndoAction(const String& group, const String& name, int32_t kind, Object* target);
    ~UndoAction() override;

    UndoAction(const UndoAction&) = delete;
    UndoAction& operator=(const UndoAction&) = delete;

    // Retained for the caller; null when there is none.
    virtual Object* object() const;
    virtual void setObject(Object* target);
    virtual void undo();
    virtual void redo();

    // Its thread is never started.
    Broadcaster& broadcaster() { return m_broadcaster; }
    // The key of `UndoManager::clearGroup`.
    const String& group() const { return m_group; }
    // The text the user sees for the step.
    const String& name() const { return m_name; }

    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("UNDO"); }

    // The creator's code for what the step did.
    int32_t kind;

private:
    void send(int messageID);

    Broadcaster m_broadcaster;
    Object* m_target { nullptr };
    String m_group;
    String m_name;
};

} // namespace orvel
