#pragma once

#include "e2e/support/ProgramUnderTest.h"

namespace e2e {

// The display's own pointer, moved and pressed through the X server (xdotool, XTest), for
// what reads the pointer's and buttons' real state: window moves and resizes. Each step
// waits until the program has handled it. Screen coordinates.
class RealPointer {
public:
    explicit RealPointer(ProgramUnderTest& program)
        : m_program(program)
    {
    }

    // Presses the left button at `from`, moves to `to` in steps and releases it there.
    void drag(int fromX, int fromY, int toX, int toY, int steps = 8);

private:
    void run(const std::vector<std::string>& arguments);

    ProgramUnderTest& m_program;
};

} // namespace e2e
