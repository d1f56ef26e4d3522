#pragma once

#include "platform/linux/MenuItem.h"
#include "ui/View.h"

#include <atomic>

namespace orvel {

// The list an open PullDownMenu shows, linked in front of its window's views. It places
// itself (below the menu, over a pop-up so that the chosen row covers it, or at an offset for
// autofill lists), keeps inside the window, and draws the rows. It takes no input: the menu
// tracks the pointer through its root mouse events.
class PullDownView : public View {
public:
    explicit PullDownView(PullDownMenu* menu);

    // The key equivalent as a menu-bar list shows it: "CTRL + SHIFT + S".
    static String shortcutLabel(const MenuItem& item);

    // Sets the frame from the menu's items, font and place; leaves it without a menu, a font
    // or a root view.
    virtual void calibrate();
    void drawContent(RenderContext*, Rectangle r) override;

    // Not retained; the menu clears it as it goes.
    std::atomic<PullDownMenu*> pullDownMenu { nullptr };
};

} // namespace orvel
