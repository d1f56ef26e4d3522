#pragma once

#include <cstdint>

namespace orvel {

// How a view follows when its superview's size changes by (dw, dh). Bit 0x02 is unused.
enum FrameFlags : int {
    FrameLeftFollowsWidth = 0x01,
    FrameTopFollowsHeight = 0x04,
    FrameRightFollowsWidth = 0x08,
    FrameBottomFollowsHeight = 0x10,
    FrameCenterHorizontally = 0x20,
    FrameCenterVertically = 0x40,
};

// Behaviour bits of View::viewFlags().
enum ViewFlags : uint32_t {
    // In layout editing the view draws its name label.
    ViewFlagShowName = 0x1,
    // setMessageHandlerSubViews leaves this control's handler alone.
    ViewFlagKeepHandler = 0x2,
    // Layout editing never moves, resizes, copies or deletes the view.
    ViewFlagFixedInLayout = 0x4,
};

// Layout-editing mode of a view.
enum SpecialViewBehaviour : int {
    SpecialViewBehaviourNormal = 0,
    SpecialViewBehaviourPaletteItem = 1,
    SpecialViewBehaviourEdited = 2,
    SpecialViewBehaviourInsideEdited = 3,
};

} // namespace orvel
