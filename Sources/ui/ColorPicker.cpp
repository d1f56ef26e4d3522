/*
 * Implements a colour swatch that opens an editing panel over the rest of the window. The
 * control's three double values are the one store of the colour; the panel writes to them, and
 * setDoubleValue() sends reported changes back to the panel's parts. setDown() is the single place
 * that links and unlinks the panel, and presses, outside clicks and unlinking all go through it.
 * Where several locks are taken the order is set-frame, structure, control, and new code must keep
 * to it.
 */
#include "ui/ColorPicker.h"

#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorPickerView.h"
#include "ui/RootView.h"
#include "ui/TabView.h"

#include <cmath>

namespace orvel {

namespace {

class ColorPickerFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new ColorPicker; }
};

ColorPickerFactory colorPickerFactory { "ColorPicker", ColorPicker::classTypeAsID() };

constexpr Color noColorAdded { 0, 0, 0, 0 };

bool contains(const Rectangle& r, double x, double y)
{
    // Left and top edges belong to the rectangle, right and bottom edges do not.
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

Color withAlpha(Color color, float alpha)
{
    color.alpha = alpha;
    return color;
}

} // namespace

ColorPicker::ColorPicker()
{
    // color() reads the indices 0 to 2, so the three values must exist from the start.
    setNDoubleValues(3);
}

ColorPicker::~ColorPicker()
{
    if (!m_pickerView)
        return;
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    m_pickerView->unlink();
    // Something else may still hold the panel after this release. Its methods test picker for null
    // and do nothing once it is cleared.
    m_pickerView->picker = nullptr;
    m_pickerView->release();
    m_pickerView = nullptr;
}

String ColorPicker::classTypeAsString()
{
    return "ColorPicker";
}

String ColorPicker::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID ColorPicker::typeAsID() const
{
    return classTypeAsID();
}

Object* ColorPicker::clone() const
{
    // The panel and the open state are not copied, so a clone starts closed and makes a panel of
    // its own when first opened.
    auto* copy = new ColorPicker;
    copyTo(copy);
    return copy;
}

Color ColorPicker::color() const
{
    return { 1, float(doubleValue(0)), float(doubleValue(1)), float(doubleValue(2)) };
}

void ColorPicker::setDown(bool open)
{
    if (!open) {
        {
            WriteLockHold frameHold(setFrameLock());
            WriteLockHold structHold(structLock());
            WriteLockHold hold(controlLock());
            m_down = false;
            if (m_pickerView) {
                m_pickerView->unlink();
                m_pickerView->didHide();
            }
            setNeedsRootMouseEvents(false);
        }
        refresh(false);
        return;
    }
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        WriteLockHold hold(controlLock());
        m_down = true;
        // This reference is held until the destructor; closing only unlinks the panel, so its
        // parts survive to the next opening.
        if (!m_pickerView)
            m_pickerView = static_cast<ColorPickerView*>((new ColorPickerView(this))->retain());
    }
    // The panel stays hidden until it is linked, placed and set to its saved mode, so it is not
    // seen at its former position.
    m_pickerView->setVisible(false);
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        if (RootView* root = rootView())
            m_pickerView->link(root);
    }
    // Must follow the linking, because calibrate() gives up when the panel has no root view.
    m_pickerView->calibrate();
    setNeedsRootMouseEvents(true);
    m_pickerView->willDisplay();
    m_pickerView->setVisible(true);
    refresh(false);
}

void ColorPicker::unlink()
{
    Control::unlink();
    setDown(false);
}

bool ColorPicker::handleMouseEvent(const Event& event)
{
    return event.type == LeftMouseDown;
}

void ColorPicker::leftMouseDown(const Event&)
{
    setDown(!m_down);
    refresh(false);
}

void ColorPicker::leftMouseUp(const Event&) { }

bool ColorPicker::rootMouseEvent(const Event& event)
{
    if (!m_down || !m_pickerView)
        return false;
    if (event.type != LeftMouseDown && event.type != RightMouseDown && event.type != ScrollWheel)
        return false;
    // A press on the swatch is left to leftMouseDown(), which toggles; closing here as well would
    // make that press open the panel again. The panel's own frame can be tested directly because
    // it is linked straight into the root view.
    if (!contains(absRect(), event.x, event.y) && !contains(m_pickerView->frame(), event.x, event.y))
        setDown(false);
    return false;
}

void ColorPicker::notifyFrameChanged()
{
    if (m_down && m_pickerView)
        m_pickerView->calibrate();
}

void ColorPicker::setDoubleValue(double v, int index, bool send)
{
    Control::setDoubleValue(v, index, send);
    // Unreported changes are skipped so that a writer can set red and green silently and blue with
    // a report, and the panel is rewritten once with the whole colour.
    if (m_pickerView && send)
        m_pickerView->colorToUI();
}

void ColorPicker::drawContent(RenderContext* context, Rectangle r)
{
    constexpr BoxCornerStyle hard = CornerHard;
    bool open = m_down;
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    context->drawRoundBox(r, UIDarkColor, hard, hard, hard, hard);
    if (open) {
        Color top { 0.5f, UIDarkColor.red * 1.2f, UIDarkColor.green * 1.2f, UIDarkColor.blue * 1.2f };
        Color bottom = withAlpha(UISelectColor, 0.8f);
        context->drawGradientRoundBox({ r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 }, top, top, bottom, bottom,
            hard, hard, hard, hard);
    }
    if (Canvas* arrow = GetDefaultImage(DownArrowImage)) {
        float x = w - float(arrow->width() + 7);
        float y = std::trunc(h * 0.5f - float(arrow->height()) * 0.5f);
        context->drawCanvas(arrow, x, y, 0, float(arrow->width()), float(arrow->height()),
            open ? UISelectColor : UILightColor, noColorAdded, TransformNone, 0, 0, 0, false);
    }
    Color outline = UIGetInverse() ? UILightColor : UIDarkTextOnMiddle;
    // The 19 pixels left free on the right are the arrow's place.
    Rectangle swatch { r.left + 2, r.top + 2, r.right - 19, r.bottom - 2 };
    context->drawRoundBox(swatch, color(), hard, hard, hard, hard);
    if (open)
        context->strokeRoundBox(swatch, withAlpha(outline, 0.5f), hard, hard, hard, hard);
    if (UIGetGradient()) {
        float top = r.top + 1;
        // The shine covers the upper 40 percent, in whole pixels: a control from 0 to 20 gives top
        // 1 and bottom 1 + trunc(7.2) = 8.
        float bottom = top + std::trunc(((r.bottom - 1) - top) * 0.4f);
        Color shine { 0.3f, 1, 1, 1 };
        Color gone { 0, 1, 1, 1 };
        context->drawGradientRoundBox({ r.left + 1, top, r.right - 1, bottom }, shine, shine, gone, gone, hard, hard,
            CornerSquare, CornerSquare);
    }
    context->strokeRoundBox(r, outline, hard, hard, hard, hard);
}

} // namespace orvel
