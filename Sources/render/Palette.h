#pragma once

#include "render/Color.h"

namespace orvel {

// The toolkit's shared colours. Views, cells and built-in images keep their addresses, so a
// change of the look shows in everything drawn afterwards; serialised views store a colour by
// its palette index (Color::black 0, Color::white 1, then these in order, 2 to 22).
//
// Written on the main thread (start-up, the preferences window) and read by the render thread
// without a lock: a frame drawn during a change may mix old and new values of one colour.
extern Color UIVeryLightColor;
extern Color UIVeryLightColorTransp;
extern Color UILightColor;
extern Color UILightColorZeroAlpha;
extern Color UIMiddleColor;
extern Color UIDarkColor;
extern Color UIDarkColorZeroAlpha;
extern Color UIStandardWindowsBackColor;
extern Color UITextFieldTextColor;
extern Color UISelectColor;
extern Color UIRelaxedSelectColor;
extern Color UISelectedText;
extern Color UIShadowColor;
extern Color UIFullScreenLightColor;
extern Color UIFullScreenVeryLightColor;
extern Color UIFullScreenDarkColor;
extern Color UIFullScreenBackColor;
extern Color UIFloatingColorBack;
extern Color UIFloatingColorTitle;
extern Color UIFloatingColorTitleText;
extern Color UIDarkTextOnMiddle;

constexpr int paletteColorCount = 23;

// The palette index of a palette colour's address; -1 for any other address, also for a
// colour that only has the same value.
int UIDefaultColorPtrToIndex(const Color* color);
// The palette colour of an index 0 to 22; null for any other index.
Color* UIIndexToDefaultColorPtr(int index);

} // namespace orvel
