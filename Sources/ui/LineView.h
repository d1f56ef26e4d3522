#pragma once

#include "core/RWLock.h"
#include "render/Color.h"
#include "ui/View.h"

namespace orvel {

enum LineViewOrientation : int {
    // The line runs along the top edge.
    LineViewHorizontal = 0,
    // The line runs along the left edge.
    LineViewVertical = 1,
};

enum LineViewStyle : int {
    // A line fading from the first colour to the second.
    LineViewGradient = 0,
    // A dotted line in the first colour; vertical ones draw as LineViewGradient.
    LineViewDotted = 1,
    // The shadow image with a line in the first colour below it; horizontal only.
    LineViewShadow = 2,
    // Dotted lines that fade, over a short or a long stretch.
    LineViewShortFadeDots = 3,
    LineViewLongFadeDots = 4,
    // LineViewShadow with the line in the look's contrast grey.
    LineViewShadowContrast = 5,
};

// A separator between the parts of a panel: one line along its top or its left edge.
class LineView : public View {
public:
    LineView();
    ~LineView() override;

    // Links a new line view into parent, whose list holds the only reference (a floating
    // view when parent is null), and sets it up; a null colour reference leaves white.
    static LineView* createLineView(View* parent, LineViewStyle style, LineViewOrientation orientation,
        Rectangle frame, Color* color1, Color* color2);

    // The colours drawn with: the palette colour a reference points to, else the own colour.
    // Under lineLock().
    Color shownColor1() const { return colorRef1 ? *colorRef1 : color1; }
    Color shownColor2() const { return colorRef2 ? *colorRef2 : color2; }

    void drawContent(RenderContext*, Rectangle r) override;

    Object* clone() const override;
    void copyTo(View* target) const override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("linv"); }

    // Guards the fields below; re-entrant.
    RWLock& lineLock() const { return m_lineLock; }

    // Written under lineLock() for writing, then refresh(false).
    Color color1 { 1, 1, 1, 1 };
    Color color2 { 1, 1, 1, 1 };
    // Palette colours that replace the two above when set; never owned.
    Color* colorRef1 { nullptr };
    Color* colorRef2 { nullptr };
    LineViewOrientation orientation { LineViewHorizontal };
    // Values outside LineViewStyle draw nothing.
    LineViewStyle style { LineViewGradient };

private:
    void drawHorizontal(RenderContext*, Rectangle r) const;
    void drawVertical(RenderContext*, Rectangle r) const;
    void drawShadowLine(RenderContext*, Rectangle r, Color lineColor) const;

    mutable RWLock m_lineLock;
};

} // namespace orvel
