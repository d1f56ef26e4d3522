// How a text field draws itself on the render thread: the skin's background, the
// highlights of the selection and of the input method's composition, the caret and the
// text, through a cached image while the text overflows or is scrolled.

#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ShapeDrawing.h"
#include "ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

constexpr Color transparent { 0, 0, 0, 0 };

// Keeps the standard field's fill readable against the text colour.
Color standardFill()
{
    if (UIGetInverse())
        return UIDarkColor;
    Color fill = UILightColor;
    const Color& textColor = UITextFieldTextColor;
    if (std::fabs(fill.red - textColor.red) < 0.7f) {
        float shift = fill.red < textColor.red || fill.red == 1.0f ? -0.7f : 0.7f;
        fill.red = textColor.red + shift;
        fill.green = textColor.green + shift;
        fill.blue = textColor.blue + shift;
    }
    return fill;
}

Color withAlpha(Color color, float alpha)
{
    color.alpha = alpha;
    return color;
}

} // namespace

void TextField::drawBackground(RenderContext* rc, Rectangle r)
{
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    Color tint {};
    switch (skin) {
    case TextFieldSkinStandard:
        rc->fillBox(r, standardFill());
        rc->drawLine(0, 0, w, 0, Color { 0.3f, 0, 0, 0 });
        rc->drawLine(0, 1, 0, h, Color { 0.3f, 0, 0, 0 });
        return;
    case TextFieldSkinFullScreenOutline:
        rc->strokeBox(r, UIFullScreenLightColor);
        return;
    case TextFieldSkinMiddleUnderline:
        rc->fillBox(r, UIMiddleColor);
        tint = UIDarkAndMiddleSameColors() && !isReadOnly() ? UILightColor : withAlpha(UILightColor, 0.4f);
        break;
    case TextFieldSkinFullScreenUnderline:
        rc->fillBox(r, UIFullScreenBackColor);
        tint = UIFullScreenDarkColor;
        break;
    case TextFieldSkinUnderlineOnly:
        if (isReadOnly())
            return;
        tint = UILightColor;
        break;
    default:
        return;
    }
    float underline = h;
    if (font) {
        int mid = int(h * 0.5f - float(font->height()) * 0.5f);
        underline = float(int(insets[1]) + mid + font->height());
    }
    drawShape(rc, VerticalLinesShape, 0, underline, int(w), 1, tint);
}

void TextField::drawContent(RenderContext* rc, Rectangle r)
{
    drawBackground(rc, r);
    ReadLockHold hold(controlLock());
    if (!font)
        return;
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    if (focused)
        drawHighlights(rc, w, h);
    drawTextLine(rc, w, h);
}

void TextField::drawHighlights(RenderContext* rc, float w, float h)
{
    int fontHeight = font->height();
    int mid = int(h * 0.5f - float(fontHeight) * 0.5f);
    float top = float(int(insets[1]) - 2 + mid);
    float bottom = float(int(insets[1]) + mid + fontHeight);
    float areaLeft = insets[0];
    float areaRight = w - insets[2];
    auto band = [&](int from, int to) {
        return Rectangle { std::max(float(charToPix(from, nullptr)), areaLeft), top,
            std::min(float(charToPix(to, nullptr)), areaRight), bottom };
    };
    const Color& select = UISelectColor;

    if (caretVisible && markedStart < 0 && selEnd <= selStart && !isReadOnly()) {
        float x = float(charToPix(selStart, nullptr));
        rc->drawLine(x, top, x, bottom, UITextFieldTextColor);
    }
    if (markedStart >= 0 && markedStart < markedEnd)
        rc->fillBox(band(markedStart, markedEnd), Color { 0.4f, select.green, select.blue, select.red });
    if (markedSelStart >= 0 && markedSelStart < markedSelEnd)
        rc->fillBox(band(markedSelStart, markedSelEnd), Color { 0.4f, select.red, select.blue, select.green });
    if (selStart < selEnd) {
        Color upper = withAlpha(select, 0.8f);
        Color lower = withAlpha(select, 0.4f);
        rc->drawGradientRoundBox(band(selStart, selEnd), upper, upper, lower, lower, CornerHard, CornerHard,
            CornerHard, CornerHard);
    }
}

void TextField::drawTextLine(RenderContext* rc, float w, float h)
{
    String t = text();
    if (t.isEmpty())
        return;
    rc->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    int fontHeight = font->height();
    int width = font->stringWidth(t);
    int avail = std::max(int(w - (insets[0] + insets[2])), 0);
    float y = float(int(h * 0.5f - float(fontHeight) * 0.5f)) + insets[1];
    int offset = scrollOffset;
    if (width < avail && offset == 0) {
        rc->drawText(t, font, avail, insets[0], y, 0, UITextFieldTextColor, TextAlignement(0), TextClipMode(0),
            TextWrap(0));
        dropTextCache();
        return;
    }
    if (avail == 0)
        return;
    if (!textCache) {
        textCache = new Canvas;
        textCache->retain();
        textCacheDirty = true;
    }
    if (textCacheDirty) {
        textCache->setSize(avail, fontHeight);
        textCache->clear(transparent);
        font->drawString(textCache, -offset, 0, t, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
        textCacheDirty = false;
    }
    rc->drawCanvas(textCache, insets[0], y, 0, float(textCache->width()), float(textCache->height()),
        UITextFieldTextColor, transparent, TransformNone, 0, 0, 0, false);
}

void TextField::dropTextCache()
{
    if (textCache) {
        textCache->release();
        textCache = nullptr;
    }
}

} // namespace orvel
