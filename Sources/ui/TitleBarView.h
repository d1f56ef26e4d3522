#pragma once

#include "ui/View.h"

namespace orvel {

class Window;

// The strip across the top of a borderless window by which the user moves it: a press starts
// moving the window with the mouse, a second press soon after the first minimises it. The
// host follows the mouse until the button is released.
class TitleBarView : public View {
public:
    static int defaultHeight() { return 22; }
    // The longest time between two presses that still minimises.
    static constexpr double minimizeClickInterval = 0.3;

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    // A press at the given time stamp (Timer::timeStamp seconds).
    void pressAt(double now);

    // The window it moves; not retained, null until its creator sets it. Main thread.
    Window* window { nullptr };

private:
    // The first press after creation never minimises.
    bool m_pressedBefore { false };
    double m_lastPressTime { 0 };
};

} // namespace orvel
