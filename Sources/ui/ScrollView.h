#pragma once

#include "core/MessageHandler.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "render/Color.h"
#include "ui/Scrollbar.h"
#include "ui/View.h"

#include <atomic>

namespace orvel {

class BoxView;

// Shows its first sub-view, the content, through a window of its own size, with a
// horizontal and a vertical Scrollbar made on first need along its bottom and right edges.
// The bars hold the scroll position: a bar's value is the fraction of the content lying
// before the visible area, its size the visible fraction.
//
// Besides scrolling it offers wheel scrolling, centring of small content, content that
// follows the visible width or height, a rubber-band selection for its content, automatic
// scrolling while something is dragged near its edges, a drop highlight and a framed look.
// Not serialisable: the list and table builders make one in code and link the content first.
class ScrollView : public View, public MessageHandler, public ApplicationMainThreadPeriodical {
public:
    // The thickness kept for each bar.
    static constexpr float barWidth = 18;
    // Drag auto-scroll: the edge band, the wait before scrolling and the pixels per run.
    static constexpr float autoScrollEdge = 10;
    static constexpr double autoScrollWait = 0.5;
    static constexpr double autoScrollStep = 16;
    static constexpr double tickInterval = 1.0 / 30;

    ScrollView();
    ~ScrollView() override;

    virtual void setCenterHorizontally(bool);
    virtual void setCenterVertically(bool);
    // Brings the bars, the corner and border boxes and the content's position into line with
    // the current frames. At most two calls nest: setting frames here calls back.
    virtual void calibrate();
    // The content origin the bars imply; (0, 0) without content.
    virtual void scrollCoords(float& x, float& y);
    // Scrolls so that the content origin becomes (x, y), both 0 or negative.
    virtual void scrollTo(float x, float y);
    void mainThreadSpendTime() override;
    // Value changes of the two bars.
    void handle(Message*) override;

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    void rightMouseDown(const Event&) override;
    void rightMouseUp(const Event&) override;
    void scrollWheel(const Event&) override;
    void mouseDrag(const Event&) override;
    void enterDragAutoScroll() override;
    void exitDragAutoScroll() override;
    View* redirectFirstResponderTo() override;
    void enterDropHighlight(float x, float y, const TypeSet&) override;
    void exitDropHighlight() override;
    float widthWithoutScroller() override;
    float heightWithoutScroller() override;
    // ScrollViewDrawing.cpp.
    void drawContent(RenderContext*, Rectangle r) override;
    void notifySubviewFrameChanged(View* sub) override;
    void notifyFrameChanged() override;
    bool notifySubviewShouldScrollTo(float x, float y) override;
    View* doAutoScrollDragModeView(float x, float y) override;
    bool handleDropZoneForSubView() override;
    View* dropRedirectToView() override;

    // The first sub-view, without a reference; null when there is none.
    View* contentView() const;

    // Assigned directly by builders before the first calibrate.
    int framedLook { 0 };
    ScrollbarSkin scrollbarSkin { ScrollbarSkinDefault };
    BoxView* borderView { nullptr };
    // A palette colour; never owned.
    Color* cornerColor;
    bool wheelScrollsHorizontally { false };
    bool hScrollerAllowed { true };
    bool vScrollerAllowed { true };
    // Read by drawing.
    std::atomic<bool> dropHighlighted { false };
    bool fitContentWidth { false };
    bool fitContentHeight { false };
    // Linked into the scroll view, which owns them through the tree.
    Scrollbar* hScroller { nullptr };
    Scrollbar* vScroller { nullptr };
    BoxView* cornerView { nullptr };
    // The rubber band, in the content view's coordinates; read by drawing without a lock.
    std::atomic<bool> zoneSelecting { false };
    std::atomic<int> zoneStartX { 0 };
    std::atomic<int> zoneStartY { 0 };
    std::atomic<int> zoneCurrentX { 0 };
    std::atomic<int> zoneCurrentY { 0 };
    int calibrateDepth { 0 };
    bool centerHorizontally { false };
    bool centerVertically { false };
    bool zoneSelectionEnabled { false };
    // Timer::timeStamp seconds.
    double lastTickTime { 0 };
    double autoScrollX { 0 };
    double autoScrollY { 0 };
    double autoScrollDelay { 0 };

private:
    struct Layout {
        float width { 0 };
        float height { 0 };
        float visibleWidth { 0 };
        float visibleHeight { 0 };
        bool wantH { false };
        bool wantV { false };
    };

    // Steps of calibrate, under setFrameLock() (write) and structLock() (read).
    Layout decideBars(View* content, Rectangle contentFrame) const;
    void calibrateHorizontal(const Layout&, Rectangle& contentFrame);
    void calibrateVertical(const Layout&, Rectangle& contentFrame);
    void placeBars(const Layout&);
    void centreContent(const Layout&, Rectangle& contentFrame) const;
    void calibrateBorder();

    Scrollbar* makeBar(int orientation, int frameFlags);
    static bool isShown(const Scrollbar* bar) { return bar && bar->isVisible(); }
    static void hideBar(Scrollbar*);
    static void moveBarBy(Scrollbar*, double delta);
    // Under the tree locks. True when the band moved and the content must hear of it.
    bool stepZoneSelection(View* content);
    void stepDragAutoScroll(View* content, double elapsed);
    // The normalised rubber band in the content's coordinates.
    Rectangle zoneRect() const;
    void sendZoneSelection(ZoneSelectionMessage, int modifiers);
    // The content, retained for the caller; null without one.
    View* retainedContent() const;
    void forwardRightClick(const Event&, bool down);
};

} // namespace orvel
