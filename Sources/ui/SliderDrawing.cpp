/*
 * Draws the slider as a thin patterned track with a knob, or as a ramp of rising bars. drawContent
 * holds the read lock for the whole pass, because the helpers read control values without locking.
 * It first asks colorsNoLock for the style's colours and stops if there are none, then picks one
 * helper by style and orientation. Knob positions come from slidePixPos, the same arithmetic the
 * mouse code uses, so the knob is drawn where it can be grabbed.
 */
#include "core/RWLockGuards.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"
#include "ui/ShapeDrawing.h"
#include "ui/Slider.h"

namespace orvel {

namespace {

constexpr int gripLength = 24;
constexpr int gripThickness = 2;
// Along a knob of 40 the grip takes 24 after an inset of 8, leaving 8 at the other end; the
// standing knob of 38 leaves 6.
constexpr int gripInset = 8;
constexpr int trackThickness = 4;
// The standing knob stops short of the full knob length.
constexpr int standingKnobLength = 38;
constexpr int rampStep = 3;

// Keeping the colour's own channels and clearing just the alpha lets a gradient fade out without
// drifting towards another hue.
Color transparent(const Color& color)
{
    return withAlpha(color, 0.0f);
}

} // namespace

bool Slider::colorsNoLock(Colors& colors) const
{
    switch (style) {
    case SliderStyleStandard:
    case SliderStyleRamp:
        colors.track = trackColorMode == 0 ? UIDarkTextOnMiddle : UIMiddleColor;
        colors.knobFill = UIDarkColor;
        colors.outline = UILightColor;
        if (style == SliderStyleRamp && trackColorMode == 0) {
            colors.track = withAlpha(UIDarkTextOnMiddle, 0.5f);
            colors.outline = UIDarkTextOnMiddle;
        }
        // Greys too close to tell apart: the light grey carries the shape instead.
        if (UIDarkAndMiddleSameColors()) {
            // This comes last so that it replaces the track and outline chosen above, whatever
            // trackColorMode or the ramp style asked for.
            colors.track = withAlpha(UILightColor, 0.4f);
            colors.outline = UILightColor;
        }
        return true;
    case SliderStyleFullScreen:
        colors = { UIFullScreenLightColor, UIFullScreenBackColor, UIFullScreenLightColor };
        return true;
    case SliderStyleFullScreenRamp:
        colors = { withAlpha(UIFullScreenLightColor, 0.5f), UIFullScreenBackColor, UIFullScreenLightColor };
        return true;
    default:
        return false;
    }
}

void Slider::drawContent(RenderContext* context, Rectangle r)
{
    ReadLockHold hold(controlLock());
    Colors colors;
    if (!colorsNoLock(colors))
        return;
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    bool vertical = isVertical(style, orientation);
    double extent = vertical ? r.bottom - r.top : r.right - r.left;
    int pos = slidePixPos(style, extent, doubleValue(0));
    if (isRamp(style))
        drawRamp(context, r, colors);
    else if (vertical)
        drawStandingKnob(context, r, pos, colors);
    else
        drawLyingKnob(context, r, pos, colors);
}

void Slider::drawStandingKnob(RenderContext* context, Rectangle r, int pos, const Colors& colors) const
{
    float width = r.right - r.left;
    float height = r.bottom - r.top;
    // Positions across the slider are cut to whole pixels: a width of 12 puts the 4 pixel track at
    // 4 and the 2 pixel grip at 5, both centred.
    drawShape(context, HorizontalLinesShape, float(int(width / 2 - trackThickness / 2.0f)), 0, trackThickness,
        int(height), colors.track);

    Rectangle knob { 0, float(pos), width, float(pos + standingKnobLength) };
    context->drawRoundBox(knob, colors.knobFill, CornerLessHard, CornerLessHard, CornerLessHard, CornerLessHard);
    context->strokeRoundBox(knob, colors.outline, CornerLessHard, CornerLessHard, CornerLessHard, CornerLessHard);

    drawShape(context, HorizontalBarsShape, float(int(width / 2 - gripThickness / 2.0f)), float(pos + gripInset),
        gripThickness, gripLength, m_dragging ? UISelectColor : colors.outline);
}

void Slider::drawLyingKnob(RenderContext* context, Rectangle r, int pos, const Colors& colors) const
{
    float width = r.right - r.left;
    float height = r.bottom - r.top;
    drawShape(context, VerticalLinesShape, 0, float(int(height / 2 - trackThickness / 2.0f)), int(width),
        trackThickness, colors.track);

    Rectangle knob { float(pos), 0, float(pos + knobLength), height };
    context->drawRoundBox(knob, colors.knobFill, CornerLessHard, CornerLessHard, CornerLessHard, CornerLessHard);
    if (!UIGetGradient()) {
        context->strokeRoundBox(knob, colors.outline, CornerLessHard, CornerLessHard, CornerLessHard,
            CornerLessHard);
    } else {
        // Both branches paint over the fill already drawn, and the outline follows them so that
        // the gradient does not cover it.
        if (!UIGetInverse()) {
            // A gloss over the upper part of the knob.
            Rectangle gloss { float(pos + 2), 1, float(pos + knobLength - 2), 1 + (height - 3) * 0.9f };
            Color top = withAlpha(UILightColor, 0.2f);
            // The gloss ends in the knob's own fill at zero alpha, so its lower edge does not
            // show. With a height of 12 it runs from 1 to 9.1.
            Color bottom = transparent(colors.knobFill);
            context->drawGradientRoundBox(gloss, top, top, bottom, bottom, CornerHard, CornerHard, CornerSquare,
                CornerSquare);
        } else {
            // The light scheme lights the knob from below.
            Color top = transparent(colors.knobFill);
            Color bottom = withAlpha(UILightColor, 0.5f);
            context->drawGradientRoundBox(knob, top, top, bottom, bottom, CornerSquare, CornerSquare, CornerLessHard,
                CornerLessHard);
        }
        context->strokeRoundBox(knob, withAlpha(colors.outline, 0.8f), CornerLessHard, CornerLessHard,
            CornerLessHard, CornerLessHard);
    }

    // The grip is drawn last, over fill and gloss, and takes the select colour during a drag.
    drawShape(context, VerticalBarsShape, float(pos + gripInset), float(int(height / 2 - gripThickness / 2.0f)),
        gripLength, gripThickness, m_dragging ? UISelectColor : colors.outline);
}

void Slider::drawRamp(RenderContext* context, Rectangle r, const Colors& colors) const
{
    float width = r.right - r.left;
    float height = r.bottom - r.top;
    if (width <= 0)
        return;
    double maximum = doubleMaxValue(0);
    // The lit part is found from the value itself, not from a pixel position. A maximum of zero or
    // less would spoil the division, so it counts as nothing lit.
    double lit = maximum > 0 ? doubleValue(0) / maximum : 0.0;
    for (int x = 0; x < width; x += rampStep) {
        // Bars stand 3 pixels apart and grow to the right. With width 90 and height 12, the bar at
        // 45 has f = 0.5 and reaches from 12 up to 6; at lit 0.5 it is the last bright one. The
        // bar at 0 meets f <= lit even for value 0, but its height rounds to 0.
        double f = x / double(width);
        float top = height - float(int(height * f + 0.5));
        context->drawLine(float(x), height, float(x), top, f <= lit ? colors.outline : colors.track);
    }
}

} // namespace orvel
