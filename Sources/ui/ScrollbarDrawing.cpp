/*
 * Draws a scroll bar as a track, a knob over it and a grip on the knob. drawContent takes the
 * knob's pixels from the value and size under the read lock, then paints from those copies after
 * releasing it. The skin picks the track's shape and, unless the palette's dark and middle greys
 * are alike, the knob's colours. alongBox turns positions along and across the bar into a
 * rectangle, so knob and grip need one set of offsets for both orientations.
 */
#include "core/RWLockGuards.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"
#include "ui/Scrollbar.h"

#include <cmath>

namespace orvel {

namespace {

// The bar's thickness whatever its frame.
constexpr float thickness = 18;
// These offsets run across the bar: 3 to 15 leaves 3 pixels free on both sides of 18, and the
// grip's 8 to 10 is centred on 9.
constexpr float knobFrom = 3;
constexpr float knobTo = 15;
constexpr float gripFrom = 8;
constexpr float gripTo = 10;
constexpr float gripInset = 6;

float meanGrey(const Color& color)
{
    return (color.red + color.green + color.blue) / 3;
}

// The middle grey, or a translucent light grey where the middle is too close to the dark
// grey to outline a dark knob.
Color contrastGrey()
{
    // The limit compares averaged channels: means of 0.5 and 0.35 differ by 0.15 and give the
    // translucent grey, while 0.5 and 0.25 keep the middle grey.
    if (std::fabs(meanGrey(UIMiddleColor) - meanGrey(UIDarkColor)) < 0.2f)
        return withAlpha(UILightColor, 0.6f);
    return UIMiddleColor;
}

} // namespace

Scrollbar::Colors Scrollbar::colors() const
{
    // This case comes before the skin is looked at, so it overrides the knob colours of the
    // full-screen and middle-knob skins too.
    if (UIDarkAndMiddleSameColors()) {
        Color faint = withAlpha(UILightColor, 0.3f);
        return { UIDarkColor, faint, faint };
    }
    Color k = contrastGrey();
    // An inverse palette changes the outline alone; the grip keeps the contrast grey.
    Color outline = UIGetInverse() ? UIVeryLightColor : k;
    switch (skin.load()) {
    case ScrollbarSkinFullScreen:
        return { UIFullScreenBackColor, UIFullScreenLightColor, UIFullScreenLightColor };
    case ScrollbarSkinMiddleKnob:
        return { UIMiddleColor, outline, k };
    default:
        return { UIDarkColor, outline, k };
    }
}

Rectangle Scrollbar::alongBox(float start, float end, float from, float to) const
{
    if (isVertical())
        return { from, start, to, end };
    return { start, from, end, to };
}

void Scrollbar::drawContent(RenderContext* context, Rectangle r)
{
    int pos = 0;
    int length = 0;
    {
        ReadLockHold hold(controlLock());
        double track = isVertical() ? r.bottom - r.top : r.right - r.left;
        // The track length comes from the rectangle being drawn, while hit testing takes it from
        // frame(). The two must have the same length for presses to meet the knob where it is
        // seen.
        knobPixels(track, doubleValue(0), m_size, pos, length);
    }
    float extent = isVertical() ? r.bottom - r.top : r.right - r.left;
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    drawTrack(context, alongBox(0, extent, 0, thickness));
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    drawKnob(context, pos, length, colors());
}

void Scrollbar::drawTrack(RenderContext* context, Rectangle track) const
{
    bool vertical = isVertical();
    // A standing bar has start at both top corners and end at both bottom ones; a lying bar has
    // start at the left and end at the right.
    const Color& start = UIMiddleColor;
    const Color& end = UIStandardWindowsBackColor;
    // Corner colours top-left, top-right, bottom-right, bottom-left of a fade along the bar.
    Color topRight = vertical ? start : end;
    Color bottomLeft = vertical ? end : start;

    switch (skin.load()) {
    case ScrollbarSkinFullScreen:
        context->fillBox(track, UIFullScreenBackColor);
        break;
    case ScrollbarSkinNoTrack:
        break;
    case ScrollbarSkinFramed:
        // Rounded on the outer long side.
        if (vertical)
            context->drawGradientRoundBox(track, start, topRight, end, bottomLeft, CornerSquare, CornerHard,
                CornerHard, CornerSquare);
        else
            context->drawGradientRoundBox(track, start, topRight, end, bottomLeft, CornerSquare, CornerSquare,
                CornerHard, CornerHard);
        break;
    case ScrollbarSkinFramedCorner:
        // Rounded only at the end away from the corner box.
        if (vertical)
            context->drawGradientRoundBox(track, start, topRight, end, bottomLeft, CornerSquare, CornerHard,
                CornerSquare, CornerSquare);
        else
            context->drawGradientRoundBox(track, start, topRight, end, bottomLeft, CornerSquare, CornerSquare,
                CornerSquare, CornerHard);
        break;
    case ScrollbarSkinTwoHalves: {
        // Two boxes share the middle line, where both have the start colour, so no seam shows: a
        // 200 pixel track fades from end to start up to 100 and back to end at 200.
        if (vertical) {
            float middle = (track.top + track.bottom) / 2;
            context->drawGradientBox({ track.left, track.top, track.right, middle }, end, end, start, start);
            context->drawGradientBox({ track.left, middle, track.right, track.bottom }, start, start, end, end);
        } else {
            float middle = (track.left + track.right) / 2;
            context->drawGradientBox({ track.left, track.top, middle, track.bottom }, end, start, start, end);
            context->drawGradientBox({ middle, track.top, track.right, track.bottom }, start, end, end, start);
        }
        break;
    }
    default:
        context->drawGradientBox(track, start, topRight, end, bottomLeft);
        break;
    }
}

void Scrollbar::drawKnob(RenderContext* context, int pos, int length, const Colors& colors) const
{
    Rectangle knob = alongBox(float(pos), float(pos + length), knobFrom, knobTo);
    context->drawRoundBox(knob, colors.knobFill, CornerLessHard, CornerLessHard, CornerLessHard, CornerLessHard);
    context->strokeRoundBox(knob, colors.knobOutline, CornerLessHard, CornerLessHard, CornerLessHard,
        CornerLessHard);

    // The inset shortens the grip at both ends: a knob from 80 to 100 gets a grip from 86 to 94.
    // The minimum knob length of 20 keeps at least 8 pixels, so the box cannot turn inside out.
    Rectangle grip = alongBox(float(pos) + gripInset, float(pos + length) - gripInset, gripFrom, gripTo);
    if (!m_dragging) {
        context->fillBox(grip, colors.grip);
        return;
    }
    const Color& select = UISelectColor;
    // While dragged, the grip fades from the select colour at its start into the knob's fill at
    // its far end. The corner order differs by orientation to keep that direction along the bar.
    if (isVertical())
        context->drawGradientBox(grip, select, select, colors.knobFill, colors.knobFill);
    else
        context->drawGradientBox(grip, select, colors.knobFill, colors.knobFill, select);
}

} // namespace orvel
