/*
 * Keeps the box's state: its setters and getters, its copying and its stored form. A setter writes
 * under the box lock, lets it go and then asks for a redraw. Copying, storing and loading run the
 * View version first and then handle the box's own fields. Loading reads them in exactly the order
 * storing wrote them, so the two functions have to change together. Palette colours and fonts are
 * stored as indices, since a pointer means nothing in another process.
 */
#include "ui/BoxView.h"

#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "render/Palette.h"
#include "ui/BuiltInFontIndex.h"
#include "ui/ColorStreaming.h"

namespace orvel {

namespace {

class BoxViewFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new BoxView; }
};

BoxViewFactory boxViewFactory { "boxView", BoxView::classTypeAsID() };

} // namespace

BoxView::BoxView() = default;

BoxView::~BoxView() = default;

BoxView* BoxView::createBoxView(View* parent, Rectangle frame, int frameFlags, BoxViewStyle style)
{
    // Linked last, so the parent receives a box whose frame, flags and style are already set.
    auto* box = new BoxView;
    box->setFrame(frame);
    box->setFrameFlags(frameFlags);
    box->setStyle(style);
    box->link(parent);
    return box;
}

String BoxView::classTypeAsString()
{
    return "boxView";
}

String BoxView::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID BoxView::typeAsID() const
{
    return classTypeAsID();
}

void BoxView::setStyle(BoxViewStyle newStyle)
{
    {
        WriteLockHold hold(m_boxLock);
        style = newStyle;
    }
    refresh(false);
}

void BoxView::setCaption(const String& text, orvel_Language language)
{
    bool stored = false;
    {
        WriteLockHold hold(m_boxLock);
        // The result tells whether the text was taken; an ignored language changes nothing, so it
        // costs no redraw.
        stored = m_captions.set(text, language);
    }
    if (stored)
        refresh(false);
}

String BoxView::caption() const
{
    ReadLockHold hold(m_boxLock);
    return m_captions.shown();
}

bool BoxView::localizedCaption() const
{
    ReadLockHold hold(m_boxLock);
    return m_captions.localized();
}

// An index outside 0 to 3 yields a default Color instead of reading past the arrays. The reference
// is followed at each call, so a changed palette entry shows at the next draw without the box
// being touched.
Color BoxView::color(int k) const
{
    if (k < 0 || k >= 4)
        return {};
    ReadLockHold hold(m_boxLock);
    return colorRefs[k] ? *colorRefs[k] : colors[k];
}

// Drops pass through the box to what lies behind it.
bool BoxView::transparentForDrop()
{
    return true;
}

Object* BoxView::clone() const
{
    auto* copy = new BoxView;
    copyTo(copy);
    return copy;
}

void BoxView::copyTo(View* target) const
{
    View::copyTo(target);
    // A target of another type keeps the View part it has just received and gets nothing more.
    auto* box = dynamic_cast<BoxView*>(target);
    if (!box)
        return;
    ReadLockHold hold(m_boxLock);
    // The texts go through the virtual setter, so a subclass that overrides setCaption sees them
    // too.
    m_captions.replay([box](const String& text, orvel_Language language) { box->setCaption(text, language); });
    {
        WriteLockHold targetHold(box->m_boxLock);
        for (int k = 0; k < 4; ++k) {
            box->colors[k] = colors[k];
            // The pointer is copied, not the colour behind it, so the copy follows the palette as
            // the source does.
            box->colorRefs[k] = colorRefs[k];
            box->cornerStyles[k] = cornerStyles[k];
            box->insets[k] = insets[k];
        }
        box->font = font;
        box->captionRightMargin = captionRightMargin;
        box->darkBody = darkBody;
        box->style = style;
    }
    box->refresh(false);
}

void BoxView::serializeView(Stream& stream, int version) const
{
    View::serializeView(stream, version);
    ReadLockHold hold(m_boxLock);
    for (const Color& color : colors)
        writeColor(stream, color);
    for (const Color* reference : colorRefs)
        stream << UIDefaultColorPtrToIndex(reference);
    m_captions.serialize(stream);
    stream << builtInFontIndex(font) << captionRightMargin << darkBody;
    for (BoxCornerStyle corner : cornerStyles)
        stream << int(corner);
    stream << int(style);
    for (float inset : insets)
        stream << inset;
}

void BoxView::deserializeView(Stream& stream, int version)
{
    View::deserializeView(stream, version);
    WriteLockHold hold(m_boxLock);
    for (Color& color : colors)
        readColor(stream, color);
    for (Color*& reference : colorRefs) {
        int index = -1;
        stream >> index;
        reference = UIIndexToDefaultColorPtr(index);
    }
    m_captions.deserialize(stream);
    int fontIndex = -1;
    stream >> fontIndex;
    if (Font* builtIn = builtInFontForIndex(fontIndex))
        font = builtIn;
    stream >> captionRightMargin >> darkBody;
    for (BoxCornerStyle& corner : cornerStyles) {
        int value = CornerSquare;
        stream >> value;
        corner = BoxCornerStyle(value);
    }
    int storedStyle = BoxStyleFilled;
    stream >> storedStyle;
    style = BoxViewStyle(storedStyle);
    for (float& inset : insets)
        stream >> inset;
}

} // namespace orvel
