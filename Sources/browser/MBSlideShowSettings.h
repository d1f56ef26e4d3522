#pragma once

#include "core/Lock.h"
#include "render/SimpleRenderTransform.h"
#include "ui/FloatingMessageView.h"

#include <vector>

namespace orvel {

class Button;
class MediaBrowser;
class MediaBrowserFile;
class TextField;
struct MBSlideShowParameter;

// The slideshow dialog: speed, transition and options for the files it was given; "Play"
// starts the show through the browser. Closing only hides it, so the browser shows it again
// with the options the user left.
class MBSlideShowSettings : public FloatingMessageView {
public:
    static constexpr int playTag = -100;

    MBSlideShowSettings(View* parent, MediaBrowser* browser);

    void close() override;
    void handle(Message*) override;
    virtual void setFiles(std::vector<MediaBrowserFile*>& files);

    // The parameter "Play" would start now.
    MBSlideShowParameter parameter();
    // A typed number as strtod reads it: leading space skipped, the point as separator,
    // 0 when there is none.
    static double readNumber(const String& text);

    TextField* speedField { nullptr };
    TextField* transitionTimeField { nullptr };
    Button* cutButton { nullptr };
    Button* crossfadeButton { nullptr };
    Button* crossfadeScaleButton { nullptr };
    Button* useClipDurationButton { nullptr };
    Button* cancelButton { nullptr };
    Button* playButton { nullptr };
    Button* randomOrderButton { nullptr };
    Button* loopButton { nullptr };
    Button* fitToScreenButton { nullptr };
    MediaBrowser* const browser;

private:
    Button* addOption(const String& text, Rectangle frame, int style, bool down);

    Lock m_filesLock;
    std::vector<int> m_urlIDs;
    std::vector<SimpleRenderTransform> m_transforms;
};

} // namespace orvel
