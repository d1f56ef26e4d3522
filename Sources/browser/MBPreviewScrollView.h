#pragma once

#include "ui/ScrollView.h"

namespace orvel {

class MBFullScreenBrowserController;
class MBPreviewController;
class Slider;

// The scroll view of the preview grid and of the full-screen browser: Option and the wheel
// move the zoom slider, Shift and the wheel step the owner's selection.
class MBPreviewScrollView : public ScrollView {
public:
    MBPreviewScrollView() = default;
    ~MBPreviewScrollView() override;

    void scrollWheel(const Event&) override;

    // None of the three is retained.
    MBFullScreenBrowserController* fullScreenBrowser { nullptr };
    MBPreviewController* previewController { nullptr };
    Slider* zoomSlider { nullptr };
};

} // namespace orvel
