#pragma once

#include "render/Color.h"
#include "ui/Control.h"

#include <atomic>

namespace orvel {

class ColorPickerView;

// The colour control: a swatch holding one colour as three values (0 red, 1 green, 2 blue,
// each 0..1) that opens the editing panel below itself when pressed. A press of the swatch
// again, a press anywhere outside swatch and panel, or unlinking the swatch closes it. The
// owner hears every edit as a value-changed report while the user works.
//
// Its stored form is Control's.
class ColorPicker : public Control {
public:
    ColorPicker();
    ~ColorPicker() override;

    // Opens or closes the panel; the panel is made at the first opening and kept.
    virtual void setDown(bool open);

    bool isDown() const { return m_down.load(); }
    // Not retained; null until the first opening.
    ColorPickerView* pickerView() const { return m_pickerView; }
    // The three values as an opaque colour.
    Color color() const;

    void unlink() override;
    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    bool rootMouseEvent(const Event&) override;
    void notifyFrameChanged() override;
    // Also writes the colour into an open panel's parts when the change is reported.
    void setDoubleValue(double v, int index, bool send) override;
    void drawContent(RenderContext*, Rectangle r) override;

    Object* clone() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("COPK"); }

private:
    std::atomic<bool> m_down { false };
    ColorPickerView* m_pickerView { nullptr };
};

} // namespace orvel
