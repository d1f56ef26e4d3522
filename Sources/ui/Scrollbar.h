#pragma once

#include "render/Color.h"
#include "ui/Control.h"

#include <atomic>

namespace orvel {

enum ScrollbarSkin : int {
    ScrollbarSkinDefault = 0,
    // The full-screen column lists.
    ScrollbarSkinFullScreen = 1,
    // A scroll view's framed look: a bar alone, and a bar that meets the corner box.
    ScrollbarSkinFramed = 2,
    // Without a track: the lists of floating dialogs.
    ScrollbarSkinNoTrack = 3,
    ScrollbarSkinFramedCorner = 4,
    // A track lightest at both ends.
    ScrollbarSkinTwoHalves = 5,
    // A knob in the middle grey.
    ScrollbarSkinMiddleKnob = 6,
};

// The scroll bar a scroll view makes for each direction and drives. Value 0 of the control
// is the knob's start as a fraction of the track, size the fraction it covers, so the
// value runs from 0 to 1 - size. A press on the knob drags it; a press beside it moves one
// knob length, one visible page. Every change reaches the handler, the scroll view, as a
// value change. Not serialised: only scroll views make them.
class Scrollbar : public Control {
public:
    // The shortest knob, however little of the content shows.
    static constexpr int minimumKnobLength = 20;

    Scrollbar();
    ~Scrollbar() override;

    // The thickness of every bar, and of the corners and strips scroll views keep for them.
    static float defaultWidth() { return 18.0f; }
    // The skin new bars take.
    static std::atomic<int> itsDefaultSkin;

    // Limited to 0..1; lowers the value, without a report, when it no longer fits.
    virtual void setSize(double size);
    double size() const;

    // The knob along the track, in pixels.
    void findBarPixSizePos(int& pos, int& length) const;
    bool isDragging() const { return m_dragging.load(); }

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void mouseDrag(const Event&) override;
    void leftMouseUp(const Event&) override;
    // ScrollbarDrawing.cpp.
    void drawContent(RenderContext*, Rectangle r) override;

    // Set directly by the scroll view, which refreshes the bar; read by drawing.
    // A ScrollbarSkin; unknown values draw as the default.
    std::atomic<int> skin;
    // 1 vertical, 0 horizontal.
    std::atomic<int> orientation { 1 };

private:
    struct Colors {
        Color knobFill;
        Color knobOutline;
        Color grip;
    };

    bool isVertical() const { return orientation == 1; }
    double trackLength() const;
    double along(const Event&) const;
    static void knobPixels(double trackLength, double value, double size, int& pos, int& length);

    // ScrollbarDrawing.cpp.
    Colors colors() const;
    void drawTrack(RenderContext*, Rectangle track) const;
    void drawKnob(RenderContext*, int pos, int length, const Colors&) const;
    // A box along the bar from start to end, across from `from` to `to`.
    Rectangle alongBox(float start, float end, float from, float to) const;

    // Under controlLock().
    double m_size { 1.0 };
    // Main thread.
    double m_lastDragPosition { 0 };
    // Also read by drawing.
    std::atomic<bool> m_dragging { false };
};

} // namespace orvel
