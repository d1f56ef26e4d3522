#pragma once

#include "core/Lock.h"
#include "core/Timer.h"
#include "platform/linux/WindowContent.h"
#include "render/Color.h"
#include "ui/View.h"

#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

namespace orvel {

class Window;

// One entry of a render pass's flat list: the view, held by a reference until it is drawn,
// and its rectangles as they were when the list was built.
struct RenderViewInfo {
    View* view { nullptr };
    Rectangle absRect {};
    Rectangle absVisibleRect {};
};

// The root of a window's view tree. It keeps the areas that views asked to redraw and the
// absolute rectangles of every view of the tree, and on each render tick draws only the
// views that touch a dirty area, back to front, each clipped to that area. It also holds the
// window-wide input state shared by the window and the views; it is the content of its window,
// which hands it the input and the drawing.
class RootView : public View, public WindowContent {
public:
    RootView();
    ~RootView() override;

    // Marks the whole frame dirty.
    virtual void refresh();
    using View::refresh;
    // Merges the view's visible area into the dirty areas. Under structLock(); any thread.
    virtual void refreshView(View*);
    // A view of the tree asks to be drawn again. Its area is found at the next pass, under the
    // tree's locks, so that the asking takes none of them: a view refreshes while its caller
    // holds locks of its own. Under refreshRequestsLock(), which is taken last of all locks.
    void requestRefresh(View*);
    void withdrawRefresh(View*);
    static std::mutex& refreshRequestsLock();
    virtual bool needsRender();
    virtual void recomputeAbsVisibleRectForView(View*);
    // The view's frame in window coordinates.
    virtual Rectangle computeAbsRectForView(View*);
    // One render pass on the render thread; rc is locked by the caller.
    virtual void render(RenderContext* rc);

    // Input, drag and tooltip operations; routing, drag and drop and tooltips give them
    // their behaviour.
    virtual void startDrag(View* dragView, int x, int y, View* source);
    virtual void finishDrag(bool aborted, View* target, UndoAction** undo);
    // With a reference, or null.
    virtual View* findFrontMostViewAt(int x, int y);
    virtual void setFirstResponder(View*);
    // The front-most shown view that holds the window's keys (a dialog waiting for an answer),
    // retained, or null.
    View* retainedKeyHolder();
    // Where keys and commands go, retained: the first responder, or the key holder when the
    // responder lies outside it (the holder then becomes the first responder); null when
    // there is neither.
    View* retainedKeyTarget();
    void timeForTooltip() override;
    void removeTooltip() override;
    virtual void subscribeRollOver(View*);
    virtual void unsubscribeRollOver(View*);
    virtual void subscribeNoticeRootMouseEvents(View*);
    virtual void unsubscribeNoticeRootMouseEvents(View*);
    virtual bool notifyRootMouseEvent(Event&);
    // The same views, offered a named key.
    virtual bool notifyRootKeyEvent(const Event&);
    virtual void renderThreadSpendTime();
    virtual void processMouseMove(int x, int y);
    virtual void finishAnyAbortingDrag();

    // Only the size counts: the frame keeps its origin at (0, 0).
    void setFrame(Rectangle frame) override;

    // As its window's content (RootViewWindowContent.cpp, RootViewInputRouting.cpp and
    // RootViewDragAndDrop.cpp).
    void retainContent() override;
    void releaseContent() override;
    void attachToWindow(Window*) override;
    // Ends the keyboard focus.
    void windowClosing() override;
    RootView* asRootView() override { return this; }
    Rectangle contentFrame() override;
    void setContentFrame(Rectangle) override;
    void refreshContent() override;
    bool contentNeedsRender() override;
    void renderContent(RenderContext*) override;
    void spendRenderThreadTime() override;
    bool interceptMouseEvent(Event&) override;
    void pointerMoved(int x, int y) override;
    void deliverPress(Event&) override;
    void deliverRelease(Event&, bool deliver) override;
    void deliverDrag(Event&) override;
    void letMouseGo() override;
    void deliverScroll(Event&) override;
    void deliverKey(Event&) override;
    // An open menu takes the key first; else F10 or Alt alone opens the window's menu bar.
    bool interceptKey(Event&) override;
    bool dragUpdate(int x, int y) override;
    bool dragRelease(int x, int y) override;
    void beginDragFromOutside(const std::vector<Object*>& objects, int x, int y) override;
    void abortDrag() override;
    void dropRefusedAt(int x, int y) override;
    bool handOverDragToSystem() override;
    void validateMenuItem(MenuItem&) override;
    void performMenuCommand(int menuID) override;
    // Paints the background.
    void drawContent(RenderContext*, Rectangle rect) override;
    // The end of the command chain: the application object, when there is one.
    void handleMenuMessage(int id) override;
    void updateMenuItem(MenuItem*) override;

    // Answers false, with L merged further, when a view overlapped several dirty areas; the
    // caller empties F and starts again.
    bool renderGenerateFlatLists(View* v, std::vector<RenderViewInfo>& F, std::vector<Rectangle>& L);
    void recomputeAbsVisibleRectForSubViews(View* v, Rectangle abs, Rectangle visible);

    std::vector<Rectangle> dirtyRects();

    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color color) { m_backgroundColor = color; }
    // A palette colour read at every draw; null uses backgroundColor().
    Color* backgroundColorRef() const { return m_backgroundColorRef; }
    void setBackgroundColorRef(Color* color) { m_backgroundColorRef = color; }
    bool drawBorder() const { return m_drawBorder; }
    void setDrawBorder(bool draw) { m_drawBorder = draw; }
    bool drawTitleGradient() const { return m_drawTitleGradient; }
    void setDrawTitleGradient(bool draw) { m_drawTitleGradient = draw; }
    float titleGradientHeight() const { return m_titleGradientHeight; }
    void setTitleGradientHeight(float h) { m_titleGradientHeight = h; }

    Window* window() const { return m_window; }
    void setWindow(Window* window) { m_window = window; }
    View* firstResponder() const { return m_firstResponder; }
    View* mouseDownView() const { return m_mouseDownView; }
    void setMouseDownView(View* view) { m_mouseDownView = view; }
    int virtualScreenID() const { return m_virtualScreenID; }
    int mouseX() const { return m_mouseX; }
    // Running while a tooltip is shown.
    const Timer& tooltipClock() const override { return m_tooltipClock; }
    // The tooltip bubble, not retained; null until the first tooltip.
    View* tooltipView() const { return m_tooltipView; }
    // An in-window drag moves its image with the pointer.
    bool dragInProgress() const override { return m_dragging; }
    // The image of the drag in progress, not retained; null when none. Under dragLock().
    View* dragView() const { return m_dragView; }
    // The image sliding back after an aborted drag, not retained; null when none.
    View* abortingDragView() const { return m_abortingDragView; }
    // Guards the drag state; the window takes it after its own lock, before setFrameLock().
    Lock& dragLock() { return m_dragLock; }
    // The source moves itself here right after startDrag to be told through
    // noticeClearedDragFinished instead; the reference comes along.
    void clearDragSource();
    int mouseY() const { return m_mouseY; }

private:
    bool offerToKeyHolder(const Event&);
    friend class View;

    bool offerToRootEventViews(const Event&, bool (View::*offer)(const Event&));
    void deliverPressToCapture(Event&);
    void deliverPressToHit(Event&);
    // Whether the point lies in the window where no other program's window covers it: a drag
    // elsewhere is not the window's, and one of files goes on as the system's.
    bool showsPointAt(int x, int y);
    bool handOverDragNoLock();

    // What the root keeps of a view that leaves its tree.
    void forgetView(View*);
    void appendDirtyRect(Rectangle);

    std::set<View*> m_rollOverViews;
    // Guards m_rollOverViews and m_rollOverView.
    Lock m_rollOverLock;
    Lock m_dragLock;
    View* m_rollOverView { nullptr };
    std::set<View*> m_rootMouseEventViews;
    Lock m_rootMouseEventLock;
    // Pairwise without overlap; guarded by viewLock().
    std::vector<Rectangle> m_dirtyRects;
    // Under refreshRequestsLock(): the views of the tree that asked to be drawn again since the
    // last pass, in the order they asked. A view leaves with the tree (updateRootView), so each
    // one here lives.
    std::vector<View*> m_refreshRequests;
    std::unordered_set<View*> m_refreshRequested;
    // Under structLock(): the areas of the views that asked go into the dirty areas.
    void takeRefreshRequests();
    Color m_backgroundColor { 1, 0, 0, 0 };
    Color* m_backgroundColorRef { nullptr };
    bool m_drawBorder { false };
    bool m_drawTitleGradient { false };
    float m_titleGradientHeight { 70.0f };
    View* m_firstResponder { nullptr };
    int m_virtualScreenID { -1 };
    View* m_mouseDownView { nullptr };
    View* m_dropHighlightView { nullptr };
    bool m_dragging { false };
    bool m_dragToSystem { false };
    View* m_dragView { nullptr };
    View* m_abortingDragView { nullptr };
    View* m_dragSource { nullptr };
    View* m_abortingDragSource { nullptr };
    View* m_clearedDragSource { nullptr };
    int m_dragLastX { 0 };
    int m_dragLastY { 0 };
    int m_dragViewStartX { 0 };
    int m_dragViewStartY { 0 };
    View* m_autoScrollView { nullptr };
    // The tooltip box, made on first use.
    View* m_tooltipView { nullptr };
    Window* m_window { nullptr };
    double m_lastTickTime { -1.0 };
    int m_mouseX { -1 };
    int m_mouseY { -1 };
    Timer m_tooltipClock;
};

// The deepest visible view of v's sub-tree at (x, y) in window coordinates, whether or not
// it takes mouse events, with a reference; null when none. For roll-over and tooltips, which
// skip views transparent for tooltips (forTooltip).
View* findFrontMostViewAtSubViews(View* v, int x, int y, bool lock, bool forTooltip);

} // namespace orvel
