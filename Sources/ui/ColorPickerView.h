#pragma once

#include "core/MessageHandler.h"
#include "render/Color.h"
#include "ui/ColorSliderMode.h"
#include "ui/View.h"

#include <atomic>

namespace orvel {

class BoxView;
class Button;
class ColorPicker;
class ColorSlider;
class ColorSquare;
class ColorWheel;
class Control;
class TabView;
class TextField;

// The panel a colour picker opens in its window's root view, just below its swatch: a hue and
// saturation wheel with a brightness slider, or a saturation and brightness square with a hue
// slider, then red, green, blue, hue, saturation and brightness sliders with their number
// fields and a hexadecimal field. Every edit goes straight into the picker's values.
//
// Hue, saturation and brightness are kept beside the picker's colour so that a grey or black
// keeps the hue and saturation the user chose. They are written by the main thread and read
// by drawing.
class ColorPickerView : public View, public MessageHandler {
public:
    // The preference that keeps the last mode: 0 wheel, 1 spectrum.
    static constexpr const char* currentModeKey = "ColorPicker_CurrentMode";
    explicit ColorPickerView(ColorPicker* picker);
    ~ColorPickerView() override;

    // Places the panel below the swatch, or above it, inside the root view.
    virtual void calibrate();
    // The reports of the panel's own controls.
    void handle(Message*) override;
    void drawContent(RenderContext*, Rectangle r) override;

    // Shows the stored mode.
    void willDisplay();
    // Stores the mode shown.
    void didHide();
    // Writes the colour into every part.
    void colorToUI();
    // The picker's colour, with one report to its owner.
    void setPickerColor(Color);
    // The colour shown by the panel's hue, saturation and brightness.
    Color colorOfHSV() const;

    // Cleared by the picker when it goes first.
    std::atomic<ColorPicker*> picker { nullptr };
    // The panel's parts; retained.
    View* content { nullptr };
    ColorSlider* sliders[colorSliderModeCount] {};
    ColorSquare* colorSquare { nullptr };
    ColorWheel* colorWheel { nullptr };
    std::atomic<double> hue { 0 };
    std::atomic<double> saturation { 0 };
    std::atomic<double> brightness { 0 };

    // Found by string id in content; not retained.
    TabView* modes { nullptr };
    Button* wheelMode { nullptr };
    Button* spectrumMode { nullptr };
    TextField* numberFields[6] {};
    TextField* hexaField { nullptr };
    BoxView* colorDisplay { nullptr };

private:
    void findParts();
    void makeEditingParts();
    void setModeIcons();
    // The report of a number field or a slider; false when it was no such part.
    bool handleComponentEdit(Control*);
    bool handleQuantityEdit(Control*);
    void handleHexaEdit();
    // Red, green or blue set alone, the other two kept.
    void setComponent(int index, double value);
    void setFromHSV();
};

} // namespace orvel
