#include "TextFieldFixture.h"

#include "DrawCallRecorder.h"

#include <atomic>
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

} // namespace
