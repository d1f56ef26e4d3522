#pragma once

#include "ui/View.h"

namespace orvel {

class Window;

// The grip in the bottom-right corner of a borderless window: a press on it starts resizing
// the window, which the host then follows until the button is released.
class ResizeWindowBoxView : public View {
public:
    // The size of the small grip images.
    static int defaultWidth();
    static int defaultHeight();

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    // The window it resizes; not retained, null until its creator sets it. Main thread.
    Window* window { nullptr };
};

} // namespace orvel
