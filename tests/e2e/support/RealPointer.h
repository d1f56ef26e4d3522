#pragma once

#include "e2e/support/ProgramUnderTest.h"

namespace e2e {

// Runs xdotool on the test's display; a ProgramFailure when it fails.
void runXdotool(const std::vector<std::string>& arguments);

// The display's own keyboard, through the X server (xdotool, XTest): keys go to the window that
// has the X input focus, as a person's do, also while the program runs a system dialog.
namespace RealKeyboard {
void key(const std::string& name);
void type(const std::string& text);
// The name of the window that has the input focus, "" when none has it.
std::string focusedWindowName();
} // namespace RealKeyboard

// The display's own pointer, moved and pressed through the X server (xdotool, XTest), for
// what reads the pointer's and buttons' real state: window moves and resizes, contextual
// menus, drags inside the window and out of it to other programs. Each step waits until the
// program has handled it. Screen coordinates.
class RealPointer {
public:
    explicit RealPointer(ProgramUnderTest& program)
        : m_program(program)
    {
    }

    // Presses the left button at `from`, moves to `to` in steps and releases it there.
    void drag(int fromX, int fromY, int toX, int toY, int steps = 8);
    // A press and release there; button 1 is the left one, 3 the right one.
    void click(int x, int y, int button = 1);

    // The halves of a drag, for a test that waits between them.
    void press(int x, int y);
    void moveTo(int x, int y, int steps = 1);
    void release();

private:
    int m_x { 0 };
    int m_y { 0 };

    void run(const std::vector<std::string>& arguments);

    ProgramUnderTest& m_program;
};

} // namespace e2e
