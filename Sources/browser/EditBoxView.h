#pragma once

#include "core/RWLock.h"
#include "render/Color.h"
#include "ui/View.h"

namespace orvel {

// A box the user moves and resizes inside its superview by dragging one of five handles: the
// four corners and the middle of the top edge. Made switched off (drawing nothing, taking no
// mouse event) unless isEnabledByDefault was set first.
class EditBoxView : public View {
public:
    enum Handle : int {
        NoHandle = -1,
        TopLeft = 0,
        TopRight = 1,
        BottomRight = 2,
        BottomLeft = 3,
        TopMiddle = 4,
    };
    static constexpr int handleSize = 10;
    static constexpr int minimumSize = 21;

    static bool isEnabledByDefault;

    EditBoxView();
    ~EditBoxView() override;

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    void mouseDrag(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    // The handle under a point of the view; the top middle wins where it overlaps a corner.
    Handle handleAt(double x, double y) const;

    RWLock boxLock;
    Color colour { 1.0f, 1.0f, 0.0f, 1.0f };
    bool enabled { isEnabledByDefault };
    int grabbedHandle { NoHandle };
    int lastMouseX { 0 };
    int lastMouseY { 0 };
};

} // namespace orvel
