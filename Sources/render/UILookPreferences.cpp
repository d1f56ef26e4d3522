/*
 * Moves the look settings between the preference store and the setters and getters of UILook.
 * Loading goes through the setters, so the palette is recomputed as the values arrive.
 */
#include "core/Preferences.h"
#include "render/UILook.h"

namespace orvel {

namespace {

// Loading and saving share these names; after a change to one, a value stored under the old name
// is no longer found and the default applies.
constexpr const char* fullscreenLightnessKey = "UIFullscreenLightness12";
constexpr const char* contrastKey = "UIContrast12";
constexpr const char* lightnessKey = "UILightness12";
constexpr const char* inverseKey = "UIInverse12";
constexpr const char* selectionIndexKey = "UISelectionIndex12";
constexpr const char* gradientKey = "UIGradient";
constexpr const char* noStripesKey = "UINoStripes";

} // namespace

void UILoadPreferences()
{
    float fullscreenLightness = float(Preferences::doubleValue(fullscreenLightnessKey, 0.0));
    // The defaults are the floats the preferences window offers, widened.
    float contrast = float(Preferences::doubleValue(contrastKey, double(UIGetDefaultContrast())));
    float lightness = float(Preferences::doubleValue(lightnessKey, double(UIGetDefaultLightness())));
    bool inverted = Preferences::integerValue(inverseKey, 0) != 0;
    // A damaged file may hold any index; the setter takes one outside the tables as 0.
    int selectionIndex = Preferences::integerValue(selectionIndexKey, 0);
    UISetGradient(Preferences::integerValue(gradientKey, 1) != 0);
    UISetNoStripes(Preferences::integerValue(noStripesKey, 0) != 0);

    // These two may compute colours for the wrong scheme at first; UISetInverse then recomputes
    // both from the values they stored, so it has to follow them.
    UISetContrastLightness(contrast, lightness);
    UISetCurrentSelectionColor(selectionIndex);
    UISetInverse(inverted);
    UISetFullscreenLightness(fullscreenLightness);
}

void UISavePreferences()
{
    float contrast = 0, lightness = 0, fullscreenLightness = 0;
    UIGetContrastLightness(contrast, lightness);
    UIGetFullscreenLightness(fullscreenLightness);
    Preferences::setDoubleValue(fullscreenLightnessKey, double(fullscreenLightness));
    Preferences::setDoubleValue(contrastKey, double(contrast));
    Preferences::setDoubleValue(lightnessKey, double(lightness));
    Preferences::setIntegerValue(inverseKey, UIGetInverse() ? 1 : 0);
    // The getter returns the checked index, so a stored 12 was loaded as 0 and is written back as
    // 0.
    Preferences::setIntegerValue(selectionIndexKey, UIGetCurrentSelectionColor());
    Preferences::setIntegerValue(gradientKey, UIGetGradient() ? 1 : 0);
    Preferences::setIntegerValue(noStripesKey, UIGetNoStripes() ? 1 : 0);
}

} // namespace orvel
