#include "TextFieldFixture.h"

#include "DrawCallRecorder.h"

#include "core/RWLockGuards.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace orvel;
using namespace orvel::test;

namespace {

using TextFieldConcurrencyTest = TextFieldTestBase;

// The render tick blinks the caret, scrolls a drag past the edge and draws while the main
// thread types and deletes: the text and the selection stay whole.
TEST_F(TextFieldConcurrencyTest, TheRenderTickAndTypingShareTheField)
{
    setText("a text that is much longer than the field is wide", 0, 0);
    focus();
    field->leftMouseDown(pointer(LeftMouseDown, 20));
    field->mouseDrag(pointer(MouseDrag, 140));

    std::atomic<bool> done { false };
    std::thread render([&] {
        double now = 0;
        DrawCallRecorder recorder;
        while (!done) {
            now += 0.05;
            field->stepTimers(now);
            field->drawContent(&recorder, { 0, 0, 100, 20 });
            recorder.calls.clear();
        }
    });
    for (int i = 0; i < 300; ++i) {
        field->insertText(typed("xy"));
        field->keyDown(keyEvent("BACKSPACE"));
        if (i % 50 == 0)
            field->selectRange(0, 0);
    }
    done = true;
    render.join();

    int length = field->text().length();
    EXPECT_GT(length, 0);
    EXPECT_LE(field->selStart.load(), field->selEnd.load());
    EXPECT_LE(field->selEnd.load(), length);
    field->leftMouseUp(pointer(LeftMouseUp, 140));
}

// A reader holding the field's lock sees one selection and one scroll offset: the render
// tick's auto-scroll step and a scroll to the caret wait for it before they move the text.
TEST_F(TextFieldConcurrencyTest, TextMovesWaitForAReaderOfTheField)
{
    struct Mover {
        const char* name;
        void (*move)(TextField*);
    };
    const Mover movers[] = {
        { "auto-scroll step", [](TextField* f) { f->stepTimers(1.0); } },
        { "scroll to the caret", [](TextField* f) { f->scrollToIndex(f->text().length(), 1); } },
    };
    for (const Mover& mover : movers) {
        SCOPED_TRACE(mover.name);
        setText("a text that is much longer than the field is wide", 0, 0);
        focus();
        field->leftMouseDown(pointer(LeftMouseDown, 20));
        field->mouseDrag(pointer(MouseDrag, 140));
        field->stepTimers(0.5);

        std::pair<int, int> seen;
        int seenOffset;
        std::atomic<bool> moved { false };
        std::thread other;
        {
            ReadLockHold hold(field->controlLock());
            seen = selection();
            seenOffset = field->scrollOffset.load();
            other = std::thread([&] {
                mover.move(field);
                moved = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(moved.load());
            EXPECT_EQ(selection(), seen);
            EXPECT_EQ(field->scrollOffset.load(), seenOffset);
        }
        other.join();
        EXPECT_GT(field->scrollOffset.load(), seenOffset);
        field->leftMouseUp(pointer(LeftMouseUp, 140));
        root->setFirstResponder(nullptr);
    }
}

} // namespace
