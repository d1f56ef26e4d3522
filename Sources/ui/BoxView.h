#pragma once

#include "core/RWLock.h"
#include "core/String.h"
#include "platform/linux/Language.h"
#include "render/BoxCornerStyle.h"
#include "render/Color.h"
#include "ui/BoxViewStyle.h"
#include "ui/LocalizedText.h"
#include "ui/View.h"

namespace orvel {

class Font;

// The styled panel: a background chosen by its style (round boxes, gradients, floating-panel
// frames, bubbles, bar backgrounds) and, for most styles, a caption fixed or per UI language.
// Its sub-views are drawn over it. The usual root of the compiled interface templates and
// the base of the floating panels.
class BoxView : public View {
public:
    BoxView();
    ~BoxView() override;

    // A box of that frame, frame flags and style linked into parent, which holds the only
    // reference.
    static BoxView* createBoxView(View* parent, Rectangle frame, int frameFlags, BoxViewStyle style);

    virtual void setStyle(BoxViewStyle);
    // Language -1 makes the caption one fixed text; 0..3 sets that language's text and makes
    // the caption follow the UI language. Other languages are ignored.
    virtual void setCaption(const String& text, orvel_Language language);

    // The caption shown now: the UI language's text when localised, else the fixed one.
    String caption() const;
    bool localizedCaption() const;
    // Colour k as drawn: the colour its reference points to, else its own.
    Color color(int k) const;

    void drawContent(RenderContext*, Rectangle r) override;
    bool transparentForDrop() override;

    Object* clone() const override;
    void copyTo(View* target) const override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("bxvi"); }

    // Guards every field below; re-entrant.
    RWLock& boxLock() const { return m_boxLock; }

    // Written directly by builders and subclasses, which then call refresh(false); font
    // under boxLock() for writing.
    static constexpr Color defaultColor { 1.0f, 0.5f, 0.5f, 0.5f };
    Color colors[4] { defaultColor, defaultColor, defaultColor, defaultColor };
    // Palette colours that replace the colour of the same index; never owned.
    Color* colorRefs[4] { nullptr, nullptr, nullptr, nullptr };
    // Without a font no caption is drawn. Not owned.
    Font* font { nullptr };
    // Kept free at the right end of the title line for the buttons a subclass puts there.
    int captionRightMargin { 0 };
    // Floating-panel styles: dark title and body, and an outline.
    bool darkBody { false };
    // Floating-panel styles: the body keeps its alpha down to the bottom rather than letting
    // what lies behind show through, for a panel whose rows are read over busy content.
    bool opaqueBody { false };
    // Corners of the plain boxes, top-left, top-right, bottom-right, bottom-left.
    BoxCornerStyle cornerStyles[4] { CornerSquare, CornerSquare, CornerSquare, CornerSquare };
    BoxViewStyle style { BoxStyleFilled };
    // Margins inside the drawing rectangle: left, top, right, bottom.
    float insets[4] { 0, 0, 0, 0 };

private:
    // Each draws one family of styles into the inner rectangle; boxLock() is held.
    void drawPlainBox(RenderContext*, Rectangle inner) const;
    void drawTitledBox(RenderContext*, Rectangle inner, const String& caption) const;
    void drawPanelShadow(RenderContext*, Rectangle inner) const;
    void drawFloatingPanel(RenderContext*, Rectangle inner, const String& caption) const;
    void drawBubble(RenderContext*, Rectangle drawing, Rectangle inner, const String& caption) const;
    void drawBar(RenderContext*, Rectangle inner) const;
    Rectangle fittedBubble(Rectangle inner, const String& caption) const;

    mutable RWLock m_boxLock;
    LocalizedText m_captions;
};

} // namespace orvel
