/*
 * Shows a text, on one line or wrapped, and can size its frame to it. The texts are kept by
 * language in m_captions, and m_captionLock covers them together with the font, colour and layout
 * fields. Setters and copying write under that lock, while measuring and drawing read under it.
 * The factory makes empty captions by type, which deserializeView() can then fill.
 */
#include "ui/Caption.h"

#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/BuiltInFontIndex.h"
#include "ui/ColorWithAlpha.h"

#include <algorithm>

namespace orvel {

namespace {

class CaptionFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new Caption; }
};

CaptionFactory captionFactory { "caption", Caption::classTypeAsID() };

// Any value but 1 and 2 falls back to the left, just as in anchorX(), so that the anchor and the
// alignment agree.
TextAlignement drawnAlignment(int alignment)
{
    return alignment == 1 || alignment == 2 ? TextAlignement(alignment) : TextAlignement::Left;
}

} // namespace

Caption::Caption() = default;

Caption::~Caption() = default;

String Caption::classTypeAsString()
{
    return "caption";
}

String Caption::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID Caption::typeAsID() const
{
    return classTypeAsID();
}

bool Caption::transparentForDrop()
{
    return true;
}

// Redraws only when the store reports a change, and only after the write lock is free, since
// drawing takes the same lock for reading.
void Caption::setCaption(const String& text, orvel_Language language)
{
    bool stored = false;
    {
        WriteLockHold hold(m_captionLock);
        stored = m_captions.set(text, language);
    }
    if (stored)
        refresh(false);
}

String Caption::caption() const
{
    ReadLockHold hold(m_captionLock);
    return m_captions.shown();
}

bool Caption::captionLocalized() const
{
    ReadLockHold hold(m_captionLock);
    return m_captions.localized();
}

// Moves the right edge only. The font and text are copied first, so that setFrame() runs without
// the lock; without a font the frame stays as it is.
void Caption::resizeToTextWidth()
{
    Font* shownFont = nullptr;
    String text;
    {
        ReadLockHold hold(m_captionLock);
        shownFont = font;
        text = m_captions.shown();
    }
    if (!shownFont)
        return;
    Rectangle r = frame();
    setFrame({ r.left, r.top, r.left + float(shownFont->stringWidth(text)), r.bottom });
}

void Caption::resizeToWrappedText()
{
    Font* shownFont = nullptr;
    String text;
    Rectangle r = frame();
    {
        // A write hold, because the wrap mode is changed along with the reading. Without a font
        // the mode stays as it was.
        WriteLockHold hold(m_captionLock);
        shownFont = font;
        text = m_captions.shown();
        if (shownFont)
            wrap = int(TextWrap::AtWidth);
    }
    if (!shownFont)
        return;
    Rectangle lines = shownFont->stringRect(text, int32_t(r.right - r.left), TextWrap::AtWidth, nullptr);
    // At least one line of the font, so that an empty text does not collapse the frame.
    float height = std::max(lines.bottom - lines.top, float(shownFont->height()));
    setFrame({ r.left, r.top, r.right, r.top + height });
}

Rectangle Caption::shownTextBounds() const
{
    ReadLockHold hold(m_captionLock);
    if (!font)
        return {};
    String text = m_captions.shown();
    // An unwrapped text is measured in full, even where drawing would cut it with an ellipsis.
    if (wrap == 0)
        return { 0, 0, float(font->stringWidth(text)), float(font->height()) };
    Rectangle r = frame();
    Rectangle lines = font->stringRect(text, int32_t(r.right - r.left), TextWrap(wrap), nullptr);
    return { 0, 0, lines.right - lines.left, std::max(lines.bottom - lines.top, float(font->height())) };
}

Caption* Caption::newCaption(View* parent, int x, int y, const String& text, Color* color, Font* font)
{
    auto* caption = new Caption;
    // The font has to be chosen before the frame, which is measured with it: x = 10 and a text 50
    // wide put the right edge at 60. The colour is kept as a pointer, so it must outlive the
    // caption.
    caption->font = font ? font : GetDefaultFont(DefaultFontLarge);
    caption->colorRef = color ? color : &UILightColor;
    caption->setFrame({ float(x), float(y), float(x + caption->font->stringWidth(text)),
        float(y + caption->font->height()) });
    caption->setCaption(text, orvel_LanguageAny);
    if (parent)
        caption->link(parent);
    return caption;
}

// The point drawText() aligns to, cut to a whole pixel: for 10 to 61 it is 10, 35 or 61 for left,
// centre and right.
float Caption::anchorX(Rectangle r) const
{
    switch (alignment) {
    case 1:
        return float(int(r.left + (r.right - r.left) * 0.5f));
    case 2:
        return float(int(r.right));
    default:
        return float(int(r.left));
    }
}

float Caption::textTop(Rectangle r) const
{
    if (!centerTextVertically)
        return float(int(r.top));
    // Needs a font, which drawContent() checks first. One line is centred, even for wrapped text.
    // A height of 30, a font 16 high and a top of 5.5 give 15 - 8 = 7, then 12.5, cut to 12.
    return float(int(float(int((r.bottom - r.top) * 0.5f - float(font->height()) * 0.5f)) + r.top));
}

void Caption::drawContent(RenderContext* context, Rectangle r)
{
    ReadLockHold hold(m_captionLock);
    String text = m_captions.shown();
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    if (!font || text.isEmpty())
        return;
    float x = anchorX(r);
    float y = textTop(r);
    int w = int(r.right - r.left);
    TextAlignement aligned = drawnAlignment(alignment);
    TextClipMode clip = wrap == 0 ? TextClipMode::Ellipsis : TextClipMode(0);
    // Drawn before the text, which then covers all but the offset edge.
    if (dropShadow)
        context->drawText(text, font, w, x + 1, y + 1, 0, withAlpha(Color::black, 0.5f), aligned, clip, TextWrap(wrap));
    Color ink = colorRef ? *colorRef : color;
    context->drawText(text, font, w, x, y, 0, ink, aligned, clip, TextWrap(wrap));
}

Object* Caption::clone() const
{
    auto* copy = new Caption;
    copyTo(copy);
    return copy;
}

void Caption::copyTo(View* target) const
{
    View::copyTo(target);
    // A target of another type gets only what View copies.
    auto* caption = dynamic_cast<Caption*>(target);
    if (!caption)
        return;
    ReadLockHold hold(m_captionLock);
    // setCaption() takes the target's write lock itself, so the texts are handed over before that
    // lock is taken for the other fields below.
    m_captions.replay([caption](const String& text, orvel_Language language) { caption->setCaption(text, language); });
    {
        WriteLockHold targetHold(caption->m_captionLock);
        caption->colorRef = colorRef;
        caption->color = color;
        caption->font = font;
        caption->centerTextVertically = centerTextVertically;
        caption->alignment = alignment;
        caption->wrap = wrap;
        caption->dropShadow = dropShadow;
    }
    caption->refresh(false);
}

void Caption::serializeView(Stream& stream, int version) const
{
    View::serializeView(stream, version);
    ReadLockHold hold(m_captionLock);
    // The order of the values is the format, and deserializeView() has to read them in the same
    // one. Palette colours and built-in fonts are written as indices, since pointers mean nothing
    // in a stream.
    stream << UIDefaultColorPtrToIndex(colorRef);
    stream << color.alpha << color.red << color.green << color.blue;
    m_captions.serialize(stream);
    stream << builtInFontIndex(font) << centerTextVertically << alignment << wrap << dropShadow;
}

void Caption::deserializeView(Stream& stream, int version)
{
    View::deserializeView(stream, version);
    WriteLockHold hold(m_captionLock);
    int colorIndex = -1;
    stream >> colorIndex;
    colorRef = UIIndexToDefaultColorPtr(colorIndex);
    stream >> color.alpha >> color.red >> color.green >> color.blue;
    m_captions.deserialize(stream);
    int fontIndex = -1;
    stream >> fontIndex;
    // An index without a built-in font leaves the current font in place.
    if (Font* builtIn = builtInFontForIndex(fontIndex))
        font = builtIn;
    stream >> centerTextVertically >> alignment >> wrap >> dropShadow;
}

} // namespace orvel
