#pragma once

#include "core/String.h"
#include "render/Color.h"
#include "ui/FloatingMessageView.h"

#include <utility>
#include <vector>

namespace orvel {

class Canvas;

// The about window: a logo, credit lines (a role and a text each, top to bottom) and the
// version. Each part of a credit wraps in its column, and the window grows down to hold all
// the credits, the logo's bottom colour carried on behind them, as far as its parent has room;
// beyond, the credits scroll. Only one is on screen: asking again brings it to the front. Main
// thread.
class AboutBox : public FloatingMessageView {
public:
    // Builds and shows the window in parent. The caller makes it with new and keeps no
    // pointer: while another about window is open, this one brings that one to the front and
    // releases itself. The logo and the colours may be null.
    AboutBox(View* parent, Canvas* logo, std::vector<std::pair<String, String>>& credits, int creditsX, int creditsY,
        String version, int versionX, int versionY, Color* roleColor, Color* textColor, Color* versionColor);
    ~AboutBox() override;

    // Forgets the window and takes it out of its parent.
    void close() override;
    // A click on the close button closes; every other message is ignored.
    void handle(Message*) override;

private:
    void addLogo(Canvas* logo);
    void addBackgroundBelowLogo(Color colour, Rectangle frame);
    // Lays the credits out into `into` from its top, at x, in the content's width; answers the
    // bottom of the last.
    float addCredits(std::vector<std::pair<String, String>>& credits, int x, View* into, float contentWidth,
        Color* roleColor, Color* textColor);
    // The credits in a vertical scroller of that frame in the content.
    void addScrollingCredits(View* creditsView, Rectangle frame);
};

// The about window on screen, or null.
extern AboutBox* currentAbout;

} // namespace orvel
