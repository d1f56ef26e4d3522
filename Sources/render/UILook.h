#pragma once

#include "render/Color.h"

namespace orvel {

// The look settings from which the palette's greys, selection colours and full-screen colours
// are computed, and two drawing switches. Process-wide, written on the main thread and read by
// the render thread while it draws, without a lock; a setter updates the palette colours in
// place (see Palette.h).

// Contrast spreads the greys around their mean (0 leaves them, -0.5 makes them equal);
// lightness moves them all.
void UISetContrastLightness(float contrast, float lightness);
void UIGetContrastLightness(float& contrast, float& lightness);
float UIGetDefaultContrast();
float UIGetDefaultLightness();

// The inverted (light) scheme; recomputes the greys and the selection colours.
void UISetInverse(bool inverted);
bool UIGetInverse();

constexpr int selectionColorCount = 10;
// An index into the selection tables (the preferences window offers 0 to 7); an index outside
// 0 to 9 counts as 0.
void UISetCurrentSelectionColor(int index);
int UIGetCurrentSelectionColor();
// An entry of the selection or the weaker selection table of the current scheme.
Color UIDefaultSelectColors(int index);
Color UIDefaultRelaxedSelectColors(int index);

void UISetFullscreenLightness(float lightness);
void UIGetFullscreenLightness(float& lightness);

// Controls are drawn with gradients; striped backgrounds are off. Nothing is recomputed.
void UISetGradient(bool gradient);
bool UIGetGradient();
void UISetNoStripes(bool noStripes);
bool UIGetNoStripes();

// Whether the dark and the middle grey are too close to tell apart: never in the inverted
// scheme. Drawing code asks before it relies on their difference.
bool UIDarkAndMiddleSameColors();

// The look keys of the preference store: read and applied once at start, written by the
// preferences window.
void UILoadPreferences();
void UISavePreferences();

} // namespace orvel
