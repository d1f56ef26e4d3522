/*
 * Routes wheel events by modifier: Option goes to the zoom slider, Shift to the selection, and the
 * rest to the base class. Option is tested first and wins when both are held.
 */
#include "browser/MBPreviewScrollView.h"

#include "browser/MBFullScreenBrowserController.h"
#include "browser/MBPreviewController.h"
#include "platform/linux/Event.h"
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace orvel {

MBPreviewScrollView::~MBPreviewScrollView() = default;

void MBPreviewScrollView::scrollWheel(const Event& event)
{
    if (event.modifiers & OptionModifier) {
        if (zoomSlider) {
            // From 0.5, a deltaY of 2 gives 0.52.
            double value = zoomSlider->doubleValue(0);
            zoomSlider->setDoubleValue(std::min(value + 0.01 * event.deltaY, 1.0), 0, true);
        }
        return;
    }
    // Shift.
    if (event.modifiers & 0x01) {
        // The larger axis counts: deltaX -3 with deltaY 1 gives d = -3 and advances the selection
        // by 3.
        double d = std::fabs(event.deltaX) > std::fabs(event.deltaY) ? event.deltaX : event.deltaY;
        if (previewController)
            previewController->advanceSelection(-d);
        else if (fullScreenBrowser)
            fullScreenBrowser->advanceSelection(-d);
        return;
    }
    ScrollView::scrollWheel(event);
}

} // namespace orvel
