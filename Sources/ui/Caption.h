#pragma once

#include "core/RWLock.h"
#include "core/String.h"
#include "platform/linux/Language.h"
#include "render/Color.h"
#include "render/TextLayout.h"
#include "ui/LocalizedText.h"
#include "ui/View.h"

namespace orvel {

class Font;

// The text label: one text in a font and colour, left-aligned, centred or right-aligned in
// the frame, optionally centred vertically, wrapped and drop-shadowed. The text is fixed or
// per UI language.
class Caption : public View {
public:
    Caption();
    ~Caption() override;

    // Sets the frame's width to the shown text's; without a font nothing changes.
    virtual void resizeToTextWidth();
    // Wraps the text at the frame's width and makes the frame as high as its lines, one line
    // at least; without a font nothing changes.
    void resizeToWrappedText();
    // The size of the shown text as it is drawn: wrapped at the frame's width when the caption
    // wraps, else on one line. Empty without a font.
    Rectangle shownTextBounds() const;
    // Language -1 makes the text one fixed text; 0..3 sets that language's text and makes
    // the caption follow the UI language. Other languages are ignored.
    virtual void setCaption(const String& text, orvel_Language language);

    // A caption at (x, y) exactly as wide as its fixed text and as high as the font (built-in
    // font 1 when none is given), drawn in the palette colour given (the light one when none
    // is), linked into parent, which holds the only reference.
    static Caption* newCaption(View* parent, int x, int y, const String& text, Color* color = nullptr,
        Font* font = nullptr);

    // The text shown now: the UI language's text when localised, else the fixed one.
    String caption() const;
    bool captionLocalized() const;

    void drawContent(RenderContext*, Rectangle r) override;
    // Drops pass through captions to what lies behind them.
    bool transparentForDrop() override;

    Object* clone() const override;
    void copyTo(View* target) const override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("CAPT"); }

    // Guards every field below; re-entrant.
    RWLock& captionLock() const { return m_captionLock; }

    // Written directly by builders, under captionLock() for writing, then refresh(false).
    // A palette colour to draw with, never owned; when null, color is used.
    Color* colorRef { nullptr };
    Color color { 1, 0, 0, 0 };
    // Without a font nothing is drawn. Not owned.
    Font* font { nullptr };
    bool centerTextVertically { false };
    bool dropShadow { false };
    // 0 left, 1 centred, 2 right; any other value draws as 0.
    int alignment { 0 };
    // 0 one line cut with an ellipsis; other values are the text drawing's wrap mode.
    int wrap { 0 };

private:
    // The x of the text's anchor for the alignment.
    float anchorX(Rectangle r) const;
    float textTop(Rectangle r) const;

    mutable RWLock m_captionLock;
    LocalizedText m_captions;
};

} // namespace orvel
