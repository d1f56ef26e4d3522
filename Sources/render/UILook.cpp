/*
 * Turns a few look settings into the palette's colours. Each setting is kept in an atomic, and the
 * setters for contrast and lightness, selection and full-screen lightness also recompute the
 * palette entries that depend on them. Greys go through a fixed chain: base levels from the
 * lightness, inversion, contrast spread, clamping, then scaling to 0 to 1. The inverted flag feeds
 * both the greys and the choice of selection table, so changing it reruns both computations from
 * the stored settings.
 */
#include "render/UILook.h"

#include "render/Palette.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>

namespace orvel {

namespace {

using SelectionTable = std::array<Color, selectionColorCount>;

// Color lists alpha first, so the leading 1 is the opacity.
constexpr Color opaque(float red, float green, float blue) { return { 1, red, green, blue }; }
constexpr Color noSelection { 0, 0, 0, 0 };

// The four tables share one index order, so an index keeps its meaning when the scheme changes;
// the last entry, 9, is fully transparent.
constexpr SelectionTable selectionTableColor {
    opaque(1, 0, 0.4917647f), opaque(0.4862745f, 0.9f, 0), opaque(0.8627451f, 0.8235294f, 0),
    opaque(1, 0.4917647f, 0), opaque(1, 0, 0), opaque(0.83686274f, 0, 1), opaque(0, 0.7f, 1),
    opaque(0.3f, 0.9f, 0.9f), opaque(1, 1, 1), noSelection,
};
constexpr SelectionTable relaxedSelectionTableColor {
    opaque(0.972549f, 0.65882355f, 0.78431374f), opaque(0.627451f, 0.7780392f, 0.52705884f),
    opaque(0.972549f, 0.972549f, 0.627451f), opaque(0.972549f, 0.78431374f, 0.5803922f), opaque(1, 0.5f, 0.5f),
    opaque(0.83686274f, 0.7f, 1), opaque(0.6f, 0.9f, 1), opaque(0.8f, 1, 1), opaque(1, 1, 1), noSelection,
};
constexpr SelectionTable selectionTableColorInv {
    opaque(0.9f, 0, 0.44258824f), opaque(0.2917647f, 0.54f, 0), opaque(0.7f, 0.5176471f, 0),
    opaque(0.9f, 0.40235293f, 0), opaque(1, 0, 0), opaque(0.532549f, 0, 0.7f), opaque(0.2f, 0.3f, 0.8f),
    opaque(0, 0.65f, 0.65f), opaque(0, 0, 0), noSelection,
};
constexpr SelectionTable relaxedSelectionTableColorInv {
    opaque(0.5f, 0, 0.24588235f), opaque(0.1945098f, 0.36f, 0), opaque(0.5f, 0.34509805f, 0),
    opaque(0.6f, 0.2682353f, 0), opaque(0.7f, 0, 0), opaque(0.30431372f, 0, 0.4f), opaque(0.1f, 0.2f, 0.5f),
    opaque(0, 0.4f, 0.4f), opaque(0, 0, 0), noSelection,
};

constexpr float defaultContrast = 0.308f;
constexpr float defaultLightness = 0.22f;

// Atomics only so that the render thread's reads are not data races; the order of the
// writes does not matter to it.
std::atomic<float> gContrast { 0.1f };
std::atomic<float> gLightness { 0.5f };
std::atomic<bool> gInverted { false };
std::atomic<int> gCurrentSelectionIndex { 0 };
std::atomic<float> gFullscreenLightness { 0.0f };
std::atomic<bool> gGradient { false };
std::atomic<bool> gNoStripes { false };

int validSelectionIndex(int index)
{
    return index >= 0 && index < selectionColorCount ? index : 0;
}

// The five grey levels of the scheme, on a 0 to 255 scale.
struct GreyLevels {
    // The dark grey has its red apart from its green and blue because the two differ slightly; the
    // other levels use one value for all three channels.
    float darkGreenBlue;
    float darkRed;
    float middle;
    float light;
    float veryLight;
};

// Two straight pieces that meet at x = 0.5, where both give 46, 48, 110, 166 and 180. For example,
// x = 0.25 gives 23, 24, 55, 123 and 140, and x = 0.75 gives t = 0.5 and a middle level of 143.
GreyLevels levelsForLightness(float x)
{
    if (x < 0.5f)
        return { 92 * x, 96 * x, 220 * x, 172 * x + 80, 160 * x + 100 };
    if (x == 0.5f)
        return { 46, 48, 110, 166, 180 };
    float t = float(2.0 * (double(x) - 0.5));
    return { 44 * t + 46, 42 * t + 48, 66 * t + 110, 84 * t + 166, 75 * t + 180 };
}

float clampLevel(float level)
{
    return std::clamp(level, 0.0f, 255.0f);
}

float levelToChannel(float level)
{
    return float(double(level) * 0.00392156862745098);
}

void assignGrey(Color& color, float alpha, float red, float greenBlue)
{
    color = { alpha, red, greenBlue, greenBlue };
}

} // namespace

void UISetContrastLightness(float contrast, float lightness)
{
    gContrast = contrast;
    gLightness = lightness;
    bool inverted = gInverted;

    // In the inverted scheme lightness 0 to 1 maps to x from 1 down to 0.5, so only the upper
    // piece is used before the levels are subtracted from 255.
    float x = inverted ? 1.0f - 0.5f * lightness : lightness;
    GreyLevels g = levelsForLightness(x);
    // Pointers into g, so the loops below change its fields in place.
    std::array<float*, 5> levels { &g.darkGreenBlue, &g.darkRed, &g.middle, &g.light, &g.veryLight };
    if (inverted) {
        for (float* level : levels)
            *level = 255 - *level;
    }

    // The factor is 1 + 2 * contrast. With the defaults, not inverted, it is about 1.616 and the
    // mean 80.42: the dark level 20.24 falls below zero and is clamped to 0, the middle goes from
    // 48.4 to about 28.7 and the light from 117.84 to about 140.9. The mean counts the dark grey
    // once, through its green and blue.
    float spread = float((double(contrast + 1.0f) - 0.5) * 2.0);
    float mean = (((g.middle + g.darkGreenBlue) + g.light) + g.veryLight) * 0.25f;
    for (float* level : levels)
        *level = clampLevel((*level - mean) * spread + mean);
    // Inverted greys crowd together at the light end: keep the middle grey visibly darker.
    if (inverted && std::fabs(g.middle - g.darkGreenBlue) < 35)
        g.middle = clampLevel(g.darkGreenBlue - 35);
    // Must come after the spread and the gap of 35, which both work on the 0 to 255 scale.
    for (float* level : levels)
        *level = levelToChannel(*level);

    assignGrey(UIMiddleColor, 1, g.middle, g.middle);
    assignGrey(UIDarkColor, 1, g.darkRed, g.darkGreenBlue);
    assignGrey(UIDarkColorZeroAlpha, 0, g.darkRed, g.darkGreenBlue);
    assignGrey(UILightColor, 1, g.light, g.light);
    assignGrey(UILightColorZeroAlpha, 0, g.light, g.light);
    assignGrey(UIVeryLightColor, 1, g.veryLight, g.veryLight);
    assignGrey(UIVeryLightColorTransp, 0.7f, g.veryLight, g.veryLight);
    // The limit is 51 on the 255 scale. The default middle grey, about 0.11, lies below it, so
    // text on it takes the light grey.
    if (double(g.middle) >= 0.2)
        UIDarkTextOnMiddle = UIDarkColor;
    else
        assignGrey(UIDarkTextOnMiddle, 1, g.light, g.light);

    // Copies greys assigned just above, so this has to stay after them.
    if (inverted) {
        UIStandardWindowsBackColor = UILightColor;
        UITextFieldTextColor = Color::black;
        UISelectedText = Color::black;
    } else {
        UIStandardWindowsBackColor = UIDarkColor;
        UITextFieldTextColor = Color::white;
        UISelectedText = Color::white;
    }
}

void UIGetContrastLightness(float& contrast, float& lightness)
{
    contrast = gContrast;
    lightness = gLightness;
}

float UIGetDefaultContrast()
{
    return defaultContrast;
}

float UIGetDefaultLightness()
{
    return defaultLightness;
}

void UISetInverse(bool inverted)
{
    // Stored first, because both calls below read the flag to choose their greys and tables.
    gInverted = inverted;
    UISetContrastLightness(gContrast, gLightness);
    UISetCurrentSelectionColor(gCurrentSelectionIndex);
}

bool UIGetInverse()
{
    return gInverted;
}

void UISetCurrentSelectionColor(int index)
{
    // Checked before it is stored, so the getter returns a usable index too: setting 12 stores 0.
    index = validSelectionIndex(index);
    gCurrentSelectionIndex = index;
    UISelectColor = UIDefaultSelectColors(index);
    UIRelaxedSelectColor = UIDefaultRelaxedSelectColors(index);
}

int UIGetCurrentSelectionColor()
{
    return gCurrentSelectionIndex;
}

Color UIDefaultSelectColors(int index)
{
    const SelectionTable& table = gInverted ? selectionTableColorInv : selectionTableColor;
    return table[size_t(validSelectionIndex(index))];
}

Color UIDefaultRelaxedSelectColors(int index)
{
    const SelectionTable& table = gInverted ? relaxedSelectionTableColorInv : relaxedSelectionTableColor;
    return table[size_t(validSelectionIndex(index))];
}

void UISetFullscreenLightness(float lightness)
{
    gFullscreenLightness = lightness;
    // A lightness of 1 gives greys of 0.25, 0.35, 0.65 and 0.85; the getter returns the unscaled
    // setting.
    float base = 0.25f * lightness;
    auto grey = [base](double offset) {
        float level = float(double(base) + offset);
        return Color { 1, level, level, level };
    };
    UIFullScreenBackColor = { 1, base, base, base };
    UIFullScreenDarkColor = grey(0.1);
    UIFullScreenLightColor = grey(0.4);
    UIFullScreenVeryLightColor = grey(0.6);
}

void UIGetFullscreenLightness(float& lightness)
{
    lightness = gFullscreenLightness;
}

void UISetGradient(bool gradient)
{
    gGradient = gradient;
}

bool UIGetGradient()
{
    return gGradient;
}

void UISetNoStripes(bool noStripes)
{
    gNoStripes = noStripes;
}

bool UIGetNoStripes()
{
    return gNoStripes;
}

bool UIDarkAndMiddleSameColors()
{
    // Green stands for the whole grey here. At contrast -0.5 the two are equal and this is true;
    // with the defaults they differ by about 0.11 and it is false.
    return !gInverted && std::fabs(double(UIMiddleColor.green) - double(UIDarkColor.green)) < 0.05;
}

} // namespace orvel
