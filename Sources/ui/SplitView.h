#pragma once

#include "core/Timer.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "ui/View.h"

#include <atomic>
#include <mutex>

namespace orvel {

// 0: panes one above the other; any other value: side by side.
enum SplitViewOrientation : int {
    SplitViewPanesStacked = 0,
    SplitViewPanesSideBySide = 1,
};

// Lays out its first two sub-views side by side or one above the other, with a divider the
// user drags between them. The position is the fraction of the space left after the divider
// that the first pane gets; a pane squeezed to its minimum keeps that pixel size while the
// split view is resized. The position can also glide to a new value on the render thread.
//
// Position changes from the main thread and from animation steps on the render thread both
// run under View::setFrameLock() held for writing.
class SplitView : public View, public ApplicationRenderThreadPeriodical {
public:
    static constexpr int dividerThickness = 7;
    // Position units per second while animating.
    static constexpr double animationSpeed = 10;

    SplitView();
    ~SplitView() override;

    virtual void setOrientation(SplitViewOrientation);
    // Clamped to 0..1 and kept clear of the panes' minimums.
    virtual void setSplitPosition(double position);
    // The first pixel of the divider along the extent.
    virtual int splitPosPixels();
    virtual void calibrate();
    // Takes effect at the next setSplitPosition.
    virtual void setMinSubviewSizes(int first, int second);
    virtual void animateScrollToPos(double position);
    virtual void abortAnimateScroll();
    void renderThreadSpendTime() override;
    // One animation step of the given length; the render tick passes the time since the last.
    void advanceAnimation(double seconds);

    Object* clone() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("SPVI"); }
    void copyTo(View* target) const override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    void notifyFrameChanged() override;
    void enterRollOver() override;
    void exitRollOver() override;
    // The divider's active area, between the insets.
    void rolloverSubarea(Rectangle&) override;
    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    void mouseDrag(const Event&) override;
    // SplitViewDrawing.cpp.
    void drawContent(RenderContext*, Rectangle r) override;

    bool isSideBySide() const { return orientation != SplitViewPanesStacked; }

    // Under setFrameLock() for writing; read by drawing, which holds it for reading.
    double position { 0.5 };
    SplitViewOrientation orientation { SplitViewPanesStacked };
    int dividerInsetStart { 0 };
    int dividerInsetEnd { 0 };
    int minFirstSize { 0 };
    int minSecondSize { 0 };
    std::atomic<bool> dragging { false };
    int lastDragX { 0 };
    int lastDragY { 0 };
    bool firstAtMinimum { false };
    bool secondAtMinimum { false };
    bool drawDotLine { true };
    std::atomic<bool> animating { false };
    std::atomic<double> animationTarget { 0 };
    // 0..6; other values draw nothing.
    int dividerStyle { 0 };

private:
    // Height when stacked, width side by side.
    float extent() const;
    // The space the panes share.
    float panesLength() const { return extent() - dividerThickness; }
    bool inDividerArea(double x, double y);

    // SplitViewDrawing.cpp.
    struct DividerGeometry;
    void drawDivider(RenderContext*, const DividerGeometry&) const;

    // Measures the time between animation steps; the main thread restarts it and the render
    // thread reads it.
    std::mutex m_stepTimerLock;
    Timer m_stepTimer;
};

} // namespace orvel
