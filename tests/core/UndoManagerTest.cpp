/*
 * Checks the history that UndoManager keeps of UndoActions. A cursor separates the done steps from
 * the undone ones: undo and redo move it by one and have the action send its message to its
 * listeners, while adding, clearing a group and the size limit remove steps. The tests read retain
 * counts to see who still holds an action or its target. The fixture gives each test a manager of
 * its own, and the last test uses the process-wide main and current managers.
 */
#include "core/Listener.h"
#include "core/Message.h"
#include "core/String.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace orvel;

namespace {

class RecordingListener : public Listener {
public:
    void handle(Message* message) override
    {
        // Recorded before the hook runs, so the entry exists whatever the hook does. The sender is
        // kept as a bare pointer without a reference, enough for comparing identities.
        received.emplace_back(message->id(), message->sender());
        if (whileHandling)
            whileHandling(message);
    }

    std::vector<std::pair<int, Object*>> received;
    std::function<void(Message*)> whileHandling;
};

// A history on the heap, as the pool wants it, with actions that the test also holds so that
// it can see which ones the history has let go.
class UndoManagerTest : public ::testing::Test {
protected:
    UndoManagerTest()
    {
        manager = new UndoManager;
        manager->retain();
    }

    ~UndoManagerTest() override
    {
        // The listener is a member and is destroyed only after this body, so the manager and the
        // actions registered with it are let go while it still exists.
        manager->release();
        for (UndoAction* action : actions)
            action->release();
    }

    UndoAction* add(const char* name, const char* group = "g")
    {
        auto* action = new UndoAction(group, name, 0, nullptr);
        // The test's own reference keeps an action alive after the history has dropped it, so its
        // count can still be read.
        action->retain();
        action->broadcaster().registerListener(&listener);
        actions.push_back(action);
        manager->addAction(action);
        return action;
    }

    // One reference is the test's, so a count above one means that the history holds the action
    // too.
    bool heldByHistory(UndoAction* action) const { return action->retainCount() > 1; }

    std::string undoName() const
    {
        // The starting text shows that the name is cleared when there is no step: the result is
        // then "none:" and not "none:unset".
        String name("unset");
        return manager->canUndo(&name) ? name.asCString() : "none:" + name.asCString();
    }

    std::string redoName() const
    {
        String name("unset");
        return manager->canRedo(&name) ? name.asCString() : "none:" + name.asCString();
    }

    RecordingListener listener;
    UndoManager* manager;
    std::vector<UndoAction*> actions;
};

TEST_F(UndoManagerTest, KeepsTheTwentyNewestSteps)
{
    for (int i = 1; i <= 25; ++i)
        add(("step " + std::to_string(i)).c_str());

    EXPECT_EQ(manager->actionCount(), 20);
    EXPECT_EQ(manager->cursor(), 20);
    // The limit of twenty pushes out the five oldest of the 25 steps, at the indices 0 to 4, and
    // the cursor stays behind the newest.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(heldByHistory(actions[i]), i >= 5) << i;
    EXPECT_EQ(undoName(), "step 25");
    EXPECT_EQ(redoName(), "none:");
}

TEST_F(UndoManagerTest, NewStepAfterUndosDropsTheUndoneSteps)
{
    UndoAction* a = add("A");
    UndoAction* b = add("B");
    UndoAction* c = add("C");
    // Two undos move the cursor from 3 to 1, which leaves A done while B and C could be redone. D
    // then takes the place of both.
    manager->undo();
    manager->undo();
    EXPECT_EQ(manager->cursor(), 1);
    EXPECT_EQ(redoName(), "B");

    UndoAction* d = add("D");
    EXPECT_FALSE(heldByHistory(b));
    EXPECT_FALSE(heldByHistory(c));
    EXPECT_TRUE(heldByHistory(a));
    EXPECT_TRUE(heldByHistory(d));
    EXPECT_EQ(manager->actionCount(), 2);
    EXPECT_EQ(manager->cursor(), 2);
    EXPECT_EQ(undoName(), "D");
    EXPECT_EQ(redoName(), "none:");
}

TEST_F(UndoManagerTest, EmptyHistoryDoesNothingAndNamesNothing)
{
    manager->undo();
    manager->redo();
    EXPECT_EQ(undoName(), "none:");
    EXPECT_EQ(redoName(), "none:");
    EXPECT_EQ(manager->cursor(), 0);
}

TEST_F(UndoManagerTest, UndoAndRedoDeliverTheirMessagesBeforeReturning)
{
    UndoAction* a = add("A");
    manager->undo();
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0], std::make_pair(UndoAction::undoMessageID, static_cast<Object*>(a)));
    EXPECT_EQ(redoName(), "A");

    manager->redo();
    ASSERT_EQ(listener.received.size(), 2u);
    EXPECT_EQ(listener.received[1], std::make_pair(UndoAction::redoMessageID, static_cast<Object*>(a)));
    EXPECT_EQ(undoName(), "A");

    // Nothing left to redo: no message.
    manager->redo();
    EXPECT_EQ(listener.received.size(), 2u);
}

TEST_F(UndoManagerTest, ListenerMayUseTheHistoryWhileHandling)
{
    add("A");
    add("B");
    std::string seenWhileUndoing;
    // The hook runs inside undo. The cursor has already moved by then, so A is the next step to
    // undo. Clearing a group that no step belongs to calls into the history during the delivery
    // without changing it.
    listener.whileHandling = [&](Message*) {
        seenWhileUndoing = undoName();
        manager->clearGroup("other");
    };
    manager->undo();
    EXPECT_EQ(seenWhileUndoing, "A");
    EXPECT_EQ(redoName(), "B");
}

TEST_F(UndoManagerTest, ClearingAGroupKeepsUndoneStepsUndone)
{
    // A(g1) B(g2) C(g2), C undone: removing A must not make C count as done again.
    UndoAction* a = add("A", "g1");
    UndoAction* b = add("B", "g2");
    UndoAction* c = add("C", "g2");
    manager->undo();
    // Drops the message from undoing C, so that the first one received below belongs to the undo
    // made after the clearing.
    listener.received.clear();

    manager->clearGroup("g1");
    EXPECT_FALSE(heldByHistory(a));
    EXPECT_EQ(manager->actionCount(), 2);
    // One done step was removed from before the cursor, so it moves from 2 to 1 and still lies
    // between B and C.
    EXPECT_EQ(manager->cursor(), 1);
    EXPECT_EQ(undoName(), "B");
    EXPECT_EQ(redoName(), "C");

    // The next undo undoes B, not C a second time.
    manager->undo();
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0].second, b);
    manager->redo();
    manager->redo();
    EXPECT_EQ(listener.received.back().second, c);
}

TEST_F(UndoManagerTest, ClearingAGroupCountsOnlyTheDoneStepsItRemoves)
{
    struct Case {
        const char* groups; // one letter per step, oldest first
        int undos;
        const char* cleared;
        int count;
        int cursor;
    };
    // The cursor moves back by the number of removed steps that lay before it. For "xyxy" with one
    // undo it stands at 3; x0 and x2 go, so it becomes 1, with y1 done and y3 still undone. A
    // group that matches no step leaves both numbers alone.
    const Case cases[] = {
        { "xyxy", 1, "x", 2, 1 },  // removes done x0 and x2
        { "xyxy", 3, "x", 2, 0 },  // only x0 was done
        { "xyyx", 1, "x", 2, 2 },  // the undone x3 lies after the cursor
        { "xxxx", 2, "x", 0, 0 },
        { "xyxy", 0, "X", 4, 4 },  // the group is compared exactly, case included
        { "xyxy", 0, "", 4, 4 },
    };
    // Each case gets a new history, because steps and a cursor left over from one would shift the
    // numbers of the next.
    for (const Case& c : cases) {
        UndoManager* history = new UndoManager;
        history->retain();
        for (const char* group = c.groups; *group; ++group)
            history->addAction(new UndoAction(std::string(1, *group).c_str(), "step", 0, nullptr));
        for (int i = 0; i < c.undos; ++i)
            history->undo();
        history->clearGroup(c.cleared);
        EXPECT_EQ(history->actionCount(), c.count) << c.groups << " " << c.undos;
        EXPECT_EQ(history->cursor(), c.cursor) << c.groups << " " << c.undos;
        history->release();
    }
}

TEST(UndoActionTest, HoldsItsTargetAndHandsItOutRetained)
{
    auto* target = new String("target");
    // A new object starts without references, so this one is the test's, and the action's brings
    // the count to 2.
    target->retain();
    auto* other = new String("other");
    other->retain();

    auto* action = new UndoAction("g", "Rename", 3, target);
    action->retain();
    EXPECT_EQ(target->retainCount(), 2);
    EXPECT_EQ(action->asString(), "Rename");
    EXPECT_EQ(action->typeAsID(), fourCC("UNDO"));
    EXPECT_EQ(action->typeAsString(), "undo");
    // Actions are never read back from a stream.
    EXPECT_EQ(Object::newByType("undo"), nullptr);
    EXPECT_EQ(Object::newByType(fourCC("UNDO")), nullptr);

    // The caller receives a reference of its own, which raises the count from 2 to 3 and has to be
    // released.
    Object* handedOut = action->object();
    EXPECT_EQ(handedOut, target);
    EXPECT_EQ(target->retainCount(), 3);
    handedOut->release();

    // Replacing the target takes a reference to the new one and gives back the old: `target` falls
    // to 1 and `other` rises to 2. Setting null only gives back.
    action->setObject(other);
    EXPECT_EQ(target->retainCount(), 1);
    EXPECT_EQ(other->retainCount(), 2);
    action->setObject(nullptr);
    EXPECT_EQ(action->object(), nullptr);
    EXPECT_EQ(other->retainCount(), 1);

    action->release();
    target->release();
    other->release();
}

// The main and current managers are process-wide: one test walks through their states.
TEST(UndoManagerStaticsTest, MainBecomesCurrentUntilAnotherIsSetAndStaticAddRecordsThere)
{
    UndoManager* main = UndoManager::mainUndoManager();
    // Other owners may already hold the main manager, so later counts are compared with this one
    // and not with fixed numbers.
    int heldBefore = main->retainCount();

    UndoManager* current = UndoManager::currentUndoManager();
    EXPECT_EQ(current, main);
    EXPECT_EQ(main->retainCount(), heldBefore + 2); // the caller's and the current pointer's
    current->release();

    auto* other = new UndoManager;
    other->retain();
    // The current pointer moves its reference from main to `other`. The caller's reference to main
    // from the first call remains until the end of the test.
    UndoManager::setCurrentUndoManager(other);
    EXPECT_EQ(main->retainCount(), heldBefore);
    EXPECT_EQ(other->retainCount(), 2);

    auto* target = new String("file.jpg");
    target->retain();
    RecordingListener listener;
    int kindSeen = -1;
    Object* objectSeen = nullptr;
    listener.whileHandling = [&](Message* message) {
        auto* action = static_cast<UndoAction*>(message->sender());
        kindSeen = action->kind;
        // object() hands out a reference, which is kept past the hook and released after the
        // checks.
        objectSeen = action->object();
    };
    // The static form builds the action, registers the listener and adds it to whichever manager
    // is current. That is `other` here, so main must still have nothing to undo.
    UndoManager::addAction("g", "Rename", 3, target, &listener);
    EXPECT_EQ(target->retainCount(), 2);
    String name;
    EXPECT_TRUE(other->canUndo(&name));
    EXPECT_EQ(name, "Rename");
    EXPECT_FALSE(main->canUndo(nullptr));

    other->undo();
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0].first, UndoAction::undoMessageID);
    EXPECT_EQ(kindSeen, 3);
    EXPECT_EQ(objectSeen, target);
    objectSeen->release();

    // Takes back the pointer's reference to `other`, and keeps this test's manager from staying
    // current for the rest of the process.
    UndoManager::setCurrentUndoManager(nullptr);
    EXPECT_EQ(other->retainCount(), 1);
    other->release();
    target->release();
    main->release();
}

} // namespace
