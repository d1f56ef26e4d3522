/*
 * Draws the box in the look its style selects. drawContent takes the read lock, cuts the insets
 * off the drawing rectangle and hands the rest to one helper per family of styles: plain boxes,
 * titled boxes, floating panels, bubbles and bars. The helpers read the fields directly and rely
 * on that lock being held. Within a helper the order of calls is the order of layers, since later
 * shapes blend over earlier ones: shadow, then body, then text and outlines. Many colours come
 * from the shared palette and its switches at draw time, so a palette change needs a redraw but no
 * change to the box.
 */
#include "ui/BoxView.h"

#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Panels, title strips and the boxes of the captioned styles are never smaller than this.
constexpr float minimumPanelSide = 64;
// With the minimum side of 64, a dialog panel always has at least 40 pixels of body below this
// strip.
constexpr float titleHeight = 24;
// The caption's baseline sits this far below the top of the title line.
constexpr float captionBaseline = 21;
constexpr Color nothingAdded { 0, 0, 0, 0 };

float width(const Rectangle& r)
{
    return r.right - r.left;
}

float height(const Rectangle& r)
{
    return r.bottom - r.top;
}

// Only the right and bottom edges move, so the box keeps its origin. A box 100 wide and 40 high at
// 10, 10 keeps its right edge at 110 and gets its bottom edge at 74 instead of 50.
void enlargeToPanel(Rectangle& r)
{
    r.right = std::max(r.right, r.left + minimumPanelSide);
    r.bottom = std::max(r.bottom, r.top + minimumPanelSide);
}

void drawOneLineCaption(RenderContext* context, const String& caption, Font* font, float maxWidth, float x, float y,
    Color color)
{
    context->drawText(caption, font, int(maxWidth), x, y, 0, color, TextAlignement::Left, TextClipMode::Ellipsis,
        TextWrap::OneLine);
}

// One shadow piece; pieces that a small box leaves without room are skipped.
void drawShadowPiece(RenderContext* context, DefaultImage id, float x, float y, float w, float h, Color tint,
    SimpleRenderTransform transform)
{
    Canvas* image = GetDefaultImage(id);
    if (!image || w <= 0 || h <= 0)
        return;
    context->drawCanvas(image, x, y, 0, w, h, tint, nothingAdded, transform, 0, 0, 0, false);
}

// A missing image counts as 0 wide, so its shadow piece is skipped and a floating panel's body
// uses the room the shadow would have taken.
float imageWidth(DefaultImage id)
{
    Canvas* image = GetDefaultImage(id);
    return image ? float(image->width()) : 0;
}

float imageHeight(DefaultImage id)
{
    Canvas* image = GetDefaultImage(id);
    return image ? float(image->height()) : 0;
}

} // namespace

void BoxView::drawContent(RenderContext* context, Rectangle r)
{
    // Held until drawing ends, so a setter on another thread cannot change style, font or colours
    // halfway through. The helpers call color(), which takes the lock again; that works because it
    // is re-entrant.
    ReadLockHold hold(m_boxLock);
    Rectangle inner { r.left + insets[0], r.top + insets[1], r.right - insets[2], r.bottom - insets[3] };
    // Insets can use up the whole box: 60 on the left and 50 on the right of a box 100 wide put
    // the left edge at 60 and the right edge at 50, and nothing is drawn.
    if (inner.right <= inner.left || inner.bottom <= inner.top)
        return;
    // Ordinary alpha blending, which the translucent strips, shadows and sheens below depend on.
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    String shownCaption = m_captions.shown();
    switch (style) {
    case BoxStyleFilled:
    case BoxStyleOutlined:
    case BoxStyleGradient:
        drawPlainBox(context, inner);
        break;
    case BoxStyleDialogPanel:
    case BoxStyleOutlinedWithCaption:
    case BoxStyleCaptionOnly:
        drawTitledBox(context, inner, shownCaption);
        break;
    case BoxStyleFloatingPanel:
    case BoxStyleFloatingPanelLightTitle:
    case BoxStyleFloatingPanelFullScreen:
        drawFloatingPanel(context, inner, shownCaption);
        break;
    case BoxStyleBubble:
    case BoxStyleFittedBubble:
        // The bubble also gets the whole rectangle, because the plain bubble places its text from
        // that and not from the inner one.
        drawBubble(context, r, inner, shownCaption);
        break;
    case BoxStyleBarLineBottom:
    case BoxStyleBarLineTop:
    case BoxStyleBarLineBottomClear:
    case BoxStyleBarLineTopClear:
        drawBar(context, inner);
        break;
    }
}

void BoxView::drawPlainBox(RenderContext* context, Rectangle inner) const
{
    const BoxCornerStyle* c = cornerStyles;
    switch (style) {
    case BoxStyleFilled:
        context->drawRoundBox(inner, color(0), c[0], c[1], c[2], c[3]);
        break;
    case BoxStyleOutlined:
        // The outline includes its far edges.
        context->strokeRoundBox({ inner.left, inner.top, inner.right - 1, inner.bottom - 1 }, color(0), c[0], c[1],
            c[2], c[3]);
        break;
    // Stands for the gradient style. A further style sent here by drawContent without a case of
    // its own would be drawn as a gradient too.
    default:
        context->drawGradientRoundBox(inner, color(0), color(1), color(2), color(3), c[0], c[1], c[2], c[3]);
        break;
    }
}

void BoxView::drawTitledBox(RenderContext* context, Rectangle inner, const String& caption) const
{
    // Done before any coordinate is taken, so strip, body and caption all follow the enlarged box.
    enlargeToPanel(inner);
    float x0 = inner.left;
    float y0 = inner.top;
    // The caption-only style matches neither branch and goes straight to the text.
    if (style == BoxStyleDialogPanel) {
        float stripBottom = y0 + titleHeight;
        context->drawRoundBox({ x0, y0, inner.right, stripBottom }, withAlpha(UIDarkColor, 0.6f), CornerMiddle,
            CornerMiddle, CornerSquare, CornerSquare);
        context->drawRoundBox({ x0, stripBottom, inner.right, inner.bottom }, UIDarkColor, CornerSquare, CornerSquare,
            CornerMiddle, CornerMiddle);
        context->drawGradientLine(x0, stripBottom, inner.right, stripBottom, UIDarkColor, UIMiddleColor);
    } else if (style == BoxStyleOutlinedWithCaption) {
        context->strokeRoundBox(inner, color(0), CornerMiddle, CornerMiddle, CornerMiddle, CornerMiddle);
    }
    if (!font || caption.isEmpty())
        return;
    // Only the reference tints the caption: colour 0 of its own belongs to the box.
    Color captionColor = colorRefs[0] ? *colorRefs[0] : UILightColor;
    // The width leaves 10 pixels free at each end besides the margin for buttons: a box 200 wide
    // with a margin of 30 leaves 200 - 50 = 150. The text is placed by its top, so a font 16 high
    // starts 21 - 16 = 5 pixels below the top of the box.
    drawOneLineCaption(context, caption, font, width(inner) - float(captionRightMargin + 20), x0 + 10,
        y0 + captionBaseline - float(font->height()), captionColor);
}

// The soft frame around floating panels, laid out on the box as given, before the panel is
// enlarged; on a box too small for a piece that piece is left out.
void BoxView::drawPanelShadow(RenderContext* context, Rectangle inner) const
{
    // The shadow has full strength when the palette's dark and middle colours are the same, and
    // half strength otherwise.
    Color tint = withAlpha(Color::white, UIDarkAndMiddleSameColors() ? 1.0f : 0.5f);
    float xr = inner.right - 1;
    float xl = inner.left + 1;
    float h = height(inner);
    float topHeight = imageHeight(ShadowTopRightImage);
    float bottomHeight = imageHeight(ShadowBottomImage);
    float cornerWidth = imageWidth(ShadowBottomRightImage);
    // The side piece fills what lies between the top and bottom corners. With a box 200 high, a
    // top image of 20 and a bottom image of 30, it is 200 - 65 = 135 high and runs from 20 to 155,
    // which is just where cornerTop puts the bottom corner. On a low box the height turns negative
    // and the piece is skipped.
    float sideHeight = h - (bottomHeight + topHeight + 15);
    float cornerTop = h - (bottomHeight + 15);

    drawShadowPiece(context, ShadowTopRightImage, xr - imageWidth(ShadowTopRightImage), 0,
        imageWidth(ShadowTopRightImage), topHeight, tint, TransformNone);
    drawShadowPiece(context, ShadowSideRightImage, xr - imageWidth(ShadowSideRightImage), topHeight,
        imageWidth(ShadowSideRightImage), sideHeight, tint, TransformNone);
    drawShadowPiece(context, ShadowBottomRightImage, xr - cornerWidth, cornerTop, cornerWidth,
        imageHeight(ShadowBottomRightImage), tint, TransformNone);
    drawShadowPiece(context, ShadowBottomImage, cornerWidth + 1, h - bottomHeight, (xr - xl) - 2 * cornerWidth,
        bottomHeight, tint, TransformNone);
    // The left side uses the images of the right side mirrored, so one set of corner and side
    // images serves both.
    drawShadowPiece(context, ShadowBottomRightImage, xl, cornerTop, cornerWidth, imageHeight(ShadowBottomRightImage),
        tint, TransformFlipX);
    drawShadowPiece(context, ShadowSideRightImage, xl, topHeight, imageWidth(ShadowSideRightImage), sideHeight, tint,
        TransformFlipX);
    drawShadowPiece(context, ShadowTopRightImage, xl, 0, imageWidth(ShadowTopRightImage), topHeight, tint,
        TransformFlipX);
}

void BoxView::drawFloatingPanel(RenderContext* context, Rectangle inner, const String& caption) const
{
    // Has to come first, since the panel is painted over the shadow.
    drawPanelShadow(context, inner);
    enlargeToPanel(inner);

    bool fullScreen = style == BoxStyleFloatingPanelFullScreen;
    bool sameColors = UIDarkAndMiddleSameColors();
    bool inverted = UIGetInverse();
    float sideWidth = imageWidth(ShadowSideRightImage);
    float x0 = inner.left;
    float y0 = inner.top;
    // The visible panel is narrower than the box: the shadow images keep a strip at the left, the
    // right and the bottom, while the title bar starts at the very top.
    float px0 = x0 + sideWidth;
    float px1 = inner.right - sideWidth;
    float py1 = inner.bottom - imageHeight(ShadowBottomImage);
    Rectangle titleBar { px0, y0, px1, y0 + titleHeight };
    // Full screen wins over darkBody, which then has no say in the fill colour.
    Color body = fullScreen ? UIFullScreenBackColor : (darkBody ? UIDarkColor : UIMiddleColor);

    // The light-title style leaves this bar out because its own bar is drawn later at alpha 0.9,
    // and a body colour underneath would show through.
    if (style != BoxStyleFloatingPanelLightTitle)
        context->drawRoundBox(titleBar, body, CornerMiddle, CornerMiddle, CornerSquare, CornerSquare);
    // The body runs from its own alpha at the top to 0.7 at the bottom for full screen, or 0.94
    // for the others, unless opaqueBody keeps both ends alike.
    Color bodyBottom = opaqueBody ? body : withAlpha(body, fullScreen ? 0.7f : 0.94f);
    context->drawGradientRoundBox({ px0, y0 + titleHeight, px1, py1 }, body, body, bodyBottom, bodyBottom,
        CornerSquare, CornerSquare, CornerMiddle, CornerMiddle);

    bool withCaption = font && !caption.isEmpty();
    float captionX = x0 + sideWidth + 10;
    // The font may be null, so its height is asked for only when there is a caption to draw; the 0
    // is never used for drawing.
    float captionY = withCaption ? y0 + captionBaseline - float(font->height()) : 0;
    // The title keeps the same 10 pixel gap at both ends. With x0 at 0, px1 at 292, a side image 8
    // wide and a margin of 40, the width is 292 - 76 = 216. The text then runs from 18 to 234 and
    // leaves 58 pixels before px1: the margin of 40 plus 18.
    float captionWidth = (px1 - x0) - float(captionRightMargin + 2 * (sideWidth + 10));

    if (style == BoxStyleFloatingPanelLightTitle) {
        context->drawRoundBox(titleBar, withAlpha(UILightColor, 0.9f), CornerMiddle, CornerMiddle, CornerSquare,
            CornerSquare);
        if (withCaption)
            drawOneLineCaption(context, caption, font, captionWidth, captionX, captionY, UIDarkColor);
    } else {
        if (withCaption) {
            // The drop shadow goes first, one pixel right and down, so that the caption lies on
            // top of it.
            if (style == BoxStyleFloatingPanel)
                drawOneLineCaption(context, caption, font, captionWidth, captionX + 1, captionY + 1,
                    withAlpha(Color::black, 0.5f));
            Color captionColor
                = fullScreen ? UIFullScreenVeryLightColor : (inverted ? UIDarkColor : UITextFieldTextColor);
            drawOneLineCaption(context, caption, font, captionWidth, captionX, captionY, captionColor);
        }
        // The highlight around the title needs differing dark and middle colours. When they are
        // the same, the outline around the whole panel further down sets it off instead.
        if (style == BoxStyleFloatingPanel && !sameColors)
            context->strokeRoundTopBoxWithDownGradient(titleBar,
                withAlpha(inverted ? UIDarkColor : UIVeryLightColor, 0.5f), CornerMiddle, CornerMiddle, CornerSquare,
                CornerSquare);
    }

    // One pixel wider than the body on both sides, so the line frames the panel instead of
    // covering its edge.
    Rectangle outline { px0 - 1, y0, px1 + 1, py1 };
    if (fullScreen)
        context->strokeRoundBox(outline, withAlpha(UIFullScreenLightColor, 0.5f), CornerMiddle, CornerMiddle,
            CornerMiddle, CornerMiddle);
    else if (sameColors || darkBody)
        context->strokeRoundBox(outline, withAlpha(UILightColor, 0.3f), CornerMiddle, CornerMiddle, CornerMiddle,
            CornerMiddle);
}

// The fitted bubble: the wrapped caption's rectangle with its margins, no larger than the
// box less 10 pixels, centred in it on whole pixels.
Rectangle BoxView::fittedBubble(Rectangle inner, const String& caption) const
{
    float w = width(inner);
    float h = height(inner);
    // The caller has checked that there is a font. For text measuring 0, 0 to 80, 30 in a box of
    // 200 by 100, the bubble becomes 90 + 5 = 95 wide and 35 + 5 = 40 high. Its left edge is then
    // round(52.5) = 53 and its top edge 30 from the box's corner.
    Rectangle text = font->stringRect(caption, int32_t(w), TextWrap::AtWidth, nullptr);
    float bubbleWidth = (text.right + 10) - (text.left - 5);
    float bubbleHeight = (text.bottom + 5) - (text.top - 5);
    if (bubbleWidth > w)
        bubbleWidth = w - 10;
    if (bubbleHeight > h)
        bubbleHeight = h - 10;
    float left = inner.left + std::round((w - bubbleWidth) * 0.5f);
    float top = inner.top + std::round((h - bubbleHeight) * 0.5f);
    return { left, top, left + bubbleWidth, top + bubbleHeight };
}

void BoxView::drawBubble(RenderContext* context, Rectangle drawing, Rectangle inner, const String& caption) const
{
    bool fitted = style == BoxStyleFittedBubble;
    bool inverted = UIGetInverse();
    // The fitted bubble's text was white at alpha 1.1, which the software path would wrap
    // to a faint alpha; opaque white is what the screen showed.
    Color ink = fitted ? (inverted ? Color::black : Color::white) : (inverted ? Color::white : Color::black);
    // Without a font there is nothing to measure, so the fitted bubble fills the whole inner
    // rectangle.
    if (fitted && font)
        inner = fittedBubble(inner, caption);
    float x0 = inner.left;
    float y0 = inner.top;
    float x1 = inner.right;
    float y1 = inner.bottom;

    // Five outlines of equal size build a soft shadow towards the lower right. The first runs from
    // x0 + 4 to x1 - 1 at alpha 0.1; each next one moves a pixel up and left and gets 0.1
    // stronger, until the last runs from x0 to x1 - 5 at 0.5, where the border is drawn at the
    // end.
    for (int ring = 0; ring < 5; ++ring) {
        float inset = float(4 - ring);
        float outset = float(1 + ring);
        context->strokeRoundBox({ x0 + inset, y0 + inset, x1 - outset, y1 - outset },
            withAlpha(UIShadowColor, 0.1f * float(ring + 1)), CornerLessHard, CornerLessHard, CornerLessHard,
            CornerLessHard);
    }
    Color fill = withAlpha(fitted ? UIMiddleColor : UIRelaxedSelectColor, 0.8f);
    // Lies one pixel inside the border drawn last, so the two do not overlap.
    context->drawRoundBox({ x0 + 1, y0 + 1, x1 - 6, y1 - 6 }, fill, CornerHard, CornerHard, CornerHard, CornerHard);
    if (font) {
        // Takes off the 5 pixels of shadow and 10 of margin. A fitted bubble 95 wide gives 80, the
        // width its text was measured at, so the lines break as they were measured.
        int textWidth = int((x1 - 5 - x0) - 10);
        if (fitted)
            context->drawText(caption, font, textWidth, x0 + 5, y0 + 3, 0, ink, TextAlignement::Left,
                TextClipMode::Ellipsis, TextWrap::AtWidth);
        else
            context->drawText(caption, font, textWidth, drawing.left + 5, drawing.top + 3, 0, withAlpha(ink, 1.0f),
                TextAlignement::Left, TextClipMode(0), TextWrap::AtWidth);
    }
    context->strokeRoundBox({ x0, y0, x1 - 5, y1 - 5 }, withAlpha(ink, 0.5f), CornerHard, CornerHard, CornerHard,
        CornerHard);
}

void BoxView::drawBar(RenderContext* context, Rectangle inner) const
{
    float w = width(inner);
    float h = height(inner);
    Rectangle bar { 0, 0, w, h };
    // The four bar styles are two choices combined: which edge carries the line, and whether the
    // bar is filled.
    bool lineAtBottom = style == BoxStyleBarLineBottom || style == BoxStyleBarLineBottomClear;
    bool filled = style == BoxStyleBarLineBottom || style == BoxStyleBarLineTop;
    bool sameColors = UIDarkAndMiddleSameColors();
    Rectangle bottomLine { 0, h - 1, w, h };
    Rectangle topLine { 0, 0, w, 1 };

    // With gradients switched off, both the fill and the sheen are left out and only the lines are
    // drawn.
    if (UIGetGradient()) {
        if (filled)
            context->fillBox(bar, UIMiddleColor);
        Color top = withAlpha(Color::white, 0);
        Color bottom = withAlpha(Color::white, 0.05f);
        if (!lineAtBottom) {
            // The sheen is strongest at the edge that carries the line. A top-line bar under 25
            // pixels high gets double strength when the palette colours differ: 0.1 at a height of
            // 24, 0.05 at 25.
            top = withAlpha(Color::white, h < 25 && !sameColors ? 0.1f : 0.05f);
            bottom = withAlpha(Color::white, 0);
        }
        context->drawGradientBox(bar, top, top, bottom, bottom);
    }

    // Differing dark and middle colours need just one line to set the bar off. When they are the
    // same, the code below adds side lines that fade away from that line.
    if (!sameColors) {
        Color line = withAlpha(UIGetInverse() ? UILightColor : UIDarkColor, 0.5f);
        context->fillBox(lineAtBottom ? bottomLine : topLine, line);
        return;
    }
    if (lineAtBottom) {
        Color from = withAlpha(UILightColor, 0);
        Color to = withAlpha(UILightColor, 0.05f);
        // The side lines end where the bottom line begins and reach its alpha there, so the three
        // join without a visible step.
        context->drawGradientLine(0, 1, 0, h - 1, from, to);
        context->drawGradientLine(w - 1, 1, w - 1, h - 1, from, to);
        context->fillBox(bottomLine, to);
    } else {
        Color from = withAlpha(UILightColor, 0.2f);
        Color to = withAlpha(UILightColor, 0);
        // Starts just below the top line, at the same alpha, and fades out towards the bottom.
        context->drawGradientLine(0, 1, 0, h, from, to);
        context->drawGradientLine(w - 1, 1, w - 1, h, from, to);
        context->fillBox(topLine, from);
    }
}

} // namespace orvel
