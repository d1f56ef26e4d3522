// The look of a button and its hit shape, all from the built-in images and the palette, so
// that the whole toolkit follows a change of the look.

#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/Button.h"
#include "ui/ColorWithAlpha.h"
#include "ui/FocusRing.h"

#include <algorithm>
#include <array>

namespace orvel {

namespace {

constexpr Color noAdd { 0, 0, 0, 0 };
// Colours list alpha first, so this is a light grey at 20 % opacity.
constexpr Color glossTop { 0.2f, 0.7f, 0.7f, 0.7f };
// Boxes of every skin but the bare one are never smaller than this.
constexpr float minimumBoxSize = 20;
// Push buttons, check boxes and radios cut their captions this much short of their width.
constexpr float captionInset = 10;
// Below this height a push button's bottom-left corner is the middle one, not the soft one.
constexpr float softCornerHeight = 26;

using Corners = FocusRingCorners;

// Cuts toward zero instead of rounding, so 7.5 gives 7 and -2.5 gives -2. The drawing below uses
// it to put centred text and images on whole pixels.
float wholePart(float value)
{
    return float(int(value));
}

float widthOf(const Rectangle& r)
{
    return r.right - r.left;
}

float heightOf(const Rectangle& r)
{
    return r.bottom - r.top;
}

// Nothing is clamped here: a box narrower than twice the inset would come out reversed. The
// callers inset by 1 or 2, and only boxes already grown to minimumBoxSize, so at least 16 pixels
// remain.
Rectangle inset(const Rectangle& r, float by)
{
    return { r.left + by, r.top + by, r.right - by, r.bottom - by };
}

// The top 40 % of a box inset by one: the gloss of the hard-cornered looks.
Rectangle glossArea(const Rectangle& r)
{
    // A box from 0 to 32 in height is inset to 1 to 31, and 40 % of those 30 pixels puts the gloss
    // between 1 and 13.
    Rectangle area = inset(r, 1);
    area.bottom = area.top + 0.4f * (area.bottom - area.top);
    return area;
}

// The given alpha replaces the colour's own. The channels are not clamped, so a factor above 1 can
// take a bright one past 1.
Color scaledRGB(const Color& color, float factor, float alpha)
{
    return { alpha, color.red * factor, color.green * factor, color.blue * factor };
}

// Corners run clockwise from the top left: top left, top right, bottom right, bottom left. Every
// corner list in this code relies on that order.
void roundBox(RenderContext* context, Rectangle box, Color color, const Corners& c)
{
    context->drawRoundBox(box, color, c[0], c[1], c[2], c[3]);
}

void strokeRoundBox(RenderContext* context, Rectangle box, Color color, const Corners& c)
{
    context->strokeRoundBox(box, color, c[0], c[1], c[2], c[3]);
}

void verticalGradient(RenderContext* context, Rectangle box, Color top, Color bottom, const Corners& c)
{
    context->drawGradientRoundBox(box, top, top, bottom, bottom, c[0], c[1], c[2], c[3]);
}

constexpr Corners hardCorners { CornerHard, CornerHard, CornerHard, CornerHard };

// Push-button corners: the skin picks the rounded ones, the height the bottom-left one, and
// style 1 makes every rounded corner hard.
Corners pushButtonCorners(int skin, float height, ButtonStyle style)
{
    // The height is that of the box after it has grown to its minimum size; exactly 26 already
    // counts as soft.
    BoxCornerStyle bottomLeft = height >= softCornerHeight ? CornerSoft : CornerMiddle;
    Corners corners;
    // The end skins square off the two corners on the side away from their rounded end. Any skin
    // without a case of its own gets four rounded corners.
    switch (skin) {
    case ButtonSkinRightEnd:
        corners = { CornerSquare, CornerMiddle, CornerMiddle, CornerSquare };
        break;
    case ButtonSkinLeftEnd:
        corners = { CornerMiddle, CornerSquare, CornerSquare, bottomLeft };
        break;
    case ButtonSkinSquare:
        corners = { CornerSquare, CornerSquare, CornerSquare, CornerSquare };
        break;
    default:
        corners = { CornerMiddle, CornerMiddle, CornerMiddle, bottomLeft };
        break;
    }
    // Square corners are left alone, so that an end or square skin keeps its straight sides in the
    // hard style too.
    if (style == ButtonStylePushHard) {
        for (BoxCornerStyle& corner : corners) {
            if (corner != CornerSquare)
                corner = CornerHard;
        }
    }
    return corners;
}

} // namespace

int Button::captionTextWidth() const
{
    ReadLockHold hold(controlLock());
    String shown = caption();
    return font && !shown.isEmpty() ? font->stringWidth(shown) : 0;
}

// Repeats the width limits that the drawing methods hand to drawText(), so a change to one has to
// be made in the other. A push button 12 wide gives 20 - 10 = 10, or 12 - 10 = 2 with the bare
// skin. The result goes negative for a very narrow button: a pill 20 wide gives -10.
int Button::captionTextRoom() const
{
    ReadLockHold hold(controlLock());
    float width = widthOf(frame());
    switch (style) {
    case ButtonStylePill:
    case ButtonStylePillContinued:
        return int(width) - pillCaptionMargin;
    case ButtonStylePush:
    case ButtonStylePushHard:
        return int((skin == ButtonSkinNoBox ? width : std::max(width, minimumBoxSize)) - captionInset);
    default:
        return int(width - captionInset);
    }
}

void Button::drawContent(RenderContext* context, Rectangle r)
{
    // Held until the drawing is done. The three draw methods read the style, font, images and
    // state without locking, and depend on this hold.
    ReadLockHold hold(controlLock());
    String shown = caption();
    // The draw methods set no blend of their own, and their translucent fills, shadows and
    // gradients need this one.
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    switch (style) {
    case ButtonStylePush:
    case ButtonStylePushHard:
        drawPushButton(context, r, shown);
        break;
    case ButtonStyleCheckBox:
    case ButtonStyleRadio:
        drawCheckBoxOrRadio(context, r, shown);
        break;
    case ButtonStylePill:
    case ButtonStylePillContinued:
        drawPill(context, r, shown);
        break;
    default:
        break;
    }
}

void Button::drawPill(RenderContext* context, Rectangle r, const String& shown)
{
    bool inverted = UIGetInverse();
    bool pressed = pressedLook();
    bool bothEnds = style == ButtonStylePill;
    float width = widthOf(r);
    float height = heightOf(r);

    Color face;
    Color textColor;
    if (pressed) {
        face = inverted ? UIDarkColor : UIVeryLightColor;
        textColor = inverted ? UIDarkColor : UITextFieldTextColor;
    } else {
        // The relaxed colour wins over the inverse look and keeps its own alpha; the other two are
        // drawn at 80 %.
        face = relaxedLook ? UIRelaxedSelectColor : withAlpha(inverted ? UIDarkColor : UIVeryLightColor, 0.8f);
        textColor = face;
    }

    // The shadow image gives the size for all three layers of an end, so that they lie exactly on
    // each other.
    Canvas* end = GetDefaultImage(RightTabShadowImage);
    float endWidth = float(end->width());
    float endHeight = float(end->height());
    constexpr float imageTop = -7;
    // Paints one end from back to front: the shadow while pressed, then the inside, then the
    // outline in the face colour. In another order the inside would cover the outline.
    auto drawEnd = [&](float x, SimpleRenderTransform transform) {
        if (pressed) {
            const Color shadowTints[4] { { 0.6f, 1, 0, 0 }, { 0, 1, 1, 1 }, { 1, 1, 1, 1 }, { 1, 1, 1, 1 } };
            const Color adds[4] { noAdd, noAdd, noAdd, noAdd };
            context->drawCanvas(end, x, imageTop, 0, endWidth, endHeight, shadowTints, adds, transform, 0, 0, 0, false);
        }
        context->drawCanvas(GetDefaultImage(RightTabInsideImage), x, imageTop, 0, endWidth, endHeight, UIMiddleColor,
            noAdd, transform, 0, 0, 0, false);
        context->drawCanvas(GetDefaultImage(RightTabOutlineImage), x, imageTop, 0, endWidth, endHeight, face, noAdd,
            transform, 0, 0, 0, false);
    };
    // The left end is the right one mirrored. A continued segment has none, because the segment
    // before it supplies the edge.
    if (bothEnds)
        drawEnd(r.left, TransformFlipX);
    drawEnd(width - endWidth, TransformNone);

    // The middle fills what the ends leave. With a width of 100 and an end 12 wide it runs from 12
    // to 88 for a full pill, and the highlight and the line from 0 to 88 for a continued segment.
    float middleLeft = bothEnds ? endWidth : 0;
    if (pressed) {
        Canvas* highlight = GetDefaultImage(ShadowHLineTopImage);
        float highlightWidth = bothEnds ? width - 2 * endWidth : width - endWidth;
        context->drawCanvas(highlight, middleLeft, imageTop, 0, highlightWidth, float(highlight->height()),
            { 0.6f, 1, 1, 1 }, noAdd, TransformNone, 0, 0, 0, false);
    }
    context->drawLine(middleLeft, 2, width - endWidth, 2, face);
    // A continued segment starts one pixel in, so that its neighbour's edge shows.
    context->fillBox({ bothEnds ? endWidth : 1, 3, width - endWidth, height }, UIMiddleColor);

    if (!font || shown.isEmpty())
        return;
    // x is the centre of the text, as the alignment is centred, while y is its top. A height of 25
    // with a font 14 high gives 12.5 - 7 = 5.5, cut to 5, and the text is drawn at 7.
    float x = r.left + wholePart(width / 2);
    float y = r.top + wholePart(height / 2 - float(font->height()) / 2);
    int widthLimit = int(width) - pillCaptionMargin;
    // The shadow lies one pixel right of and below the text, and is drawn first so that the text
    // covers it. Only a pill that is up in the inverse look goes without.
    if (!(inverted && !pressed)) {
        context->drawText(shown, font, widthLimit, x + 1, y + 3, 0, { 0.5f, 0, 0, 0 }, TextAlignement::Centered,
            TextClipMode::Ellipsis, TextWrap::OneLine);
    }
    context->drawText(shown, font, widthLimit, x, y + 2, 0, textColor, TextAlignement::Centered,
        TextClipMode::Ellipsis, TextWrap::OneLine);
}

// Paints from back to front: the box or swatch with its gradients, the image, the border, the
// focus ring and last the caption. Each step may cover the ones before it, so the order matters.
void Button::drawPushButton(RenderContext* context, Rectangle r, const String& shown)
{
    bool inverted = UIGetInverse();
    bool gradients = UIGetGradient();
    bool pressed = pressedLook();
    bool hard = style == ButtonStylePushHard;

    bool fullScreen = skin == ButtonSkinFullScreen;
    Color fill = fullScreen ? UIFullScreenBackColor : UIDarkColor;
    Color textColor = fullScreen ? UIFullScreenLightColor : UILightColor;
    // Taken before the disabled, default and pressed looks change textColor, so that the border
    // keeps its colour in all of them.
    Color borderRGB = textColor;
    float borderAlpha = textColor.alpha;
    if (darkLook) {
        fill = { 0.8f, 0, 0, 0 };
        borderAlpha = 0.7f;
    }
    // Comes after the dark look, so a disabled dark button is filled at 50 % and not 80 %.
    if (!enabled) {
        fill.alpha = 0.5f;
        textColor.alpha = 0.5f;
        borderAlpha = 0.8f;
    }

    // The box grows to the right and down only. A bare button keeps its size; any other of 12 by
    // 12 is drawn as 20 by 20.
    Rectangle box = r;
    if (skin != ButtonSkinNoBox) {
        box.right = std::max(box.right, box.left + minimumBoxSize);
        box.bottom = std::max(box.bottom, box.top + minimumBoxSize);
    }
    float height = heightOf(box);
    Corners corners = pushButtonCorners(skin, height, style);

    // A swatch shows its plain colour, without the fill, the pressed gradient or the disabled
    // look. Its ring tests m_down and not pressedLook(), so a click flash does not mark it.
    if (skin == ButtonSkinSwatch) {
        Color swatch = swatchColorRef ? *swatchColorRef : swatchColor;
        if (hard) {
            if (!swatchRing) {
                roundBox(context, box, swatch, hardCorners);
            } else {
                if (m_down)
                    roundBox(context, box, { 1, 1, 1, 1 }, hardCorners);
                // The inset leaves a frame two pixels wide around the colour: white while down,
                // and while up unpainted apart from the outline stroked below.
                roundBox(context, inset(box, 2), swatch, hardCorners);
                if (gradients) {
                    verticalGradient(context, glossArea(box), { 0.5f, 1, 1, 1 }, { 0, 1, 1, 1 },
                        { CornerHard, CornerHard, CornerSquare, CornerSquare });
                }
                if (!m_down)
                    strokeRoundBox(context, box, inverted ? UILightColor : UIDarkTextOnMiddle, hardCorners);
            }
        } else if (swatchRing && m_down) {
            roundBox(context, box, UIVeryLightColor, corners);
            roundBox(context, inset(box, 2), swatch, corners);
            strokeRoundBox(context, box, UIDarkColor, corners);
        } else {
            roundBox(context, box, swatch, corners);
        }
    } else if (skin != ButtonSkinNoBox) {
        if (hard) {
            // One pixel is left free on each side for the border, which is stroked on the full box
            // later.
            roundBox(context, inset(box, 1), fill, hardCorners);
            // The normal look lightens the top and fades out downwards; the inverse look starts
            // clear and lightens toward the bottom. The clear end is the fill colour at alpha 0,
            // so that the fade does not shift the hue.
            if (gradients && !inverted) {
                verticalGradient(context, glossArea(box), glossTop, withAlpha(fill, 0),
                    { CornerHard, CornerHard, CornerSquare, CornerSquare });
            } else if (gradients) {
                verticalGradient(context, inset(box, 1), withAlpha(fill, 0), withAlpha(UILightColor, 0.5f),
                    { CornerSquare, CornerSquare, CornerHard, CornerHard });
            }
        } else {
            roundBox(context, box, fill, corners);
            // A default button that cannot be pressed looks like any other that cannot.
            if (defaultLook && enabled) {
                textColor = UITextFieldTextColor;
                roundBox(context, box, withAlpha(UISelectColor, 0.4f), corners);
            }
            if (gradients && !inverted) {
                verticalGradient(context, box, glossTop, withAlpha(fill, 0),
                    { corners[0], corners[1], CornerSquare, CornerSquare });
            } else if (gradients) {
                verticalGradient(context, box, withAlpha(fill, 0), withAlpha(UILightColor, 0.5f),
                    { CornerSquare, CornerSquare, corners[2], corners[3] });
            }
        }
        // A distinct down image is the pressed look; the gradient is for buttons without one.
        bool hasOwnDownImage = m_downImage && m_downImage != m_upImage;
        // The same canvas set for both states does not count as a down image of its own, so such a
        // button still gets the gradient. Both gradient colours are translucent and let the fill
        // below show through.
        if (pressed && !hasOwnDownImage) {
            Color base = fullScreen ? UIFullScreenBackColor : UIDarkColor;
            textColor = UITextFieldTextColor;
            Color top = scaledRGB(base, 1.2f, 0.5f);
            Color bottom = withAlpha(UISelectColor, 0.8f);
            if (hard)
                verticalGradient(context, inset(box, 1), top, bottom, hardCorners);
            else
                verticalGradient(context, box, top, bottom, corners);
        }
    }

    // There is no fallback between the two images. A button that shows the same picture in both
    // states needs it set as both.
    if (Canvas* image = pressed ? m_downImage : m_upImage) {
        // Works on a copy, so the pressed alpha never reaches the palette. A pressed alpha of 0
        // hides the image, and -1 keeps the tint's own.
        Color tint = imageColorRef ? *imageColorRef : imageColor;
        if (pressed && pressedImageAlpha >= 0)
            tint.alpha = pressedImageAlpha;
        Color add = imageAddColorRef ? *imageAddColorRef : imageAddColor;
        float imageWidth = float(image->width());
        float imageHeight = float(image->height());
        // The offsets are added after the cut and are whole numbers, so the image stays on whole
        // pixels. A box 100 wide and an image 33 wide give 50 - 16.5 = 33.5, so 33 plus the
        // offset.
        float x = wholePart(widthOf(box) / 2 - imageWidth / 2) + float(imageOffsetX);
        float y = wholePart(height / 2 - imageHeight / 2) + float(imageOffsetY);
        context->drawCanvas(image, x, y, 0, imageWidth, imageHeight, tint, add, imageTransform, 0, 0, 0, false);
    }

    // With gradients on, the border is at 80 % whatever borderAlpha was worked out above. Swatches
    // draw their own outline.
    if (skin != ButtonSkinNoBox && skin != ButtonSkinSwatch)
        strokeRoundBox(context, box, withAlpha(borderRGB, gradients ? 0.8f : borderAlpha), corners);
    if (focusLook)
        drawFocusRing(context, box, corners);

    if (!font || shown.isEmpty())
        return;
    float x = box.left + wholePart(widthOf(box) / 2);
    float y = box.top + wholePart(height / 2 - float(font->height()) / 2);
    context->drawText(shown, font, int(widthOf(box) - captionInset), x, y, 0, textColor, TextAlignement::Centered,
        TextClipMode::Ellipsis, TextWrap::OneLine);
}

void Button::drawCheckBoxOrRadio(RenderContext* context, Rectangle r, const String& shown)
{
    // The text-colour skin counts for check boxes only; a radio button with it stays in the light
    // colour.
    Color color = UILightColor;
    if (skin == ButtonSkinFullScreen)
        color = UIFullScreenLightColor;
    else if (style == ButtonStyleCheckBox && skin == ButtonSkinTextColorCheckBox)
        color = UITextFieldTextColor;
    // A disabled button gets fixed alphas, not a share of the colour's own, with the caption
    // fainter than the image.
    float imageAlpha = enabled ? color.alpha : 0.8f;
    float textAlpha = enabled ? color.alpha : 0.5f;

    // Only the state shows here, not the click flash.
    DefaultImage id = style == ButtonStyleCheckBox ? (m_down ? CheckBoxOnImage : CheckBoxImage)
                                                   : (m_down ? RadioOnImage : RadioImage);
    Canvas* image = GetDefaultImage(id);
    float imageWidth = float(image->width());
    float imageHeight = float(image->height());
    float height = heightOf(r);
    context->drawCanvas(image, 0, wholePart(height / 2 - imageHeight / 2), 0, imageWidth, imageHeight,
        withAlpha(color, imageAlpha), noAdd, TransformNone, 0, 0, 0, false);

    if (focusLook)
        drawFocusRing(context, r, { CornerHard, CornerHard, CornerHard, CornerHard });
    if (!font || shown.isEmpty())
        return;
    float y = r.top + wholePart(height / 2 - float(font->height()) / 2);
    context->drawText(shown, font, int(widthOf(r) - captionInset), r.left + imageWidth + 5, y, 0, withAlpha(color, textAlpha),
        TextAlignement::Left, TextClipMode::Ellipsis, TextWrap::OneLine);
}

// The point counts from the button's top-left corner. The left and top edges belong to the button,
// the right and bottom ones do not: at a width of 100, x = 99.9 hits and x = 100 misses.
bool Button::insideButton(float x, float y) const
{
    if (x < 0 || y < 0)
        return false;
    switch (style) {
    case ButtonStylePush:
    case ButtonStylePushHard:
    case ButtonStylePill:
    case ButtonStylePillContinued: {
        // The whole rectangle is clickable, including the areas outside the rounded corners.
        Rectangle f = frame();
        return x < widthOf(f) && y < heightOf(f);
    }
    case ButtonStyleCheckBox:
    case ButtonStyleRadio: {
        // The image of the off state is measured in both states, so the hit shape does not change
        // when the button is switched.
        Canvas* image = GetDefaultImage(style == ButtonStyleCheckBox ? CheckBoxImage : RadioImage);
        float imageWidth = float(image->width());
        float imageHeight = float(image->height());
        Font* captionFont = nullptr;
        String shown;
        {
            // Font and caption are copied under one hold, so that they belong together; the text
            // is measured after the lock is free.
            ReadLockHold hold(controlLock());
            captionFont = font;
            shown = caption();
        }
        float hitWidth = imageWidth;
        // An image 16 wide with a caption 40 wide can be clicked up to 61: the 5 is the gap the
        // drawing leaves between them. Without a caption only the image's width counts.
        if (captionFont && !shown.isEmpty())
            hitWidth = wholePart(float(captionFont->stringWidth(shown)) + imageWidth + 5);
        return x < hitWidth && y < imageHeight + 1;
    }
    default:
        return false;
    }
}

} // namespace orvel
