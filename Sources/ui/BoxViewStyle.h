#pragma once

namespace orvel {

// The looks of a BoxView. Stored in serialised trees by value; any other value draws nothing.
enum BoxViewStyle : int {
    BoxStyleFilled = 0,
    BoxStyleOutlined = 1,
    // Dark title strip and body with a separator line, caption in the title.
    BoxStyleDialogPanel = 2,
    // Shadow frame, title bar, translucent body, caption with a drop shadow.
    BoxStyleFloatingPanel = 3,
    // A four-corner gradient of colours 0 to 3.
    BoxStyleGradient = 4,
    BoxStyleOutlinedWithCaption = 5,
    BoxStyleCaptionOnly = 6,
    BoxStyleFloatingPanelLightTitle = 7,
    BoxStyleFloatingPanelFullScreen = 8,
    // A bubble in the relaxed selection colour with a wrapped caption.
    BoxStyleBubble = 9,
    // A bubble sized to its wrapped caption and centred in the box.
    BoxStyleFittedBubble = 10,
    BoxStyleBarLineBottom = 11,
    BoxStyleBarLineTop = 12,
    // As the two above without the middle-colour fill.
    BoxStyleBarLineBottomClear = 13,
    BoxStyleBarLineTopClear = 14,
};

} // namespace orvel
