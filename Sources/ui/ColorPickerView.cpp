/*
 * Runs the editing panel of a colour control: it loads the layout, puts the sliders, wheel and
 * square into their holders, and turns edits into colour changes. An edit arrives in handle(),
 * updates the panel's hue, saturation and brightness, and is written to the picker. The picker's
 * report then calls colorToUI(), which rewrites the parts from the new state. So the three
 * quantities must be up to date before the reported write. The panel keeps them beside the
 * picker's red, green and blue because a grey has no hue to compute back.
 */
#include "ui/ColorPickerView.h"

#include "core/List.h"
#include "core/Lock.h"
#include "core/NumberText.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/ShapeCache.h"
#include "resources/EmbeddedResources.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/ColorPicker.h"
#include "ui/ColorSlider.h"
#include "ui/ColorSquare.h"
#include "ui/ColorWheel.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"
#include "ui/TabView.h"
#include "ui/TextField.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string>

namespace orvel {

namespace {

// The border around the content that the shadow takes.
constexpr int panelMargin = 6;

// The number fields in the order of the slider modes 0..5.
const char* const numberFieldIDs[6] = { "r", "g", "b", "h", "s", "l" };
// Indexed by slider mode: makeEditingParts() casts the position to ColorSliderMode, so the order
// must be that of the enumeration.
const char* const sliderHolderIDs[colorSliderModeCount]
    = { "rSlide", "gSlide", "bSlide", "hSlide", "sSlide", "lSlide", "wheelBrightness", "squareHue" };

// The down images are at full opacity and the up images at half, so the chosen mode stands out.
struct ModeIcons {
    Canvas* wheelDown { nullptr };
    Canvas* wheelUp { nullptr };
    Canvas* squareDown { nullptr };
    Canvas* squareUp { nullptr };
};

// Made once and kept for the run, shared by every panel.
Lock& sharedIconLock()
{
    // Allocated and never destroyed, so no destructor at program exit can take the lock away from
    // a panel that still uses it.
    static Lock& lock = *new Lock;
    return lock;
}

ModeIcons& sharedIcons()
{
    static ModeIcons& icons = *new ModeIcons;
    return icons;
}

Canvas* newIconFrom(Canvas* source)
{
    return static_cast<Canvas*>((new Canvas(source))->retain());
}

const ModeIcons& modeIcons()
{
    std::lock_guard guard(sharedIconLock());
    ModeIcons& icons = sharedIcons();
    // Both branches below fill wheelDown, and the lock is held until all four images exist, so a
    // set wheelDown means the whole set is ready.
    if (icons.wheelDown)
        return icons;
    Canvas* wheel = ShapeToCanvas(ColorWheelShape, 18, 18, true);
    auto* square = new Canvas;
    square->retain();
    square->setSize(16, 16);
    square->drawHSBSquare(0);
    icons.squareDown = square;
    icons.squareUp = newIconFrom(square);
    // Without a wheel shape the square stands in, so no image is left null.
    if (wheel) {
        icons.wheelDown = newIconFrom(wheel);
        icons.wheelUp = newIconFrom(wheel);
        wheel->release();
    } else {
        icons.wheelDown = newIconFrom(square);
        icons.wheelUp = newIconFrom(square);
    }
    constexpr Color halfOpacity { 0.5f, 1, 1, 1 };
    // Only the up images are dimmed. Each is a canvas of its own, so the down images keep their
    // full opacity.
    icons.wheelUp->modulate(halfOpacity);
    icons.squareUp->modulate(halfOpacity);
    return icons;
}

template<typename T>
T* findPart(View* content, const char* id)
{
    View* found = content->findSubViewWithStringID(id);
    if (!found)
        return nullptr;
    // The lookup's reference is dropped at once, so the result is borrowed and valid only while
    // the content tree holds the view. A missing ID and a view of another type both give null.
    found->release();
    return dynamic_cast<T*>(found);
}

// A typed number: blanks, then an optional sign, digits and one decimal point, up to the first
// other character; 0 when there is none. Exponents, "inf" and "nan" are not numbers here.
double typedNumber(const String& text)
{
    // For example " -12.5%" is read as -12.5, "1.2.3" as 1.2, "1e5" as 1 and "12,5" as 12.
    std::string typed = text.asCString();
    size_t at = 0;
    while (at < typed.size() && std::isspace(static_cast<unsigned char>(typed[at])))
        ++at;
    size_t start = at;
    if (at < typed.size() && (typed[at] == '+' || typed[at] == '-'))
        ++at;
    bool point = false;
    while (at < typed.size()) {
        char c = typed[at];
        if (c == '.' && !point)
            point = true;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        ++at;
    }
    return parseDouble(std::string_view(typed).substr(start, at - start));
}

String oneDecimal(double value)
{
    String text;
    text.assign(value, 1);
    return text;
}

Color withAlpha(Color color, float alpha)
{
    color.alpha = alpha;
    return color;
}

} // namespace

// Builds the whole panel once, and the picker keeps it across openings. The parts are looked up
// first, because the edit flags and the mode icons are set through the pointers found.
ColorPickerView::ColorPickerView(ColorPicker* owner)
    : picker(owner)
{
    {
        List views;
        // A container whose first view is the content.
        View::viewsFromXMLString(embeddedResource("templates/ColorPicker.xml").data(), views);
        if (views.length() > 0)
            content = dynamic_cast<View*>(views.objectAtPos(0));
    }
    // A template that yields no view makes a panel without parts.
    if (!content)
        return;
    // Moves the content to the panel's origin and keeps its size, whatever position the template
    // gave it.
    Rectangle f = content->frame();
    content->setFrame({ 0, 0, f.right - f.left, f.bottom - f.top });
    findParts();
    content->link(this);
    for (TextField* field : numberFields) {
        if (field)
            field->editFlags = TextFieldSendOnExit | TextFieldSendOnReturn;
    }
    if (hexaField)
        hexaField->editFlags = TextFieldSendOnExit | TextFieldSendOnReturn;
    makeEditingParts();
    setModeIcons();
    // From here on the parts' reports come to handle().
    content->setMessageHandlerSubViews(this);
    double h = 0;
    double s = 0;
    double v = 0;
    owner->color().asHSV(h, s, v, true);
    // Must be set before colorToUI(), which shows these three fields rather than computing them
    // from the picker's colour.
    hue = h;
    saturation = s;
    brightness = v;
    colorToUI();
}

ColorPickerView::~ColorPickerView()
{
    if (content)
        content->release();
}

// Each part may be missing from the template and is then null, so the users of these pointers test
// them first.
void ColorPickerView::findParts()
{
    modes = findPart<TabView>(content, "colorUIModes");
    wheelMode = findPart<Button>(content, "wheelMode");
    spectrumMode = findPart<Button>(content, "spectrumMode");
    for (int i = 0; i < 6; ++i)
        numberFields[i] = findPart<TextField>(content, numberFieldIDs[i]);
    hexaField = findPart<TextField>(content, "colorHexa");
    colorDisplay = findPart<BoxView>(content, "colorDisplay");
}

template<typename T>
static T* placeIn(View* holder, T* part)
{
    // Without a holder the new part has been linked nowhere, so it is deleted here and the caller
    // stores null.
    if (!holder) {
        deleteObject(part);
        return nullptr;
    }
    Rectangle f = holder->frame();
    // The frame is relative to the holder: one from 257,19 to 400,34 gives the part 0,0 to 143,15.
    part->setFrame({ 0, 0, f.right - f.left, f.bottom - f.top });
    part->link(holder);
    return part;
}

void ColorPickerView::makeEditingParts()
{
    for (int mode = 0; mode < colorSliderModeCount; ++mode) {
        sliders[mode] = placeIn(findPart<View>(content, sliderHolderIDs[mode]),
            new ColorSlider(ColorSliderMode(mode), this));
    }
    colorWheel = placeIn(findPart<View>(content, "wheel"), new ColorWheel(this));
    colorSquare = placeIn(findPart<View>(content, "square"), new ColorSquare(this));
}

void ColorPickerView::setModeIcons()
{
    const ModeIcons& icons = modeIcons();
    if (wheelMode) {
        wheelMode->setDownImage(icons.wheelDown);
        wheelMode->setUpImage(icons.wheelUp);
    }
    if (spectrumMode) {
        spectrumMode->setDownImage(icons.squareDown);
        spectrumMode->setUpImage(icons.squareUp);
    }
}

// Places the panel below the swatch, else above it, else against the window's lower edge. The
// position is worked out under read locks and applied after they are released. An unlinked panel
// keeps its frame.
void ColorPickerView::calibrate()
{
    ColorPicker* owner = picker;
    if (!owner || !content)
        return;
    Rectangle placed;
    {
        ReadLockHold structHold(structLock());
        ReadLockHold hold(owner->controlLock());
        RootView* root = rootView();
        if (!root)
            return;
        Rectangle inner = content->frame();
        int w = int(inner.right - inner.left) + panelMargin;
        int h = int(inner.bottom - inner.top) + panelMargin;
        Rectangle swatch = root->computeAbsRectForView(owner);
        Rectangle window = root->frame();
        float x = swatch.left;
        float y = swatch.bottom;
        // In a window 600 high with the swatch from 500 to 520, a panel 178 high would end at 698.
        // There is room above, so y becomes 500 - 178 + 1 = 323 and the panel overlaps the
        // swatch's top edge by one pixel.
        if (y + h > window.bottom) {
            bool roomAbove = swatch.top - h > -1;
            if (roomAbove)
                y = swatch.top - h + 1;
            // The second test catches a swatch so far below the window that even the place above
            // it does not fit.
            if (!roomAbove || y + h > window.bottom)
                y = window.bottom - 1 - h;
        }
        if (x + w > window.right)
            x = window.right - 1 - w;
        // Clamped last, so that in a window smaller than the panel the left and top edges stay in
        // view.
        x = std::max(x, 0.0f);
        y = std::max(y, 0.0f);
        placed = { x, y, x + w, y + h };
    }
    setFrame(placed);
}

// Presses the button of the saved mode; a value other than 0 or 1 presses none. The tab is not
// switched here but in handle(), when the button's message arrives.
void ColorPickerView::willDisplay()
{
    int mode = Preferences::integerValue(currentModeKey, 0);
    Button* button = mode == 0 ? wheelMode : mode == 1 ? spectrumMode : nullptr;
    if (button)
        button->setDown(true, true);
}

void ColorPickerView::didHide()
{
    // The tab index doubles as the mode number that willDisplay() reads back.
    if (modes)
        Preferences::setIntegerValue(currentModeKey, modes->currentTabIndex());
}

Color ColorPickerView::colorOfHSV() const
{
    return Color::fromHSV(hue, saturation, brightness);
}

void ColorPickerView::setPickerColor(Color color)
{
    ColorPicker* owner = picker;
    if (!owner)
        return;
    // Only the last write reports. The owner hears one change with all three values in place,
    // instead of two passing mixtures.
    owner->setDoubleValue(color.red, 0, false);
    owner->setDoubleValue(color.green, 1, false);
    owner->setDoubleValue(color.blue, 2, true);
}

void ColorPickerView::colorToUI()
{
    ColorPicker* owner = picker;
    if (!owner || !content)
        return;
    Color color = owner->color();
    // The fields show percentages, except hue, which is already in degrees: a red of 0.5 reads
    // 50.0. Hue, saturation and brightness come from the panel, so a colour dragged to grey does
    // not lose its hue.
    double shown[6] = { color.red * 100.0, color.green * 100.0, color.blue * 100.0, hue, saturation * 100.0,
        brightness * 100.0 };
    for (int i = 0; i < 6; ++i) {
        if (numberFields[i])
            numberFields[i]->setStringValue(oneDecimal(shown[i]), 0, false);
    }
    if (hexaField)
        hexaField->setStringValue(color.asString(false), 0, false);
    if (colorDisplay) {
        {
            WriteLockHold hold(colorDisplay->boxLock());
            colorDisplay->colors[0] = color;
        }
        colorDisplay->refresh(false);
        {
            WriteLockHold hold(colorDisplay->boxLock());
            colorDisplay->colorRefs[0] = nullptr;
        }
        colorDisplay->refresh(false);
    }
    // The hue slider beside the square is left out here and refreshed last, after the square has
    // been calibrated.
    for (int mode = 0; mode < ColorSliderSquareHue; ++mode) {
        if (sliders[mode])
            sliders[mode]->refresh(false);
    }
    if (colorWheel)
        colorWheel->refresh(false);
    if (colorSquare)
        colorSquare->calibrate();
    if (sliders[ColorSliderSquareHue])
        sliders[ColorSliderSquareHue]->refresh(false);
}

// Changes one of red, green and blue; index must be 0 to 2 and the picker not null, which handle()
// has checked. The other two are read from the picker to find the new hue, saturation and
// brightness. Raising green to 1 on pure red gives yellow: hue 60, saturation 1, brightness 1.
void ColorPickerView::setComponent(int index, double value)
{
    ColorPicker* owner = picker;
    double components[3] = { owner->doubleValue(0), owner->doubleValue(1), owner->doubleValue(2) };
    components[index] = value;
    Color color { 1, float(components[0]), float(components[1]), float(components[2]) };
    double h = 0;
    double s = 0;
    double v = 0;
    color.asHSV(h, s, v, true);
    hue = h;
    saturation = s;
    brightness = v;
    // Last, because the report makes colorToUI() read the three fields set above.
    owner->setDoubleValue(value, index, true);
}

void ColorPickerView::setFromHSV()
{
    setPickerColor(colorOfHSV());
}

bool ColorPickerView::handleComponentEdit(Control* control)
{
    // Fields and sliders 0 to 2 follow the picker's value order. A part missing from the template
    // is null and cannot match, since handle() rejects a null control.
    for (int index = 0; index < 3; ++index) {
        if (control == numberFields[index]) {
            // Fields hold percentages, the picker fractions: "50" becomes 0.5.
            setComponent(index, typedNumber(control->stringValue(0)) * 0.01);
            return true;
        }
        if (control == sliders[index]) {
            setComponent(index, control->doubleValue(0));
            return true;
        }
    }
    return false;
}

// Changes one of hue, saturation and brightness and keeps the other two as the panel has them. Hue
// and brightness each have two sliders, one in the rows and one beside the square or the wheel. A
// hue slider runs from 0 to 1, so 0.25 becomes 90 degrees, while the hue field is typed in
// degrees.
bool ColorPickerView::handleQuantityEdit(Control* control)
{
    if (control == numberFields[3])
        hue = typedNumber(control->stringValue(0));
    else if (control == numberFields[4])
        saturation = typedNumber(control->stringValue(0)) * 0.01;
    else if (control == numberFields[5])
        brightness = typedNumber(control->stringValue(0)) * 0.01;
    else if (control == sliders[ColorSliderHue] || control == sliders[ColorSliderSquareHue])
        hue = control->doubleValue(0) * 360;
    else if (control == sliders[ColorSliderSaturation])
        saturation = control->doubleValue(0);
    else if (control == sliders[ColorSliderBrightness] || control == sliders[ColorSliderWheelBrightness])
        brightness = control->doubleValue(0);
    else
        return false;
    setFromHSV();
    return true;
}

// A text of the wrong length leaves the colour, and the fields are written again from it.
void ColorPickerView::handleHexaEdit()
{
    ColorPicker* owner = picker;
    // Starts from the present colour, so a text that is not taken over writes the same colour
    // back, and that report restores the field.
    Color color = owner->color();
    color.assign(hexaField->stringValue(0));
    double h = 0;
    double s = 0;
    double v = 0;
    color.asHSV(h, s, v, true);
    hue = h;
    saturation = s;
    brightness = v;
    setPickerColor(color);
}

void ColorPickerView::handle(Message* message)
{
    // The message ID is tested before the cast below, which is valid only for control messages.
    if (!picker || !message || message->id() != ControlMessage::controlActionID)
        return;
    Control* control = static_cast<ControlMessage*>(message)->control;
    if (!control)
        return;
    if (handleComponentEdit(control) || handleQuantityEdit(control))
        return;
    if (control == hexaField)
        handleHexaEdit();
    else if (control == wheelMode && modes)
        modes->setCurrentTab(0, true, false);
    else if (control == spectrumMode && modes)
        modes->setCurrentTab(1, true, false);
}

void ColorPickerView::drawContent(RenderContext* context, Rectangle r)
{
    constexpr BoxCornerStyle hard = CornerHard;
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    // Four nested outlines form the shadow, from alpha 0.1 at the outside to 0.4 at the inside.
    // The body is drawn afterwards and ends 4 pixels short at the right and bottom, so the shadow
    // shows mainly along those two sides.
    for (int i = 1; i <= 4; ++i) {
        float inset = float(i);
        Rectangle shadow { r.left + inset, r.top + 5 - inset, r.right - inset, r.bottom - inset };
        context->strokeRoundBox(shadow, withAlpha(UIShadowColor, 0.1f * inset), hard, hard, hard, hard);
    }
    Rectangle body { r.left, r.top, r.right - 4, r.bottom - 4 };
    context->drawRoundBox(body, withAlpha(UIMiddleColor, 0.95f), hard, hard, hard, hard);
    context->strokeRoundBox({ r.left + 1, r.top + 1, r.right - 5, r.bottom - 5 }, withAlpha(UIVeryLightColor, 0.3f),
        hard, hard, hard, hard);
    context->strokeRoundBox(body, UIShadowColor, hard, hard, hard, hard);
}

} // namespace orvel
