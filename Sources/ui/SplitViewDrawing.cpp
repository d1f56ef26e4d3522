/*
 * Draws the divider between the panes in one of several styles. drawContent turns the split
 * position and the insets into a DividerGeometry, and drawDivider picks the colours and shapes for
 * the style from it. The geometry's helpers work in lengths along and across the divider and swap
 * them into x and y at the last moment, so most of the style code serves both orientations.
 * Blending starts as plain copying and is switched to alpha before the parts that use transparent
 * colours.
 */
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"
#include "ui/SplitView.h"

#include <cmath>

namespace orvel {

// Where the divider lies: `along` its length from a to b (the insets), m between them, and
// `across` its thickness from split. Maps those onto x and y for either orientation.
struct SplitView::DividerGeometry {
    bool sideBySide { false };
    float split { 0 };
    float a { 0 };
    float b { 0 };
    float m { 0 };
    float length { 0 };
    bool dragging { false };

    Rectangle box(float alongFrom, float alongTo, float acrossFrom, float acrossTo) const
    {
        // With split at 50, a at 10 and b at 180, the band is 50, 10, 57, 180 side by side and 10,
        // 50, 180, 57 stacked, as left, top, right, bottom.
        if (sideBySide)
            return { acrossFrom, alongFrom, acrossTo, alongTo };
        return { alongFrom, acrossFrom, alongTo, acrossTo };
    }

    Rectangle band() const { return box(a, b, split, split + dividerThickness); }

    void line(RenderContext* context, float alongFrom, float alongTo, float across, Color color) const
    {
        if (sideBySide)
            context->drawLine(across, alongFrom, across, alongTo, color);
        else
            context->drawLine(alongFrom, across, alongTo, across, color);
    }

    void gradientLine(RenderContext* context, float alongFrom, float alongTo, float across, Color from,
        Color to) const
    {
        if (sideBySide)
            context->drawGradientLine(across, alongFrom, across, alongTo, from, to);
        else
            context->drawGradientLine(alongFrom, across, alongTo, across, from, to);
    }

    // From `ends` at a and b to `middle` at m, over the whole band.
    void gradientHalves(RenderContext* context, Color ends, Color middle) const
    {
        float acrossTo = split + dividerThickness;
        if (sideBySide) {
            // The four colours go round the corners clockwise from the top left. Side by side the
            // first two are therefore the upper end of the box; stacked, the first and last are
            // its left end.
            context->drawGradientBox(box(a, m, split, acrossTo), ends, ends, middle, middle);
            context->drawGradientBox(box(m, b, split, acrossTo), middle, middle, ends, ends);
        } else {
            context->drawGradientBox(box(a, m, split, acrossTo), ends, middle, middle, ends);
            context->drawGradientBox(box(m, b, split, acrossTo), middle, ends, ends, middle);
        }
    }

    // Two short lines across the middle, the grip of the plain styles.
    void gripLines(RenderContext* context, Color color) const
    {
        // The grip is 14 long, centred on m, with two rows of the seven between its lines and the
        // divider's first edge.
        line(context, m - 7, m + 7, split + 2, color);
        line(context, m - 7, m + 7, split + 4, color);
    }

    void gripImage(RenderContext* context, Color tint) const
    {
        Canvas* grip = GetDefaultImage(SplitViewHandlerSelectionImage);
        // Without a usable image the divider is drawn without its grip.
        if (!grip || grip->isEmpty())
            return;
        float w = float(grip->width());
        float h = float(grip->height());
        Color none { 0, 0, 0, 0 };
        // The image is turned a quarter, so its height becomes the width on screen and its width
        // runs along the divider, still centred on m.
        if (sideBySide)
            context->drawCanvas(grip, split + 1, m - w * 0.5f, 0, h, w, tint, none, TransformRotate90CC, 0, 0, 0,
                false);
        else
            context->drawCanvas(grip, m - w * 0.5f, split + 1, 0, w, h, tint, none, TransformNone, 0, 0, 0, false);
    }

    void dotLine(RenderContext* context, Color base) const
    {
        // Offset 6 is the last of the divider's seven rows, next to the second pane.
        if (sideBySide)
            context->drawVGradientDotLine(a, b, split + 6, withAlpha(base, 0), base, DotLineFadeInOut);
        else
            context->drawHGradientDotLine(a, b, split + 6, withAlpha(base, 0), base, DotLineFadeInOut);
    }
};

void SplitView::drawContent(RenderContext* context, Rectangle r)
{
    DividerGeometry divider;
    divider.sideBySide = isSideBySide();
    divider.split = float(splitPosPixels());
    divider.length = divider.sideBySide ? r.bottom - r.top : r.right - r.left;
    divider.a = float(dividerInsetStart);
    divider.b = divider.length - float(dividerInsetEnd);
    // For a length of 200 with insets of 10 and 20, a is 10, b is 180 and m is 95. Truncation
    // keeps the grip on whole pixels.
    divider.m = std::trunc((divider.b - divider.a) * 0.5f + divider.a);
    divider.dragging = dragging;
    drawDivider(context, divider);
}

void SplitView::drawDivider(RenderContext* context, const DividerGeometry& divider) const
{
    int style = dividerStyle;
    Color base = (style == 0 || style == 2) ? UIStandardWindowsBackColor : UIFullScreenLightColor;
    // Colours replace what lies beneath until blend() is called; any part that relies on alpha has
    // to come after that call.
    context->setBlend(BlendFunc::One, BlendFunc::Zero);
    auto blend = [context] { context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha); };

    switch (style) {
    case 0:
    case 1:
    case 2: {
        // Style 2 gets a filled band only side by side; stacked, it shows what lies behind it.
        if (style == 0 || (style == 2 && divider.sideBySide))
            context->fillBox(divider.band(), UIMiddleColor);
        blend();
        divider.gripImage(context, base);
        if (divider.dragging) {
            if (style == 1)
                divider.gradientHalves(context, withAlpha(UISelectColor, 0), UISelectColor);
            else
                divider.gradientHalves(context, base, UISelectColor);
            // The gradient has just been laid over the first grip, so the grip is drawn once more
            // on top in the selection colour.
            divider.gripImage(context, UISelectColor);
        } else if (style == 0) {
            divider.line(context, divider.a, divider.b, divider.split, base);
        } else if (style == 1) {
            divider.gradientHalves(context, withAlpha(UIFullScreenLightColor, 0), UIFullScreenLightColor);
        }
        if (drawDotLine)
            divider.dotLine(context, base);
        break;
    }
    case 3:
        divider.gripLines(context, UILightColor);
        break;
    case 4: {
        blend();
        Color middle = divider.dragging ? UISelectColor : (UIGetInverse() ? UIDarkColor : UILightColor);
        // Alpha 0 at both insets makes the line fade out towards its ends, whatever colour the
        // middle has.
        Color ends = withAlpha(divider.dragging ? UISelectColor : UILightColor, 0);
        float across = divider.split + 3;
        divider.gradientLine(context, divider.a, divider.m, across, ends, middle);
        divider.gradientLine(context, divider.m, divider.b, across, middle, ends);
        Color black { 1, 0, 0, 0 };
        // Ten dots two apart take up 20, so they start 10 before the middle: at a length of 200
        // they run from 90 to 108. The whole length counts here, so the insets do not shift them.
        float first = std::trunc(divider.length / 2 - 10);
        for (int dot = 0; dot < 10; ++dot) {
            float along = first + float(dot * 2);
            // Equal ends along the divider give a stroke one unit long across its thickness.
            Rectangle segment = divider.box(along, along, divider.split + 3, divider.split + 4);
            context->drawLine(segment.left, segment.top, segment.right, segment.bottom, black);
        }
        break;
    }
    case 5: {
        blend();
        // Side by side this style has no look.
        if (divider.sideBySide)
            break;
        bool sameGreys = UIDarkAndMiddleSameColors();
        // The sheen, rising from nothing to 5% white at the lower edge, needs gradients switched
        // on and a dark grey that differs from the middle one.
        if (UIGetGradient() && !sameGreys) {
            Rectangle band = divider.band();
            context->fillBox(band, UIMiddleColor);
            Color clear { 0, 1, 1, 1 };
            Color sheen { 0.05f, 1, 1, 1 };
            context->drawGradientBox(band, clear, clear, sheen, sheen);
        }
        Color grip = UIGetInverse() ? UILightColor : UIDarkColor;
        // With distinct greys one line on the first edge is enough. With equal greys both edges
        // get a faint light line, at offsets 0 and 6, and the grip turns light as well.
        if (!sameGreys) {
            divider.line(context, divider.a, divider.b, divider.split, withAlpha(grip, 0.3f));
        } else {
            Color edge = withAlpha(UILightColor, 0.2f);
            divider.line(context, divider.a, divider.b, divider.split, edge);
            divider.line(context, divider.a, divider.b, divider.split + dividerThickness - 1, edge);
            grip = UILightColor;
        }
        divider.gripLines(context, withAlpha(grip, 0.3f));
        break;
    }
    default:
        break;
    }
}

} // namespace orvel
