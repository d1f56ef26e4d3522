/*
 * Draws a job's progress as a horizontal bar in one of two looks. filledFraction turns value 0 and
 * its maximum into a fraction from 0 to 1; drawContent asks for it once per drawing and hands it
 * to the flat or the framed painter, so both looks agree on the amount.
 */
#include "ui/ProgressBar.h"

#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/ColorWithAlpha.h"

#include <algorithm>

namespace orvel {

namespace {

class ProgressBarFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new ProgressBar; }
};

ProgressBarFactory progressBarFactory { "ProgressBar", ProgressBar::classTypeAsID() };

} // namespace

ProgressBar::ProgressBar()
{
    setNDoubleValues(1);
}

ProgressBar::~ProgressBar() = default;

String ProgressBar::classTypeAsString()
{
    return "ProgressBar";
}

String ProgressBar::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID ProgressBar::typeAsID() const
{
    return classTypeAsID();
}

Object* ProgressBar::clone() const
{
    auto* copy = new ProgressBar;
    copyTo(copy);
    return copy;
}

double ProgressBar::filledFraction() const
{
    double maximum = doubleMaxValue(0);
    // Negated so that a NaN maximum is turned away along with zero and negative ones, which leaves
    // a positive divisor below.
    if (!(maximum > 0.0))
        return 0.0;
    // A range whose minimum lies outside 0..maximum leaves values the bar cannot show: it
    // would fill to the left of itself or past its end.
    return std::clamp(doubleValue(0) / maximum, 0.0, 1.0);
}

void ProgressBar::drawContent(RenderContext* context, Rectangle r)
{
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    double fraction = filledFraction();
    if (flat)
        drawFlat(context, r, fraction);
    else
        drawFramed(context, r, fraction);
}

void ProgressBar::drawFlat(RenderContext* context, Rectangle r, double fraction) const
{
    // Cut to a whole pixel: from 10 to 110 a fraction of 0.256 ends at 35.6, drawn as 35. A
    // fraction too small for one pixel draws nothing.
    float end = float(int(r.left + (r.right - r.left) * fraction));
    if (end > r.left && r.top < r.bottom)
        context->fillBox({ r.left, r.top, end, r.bottom }, withAlpha(UISelectColor, 0.1f));
}

void ProgressBar::drawFramed(RenderContext* context, Rectangle r, double fraction) const
{
    context->strokeBox({ r.left, r.top, r.right - 1, r.bottom - 1 }, UILightColor);
    context->fillBox({ r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 }, UIMiddleColor);

    // The filling keeps two pixels from the bar's edges, so the outline and a rim of background
    // stay in view. A bar from 0 to 104 fills from 2 to 102, and half of it ends at 52.
    Rectangle inner { r.left + 2, r.top + 2, r.right - 2, r.bottom - 2 };
    float end = float(int(inner.left + (inner.right - inner.left) * fraction));
    if (!(end > inner.left && inner.top < inner.bottom))
        return;
    Rectangle filled { inner.left, inner.top, end, inner.bottom };
    context->fillBox(filled, withAlpha(UIDarkColor, 0.8f));
    Color select = UISelectColor;
    context->drawGradientBox(filled, withAlpha(select, 0.0f), withAlpha(select, 0.1f), select,
        withAlpha(select, 0.1f));
}

} // namespace orvel
