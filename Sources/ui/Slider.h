#pragma once

#include "render/Color.h"
#include "ui/Control.h"

#include <atomic>

namespace orvel {

enum SliderStyle : int {
    SliderStyleStandard = 0,
    SliderStyleFullScreen = 1,
    // A ramp of bars, the volume look, always lying down; it has no knob.
    SliderStyleRamp = 2,
    SliderStyleFullScreenRamp = 3,
};

// A value slider: value 0 of the control as a fraction 0..1, shown as a track with a
// knob, lying or standing, or as a ramp of bars.
//
// While the user works it, the handler hears tracking began (at the press), value changed
// (for each step) and tracking ended (at the release), each as far as messageMask lets it.
class Slider : public Control {
public:
    // Along the slider.
    static constexpr int knobLength = 40;

    Slider();
    ~Slider() override;

    // The thickness layout code gives sliders.
    static double defaultWidth() { return 12.0; }

    // Where the knob starts along the slider (ramps: where the lit part ends), in pixels.
    int findSlidePixPos() const;
    bool isDragging() const { return m_dragging.load(); }

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void mouseDrag(const Event&) override;
    void leftMouseUp(const Event&) override;
    // SliderDrawing.cpp.
    void drawContent(RenderContext*, Rectangle r) override;

    Object* clone() const override;
    void copyTo(View* target) const override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("CSLD"); }

    // Written under controlLock() for writing, then refresh(false); read under it by drawing.
    // A SliderStyle; other values draw nothing and take input as the standard style.
    int style { SliderStyleStandard };
    // 1 standing, any other value lying.
    int orientation { 0 };
    // 0: track and ramp colours from the dark text grey; other values: the middle grey.
    int trackColorMode { 0 };

private:
    struct Colors {
        Color track;
        Color knobFill;
        Color outline;
    };

    static bool isRamp(int style) { return style == SliderStyleRamp || style == SliderStyleFullScreenRamp; }
    // Ramps lie down whatever orientation says.
    static bool isVertical(int style, int orientation) { return orientation == 1 && !isRamp(style); }
    // The pixels the knob's start moves over: the extent less the knob.
    static double travel(int style, double extent) { return isRamp(style) ? extent : extent - knobLength; }
    static int slidePixPos(int style, double extent, double value);

    // Under controlLock(): the length along the slider, and the pointer's position along it.
    double extentNoLock() const;
    double alongNoLock(const Event&) const;

    // SliderDrawing.cpp, under controlLock(). False for styles without colours.
    bool colorsNoLock(Colors&) const;
    void drawStandingKnob(RenderContext*, Rectangle r, int pos, const Colors&) const;
    void drawLyingKnob(RenderContext*, Rectangle r, int pos, const Colors&) const;
    void drawRamp(RenderContext*, Rectangle r, const Colors&) const;

    // Main thread.
    double m_pressPosition { 0 };
    // The press was taken, so the release ends a tracking.
    bool m_tracking { false };
    // Also read by drawing.
    std::atomic<bool> m_dragging { false };
};

} // namespace orvel
