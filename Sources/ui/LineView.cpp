/*
 * Draws a separator along the top or left edge of its rectangle, in one of six styles. drawContent
 * picks the direction, a switch per direction picks the style, and the colours are resolved at
 * that moment, so a palette reference wins over the view's own colour. Style, orientation and
 * colours share m_lineLock: drawing and writing out take it for reading, changes take it for
 * writing. serializeView and deserializeView must keep the same field order.
 */
#include "ui/LineView.h"

#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorStreaming.h"
#include "ui/ShapeDrawing.h"

namespace orvel {

namespace {

class LineViewFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new LineView; }
};

LineViewFactory lineViewFactory { "lineView", LineView::classTypeAsID() };

constexpr Color noColorAdded { 0, 0, 0, 0 };

} // namespace

LineView::LineView() = default;

LineView::~LineView() = default;

String LineView::classTypeAsString()
{
    return "lineView";
}

String LineView::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID LineView::typeAsID() const
{
    return classTypeAsID();
}

LineView* LineView::createLineView(View* parent, LineViewStyle style, LineViewOrientation orientation,
    Rectangle frame, Color* color1, Color* color2)
{
    auto* line = new LineView;
    if (parent)
        line->link(parent);
    {
        // Each field is set in its own short lock scope that ends before refresh. With a parent
        // the line is already linked, so a draw between two steps can see defaults in the fields
        // not yet set.
        WriteLockHold hold(line->m_lineLock);
        line->style = style;
    }
    line->refresh(false);
    {
        WriteLockHold hold(line->m_lineLock);
        line->orientation = orientation;
    }
    line->refresh(false);
    line->setFrame(frame);
    {
        WriteLockHold hold(line->m_lineLock);
        line->colorRef1 = color1;
    }
    line->refresh(false);
    {
        WriteLockHold hold(line->m_lineLock);
        line->colorRef2 = color2;
    }
    line->refresh(false);
    return line;
}

void LineView::drawContent(RenderContext* context, Rectangle r)
{
    // Held across the whole draw, so style, orientation and colours belong to one state; the
    // helpers below rely on it and take no lock themselves.
    ReadLockHold hold(m_lineLock);
    if (orientation == LineViewVertical)
        drawVertical(context, r);
    else
        drawHorizontal(context, r);
}

void LineView::drawHorizontal(RenderContext* context, Rectangle r) const
{
    switch (style) {
    case LineViewGradient:
        context->drawGradientLine(r.left, r.top, r.right, r.top, shownColor1(), shownColor2());
        break;
    case LineViewDotted:
        // The cast drops a fraction: a rectangle from 10 to 110.5 gives a row 100 wide and 1 high.
        drawShape(context, VerticalLinesShape, r.left, r.top, int(r.right - r.left), 1, shownColor1());
        break;
    case LineViewShadow:
        drawShadowLine(context, r, shownColor1());
        break;
    case LineViewShortFadeDots:
        context->drawHGradientDotLine(r.left, r.right, r.top, shownColor1(), shownColor2(), DotLineFadeShort);
        break;
    case LineViewLongFadeDots:
        context->drawHGradientDotLine(r.left, r.right, r.top, shownColor1(), shownColor2(), DotLineFadeLong);
        break;
    case LineViewShadowContrast:
        drawShadowLine(context, r, UIGetInverse() ? UIDarkColor : UIVeryLightColor);
        break;
    }
}

void LineView::drawVertical(RenderContext* context, Rectangle r) const
{
    switch (style) {
    case LineViewGradient:
    // The dotted style shares the gradient here, so unlike its horizontal form it also uses the
    // second colour.
    case LineViewDotted:
        context->drawGradientLine(r.left, r.top, r.left, r.bottom, shownColor1(), shownColor2());
        break;
    case LineViewShortFadeDots:
        context->drawVGradientDotLine(r.top, r.bottom, r.left, shownColor1(), shownColor2(), DotLineFadeShort);
        break;
    case LineViewLongFadeDots:
        context->drawVGradientDotLine(r.top, r.bottom, r.left, shownColor1(), shownColor2(), DotLineFadeLong);
        break;
    case LineViewShadow:
    case LineViewShadowContrast:
        // The shadow image only exists lying down.
        break;
    }
}

void LineView::drawShadowLine(RenderContext* context, Rectangle r, Color lineColor) const
{
    Canvas* shadow = GetDefaultImage(ShadowHLineTopImage);
    // Without the image nothing is drawn, not even the line, whose position depends on the image's
    // height.
    if (!shadow)
        return;
    float height = float(shadow->height());
    context->drawCanvas(shadow, r.left, r.top, 0, r.right - r.left, height, Color::white, noColorAdded,
        TransformNone, 0, 0, 0, false);
    // The line sits right under the image: with r.top 10 and an image 6 high, it runs at 16.
    context->drawLine(r.left, r.top + height, r.right, r.top + height, lineColor);
}

Object* LineView::clone() const
{
    auto* copy = new LineView;
    copyTo(copy);
    return copy;
}

void LineView::copyTo(View* target) const
{
    View::copyTo(target);
    // The base part is copied before this type check, so a target of another type still gets what
    // View copies.
    auto* line = dynamic_cast<LineView*>(target);
    if (!line)
        return;
    {
        ReadLockHold hold(m_lineLock);
        WriteLockHold targetHold(line->m_lineLock);
        line->color1 = color1;
        line->color2 = color2;
        // Copies the pointers, not the colours behind them, so both lines follow the same palette
        // entries.
        line->colorRef1 = colorRef1;
        line->colorRef2 = colorRef2;
        line->orientation = orientation;
        line->style = style;
    }
    line->refresh(false);
}

void LineView::serializeView(Stream& stream, int version) const
{
    View::serializeView(stream, version);
    ReadLockHold hold(m_lineLock);
    writeColor(stream, color1);
    writeColor(stream, color2);
    writeColorReference(stream, colorRef1);
    writeColorReference(stream, colorRef2);
    stream << int(orientation) << int(style);
}

void LineView::deserializeView(Stream& stream, int version)
{
    View::deserializeView(stream, version);
    WriteLockHold hold(m_lineLock);
    // Values go into locals first, so this class's fields change only once the whole read has
    // succeeded; View's part has already been read by then.
    Color first = color1;
    Color second = color2;
    readColor(stream, first);
    readColor(stream, second);
    Color* firstReference = readColorReference(stream);
    Color* secondReference = readColorReference(stream);
    int storedOrientation = LineViewHorizontal;
    int storedStyle = LineViewGradient;
    stream >> storedOrientation >> storedStyle;
    // A tree cut short keeps the line as it was rather than half of what was stored.
    if (stream.hasFailed())
        return;
    color1 = first;
    color2 = second;
    colorRef1 = firstReference;
    colorRef2 = secondReference;
    // An unknown style draws nothing, and an orientation other than LineViewVertical draws as
    // horizontal.
    orientation = LineViewOrientation(storedOrientation);
    style = LineViewStyle(storedStyle);
}

} // namespace orvel
