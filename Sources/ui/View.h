#pragma once

#include "core/Lock.h"
#include "core/Object.h"
#include "core/RWLock.h"
#include "core/Rectangle.h"
#include "core/String.h"
#include "ui/FrameFlags.h"
#include "ui/RectangleGeometry.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <set>
#include <vector>

namespace orvel {

class List;
class MessageHandler;
class PullDownMenu;
class RenderContext;
class RootView;
class SpecialBehaviorChangeHandler;
class Stream;
class UndoAction;
class ViewChangeSpy;
struct Event;
struct MenuItem;

// The look of a pull-down menu; defined with the menu.
enum PullDownMenuSkin : int;

// Phases of a rubber-band selection handed to the content of a table.
enum ZoneSelectionMessage : int {
    ZoneSelectionStart = 0,
    ZoneSelectionUpdate = 1,
    ZoneSelectionEnd = 2,
};

using TypeSet = std::set<ObjectTypeID>;

// A node of a window's view tree: a frame in its superview's coordinates (origin at the
// superview's top-left corner, y down), the sub-views it owns from back to front, and the
// RootView of the window it is in.
//
// Input arrives on the main thread and drawing runs on the render thread, so every change of
// a tree or of a frame, from any thread, goes through the class-wide locks: tree changes take
// setFrameLock() and structLock() for writing, frame changes setFrameLock() for writing and
// structLock() for reading, and a render pass holds both for reading.
class View : public Object {
public:
    View();
    ~View() override;

    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Identity and the two serialised forms (ViewSerialization.cpp).
    Object* clone() const override;
    void serialize(Stream&) const override;
    void deserialize(Stream&) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("VIEW"); }

    // Builds a template and links its top-level views into this view, in template order.
    virtual void linkViewsFromXMLString(const char* xml);

    // Tree.
    virtual void link(View* parent);
    virtual void unlink();
    virtual bool linked() const;
    virtual void moveToFront();
    virtual void moveToBack();

    // Frames.
    virtual void setFrame(Rectangle frame);
    virtual void setFrameFlags(int flags);
    // Centres the view in its superview in both directions; a view without one stays put.
    virtual void center();

    // Queues the view's visible area for redrawing (ViewDrawing.cpp).
    virtual void refresh(bool full);
    virtual void deleteAllSubViews();

    // Input: routed by the window through the RootView.
    virtual bool handleMouseEvent(const Event&);
    virtual void leftMouseDown(const Event&);
    virtual void leftMouseUp(const Event&);
    virtual void rightMouseDown(const Event&);
    virtual void rightMouseUp(const Event&);
    virtual void middleMouseDown(const Event&);
    virtual void middleMouseUp(const Event&);
    virtual void keyDown(const Event&);
    virtual void keyUp(const Event&);
    virtual void scrollWheel(const Event&);
    virtual void mouseDrag(const Event&);
    virtual void insertText(const Event&);
    virtual void enterRollOver();
    virtual void exitRollOver();
    virtual void enterDragAutoScroll();
    virtual void exitDragAutoScroll();
    virtual void setNeedsRollOver(bool);
    virtual void rolloverSubarea(Rectangle&);
    virtual void setNeedsRootMouseEvents(bool);
    virtual bool rootMouseEvent(const Event&);
    // A view that takes every mouse event first also sees the window's named keys first
    // (arrows, Return, Escape, F10), as an open menu does: true takes the key.
    virtual bool rootKeyEvent(const Event&);
    virtual bool canBecomeFirstResponder();
    // A dialog that waits for an answer: while it is shown it takes every key and command of
    // its window, whichever view was clicked last (RootView routes them to it).
    virtual bool holdsWindowKeys();
    // Tab, Return, Enter or Escape reaching such a view while one of its own sub-views has the
    // keyboard; true takes the key.
    virtual bool dialogNavigationKey(const Event&);
    virtual void enterFirstResponder();
    virtual void exitFirstResponder();
    virtual View* redirectFirstResponderTo();
    virtual void handleMenuMessage(int id);
    virtual void updateMenuItem(MenuItem*);

    // Drag and drop inside a window.
    virtual void setDragTypes(const TypeSet&);
    virtual void setDragAndDropLocalExceptionTypes(const TypeSet&);
    virtual bool isDragAndDropLocalException(const TypeSet&);
    virtual void setDropAcceptedTypes(const TypeSet&);
    virtual bool dropAccept(float x, float y, const TypeSet& types, const std::vector<Object*>& objects);
    virtual void dropObjects(float x, float y, const std::vector<Object*>&, UndoAction**);
    virtual void enterDropHighlight(float x, float y, const TypeSet&);
    virtual void exitDropHighlight();
    virtual void terminateDropHighlight();
    virtual bool transparentForDrop();

    // Moves the view so that r (in its own coordinates) comes into sight (ViewDrawing.cpp).
    virtual void scrollToRect(Rectangle r);

    // Searches by string ID; the answers carry a reference that the caller drops.
    virtual View* findSubViewWithStringID(const String& id);
    virtual void findAllSubViewsWithStringID(const String& id, std::vector<View*>& out);

    // Contextual menus.
    virtual void setContextualMenuItems(const std::vector<MenuItem>&, PullDownMenuSkin);
    virtual void openContextualMenu(const Event&);
    bool hasContextualMenu() const;
    virtual void handleContextualMenuMessage(int id);
    virtual void updateContextualMenuItem(MenuItem*);

    virtual void setSpecialViewBehaviourSubViews(SpecialViewBehaviour);
    // Gives the handler to every control of the sub-tree, not to this view itself.
    virtual void setMessageHandlerSubViews(MessageHandler*);
    // Copies this view's fields and clones of its sub-views into target.
    virtual void copyTo(View* target) const;

    virtual void serializeView(Stream&, int version) const;
    virtual void deserializeView(Stream&, int version);

    virtual float widthWithoutScroller();
    virtual float heightWithoutScroller();

    // Drawing hooks, on the render thread, with the context set to the view's own coordinates
    // and clipped to the part of it being redrawn; r is (0, 0, width, height).
    virtual void willDraw(RenderContext*, Rectangle r);
    virtual void drawContent(RenderContext*, Rectangle r);
    virtual void didDraw(RenderContext*, Rectangle r);

    virtual void notifySubviewFrameChanged(View* sub);
    virtual void notifyFrameChanged();
    virtual void noticeDragFinished(bool aborted, View* target, UndoAction**);
    virtual void noticeClearedDragFinished(bool aborted, View* target);
    virtual void noticeDragWillDropToView(View*);
    // Asked by a sub-view's scrollToRect; a superview that scrolls answers true.
    virtual bool notifySubviewShouldScrollTo(float left, float top);
    virtual void notifyContextualMenuWillBegin(const Event&);
    virtual void notifyDropFinished();
    // The pointer let go of a drag over the view, which refused it there: the view may say why.
    virtual void noticeDropRefused(float x, float y);
    virtual void notifyDroppingStart(View*);
    virtual void notifyDroppingEnd(View*);
    virtual View* doAutoScrollDragModeView(float x, float y);

    // Sets rootView on the whole sub-tree and clears what the old root kept of it.
    virtual void updateRootView(RootView* root);
    // The automatic resizing step, called on each sub-view when this view's size changed.
    virtual void adjustSuperFrameChanged(float dw, float dh);
    virtual void handleZoneSelection(ZoneSelectionMessage, Rectangle, int modifiers);
    virtual bool handleDropZoneForSubView();
    virtual bool dropCanFullUpdate(const std::vector<Object*>&);
    virtual void dropFullUpdate(const std::vector<Object*>&);
    virtual bool dropRequireFullUpdate(const TypeSet&);
    virtual View* dropRedirectToView();
    virtual bool superScrollViewCanShowHScroller();
    virtual bool superScrollViewCanShowVScroller();
    virtual void subViewFirstResponderEnter();
    virtual void subViewFirstResponderExit();

    virtual void serializeSubViewList(Stream&, int version) const;
    virtual void deserializeSubViews(Stream&, int version);
    virtual void serializeViewPosition(Stream&, int version) const;
    virtual void deserializeViewPosition(Stream&, int version);

    // The entry points of the window and the RootView; layout editing intercepts them, in the
    // normal mode each forwards to the operation of the same name.
    virtual void spBehav_drawContent(RenderContext*, Rectangle r);
    virtual void spBehav_drawContentBorderName(RenderContext*, Rectangle r);
    virtual bool spBehav_handleMouseEvent(const Event&);
    virtual void spBehav_leftMouseDown(const Event&);
    virtual void spBehav_leftMouseUp(const Event&);
    virtual void spBehav_mouseDrag(const Event&);
    virtual bool spBehav_canBecomeFirstResponder();
    virtual void spBehav_enterFirstResponder();
    virtual void spBehav_exitFirstResponder();
    virtual void spBehav_keyDown(const Event&);
    virtual void spBehav_keyUp(const Event&);
    virtual bool spBehav_dropAccept(float x, float y, const TypeSet& types, const std::vector<Object*>& objects);
    virtual void spBehav_dropObjects(float x, float y, const std::vector<Object*>&, UndoAction**);
    virtual bool spBehav_transparentForDrop();
    virtual void spBehav_handleMenuMessage(int id);
    virtual void spBehav_updateMenuItem(MenuItem*);
    virtual void spBehav_deleteSelection();
    virtual void spBehav_moveSelectionToSuperView();
    virtual void spBehav_deleteObjectWithSameName();
    virtual void spBehav_removeSelectedTab();

    // Templates and searches (ViewSerialization.cpp).
    // Adds each top-level view of the template to out; a template that does not parse adds
    // nothing.
    static void viewsFromXMLString(const char* xml, List& out);
    // Without lock and without reference.
    View* findSubViewWithStringIDRefNoLock(const String& id);
    // Prints the sub-tree to standard output.
    void dumpStruct(int depth);

    // Reads of the fields. frame() and the absolute rectangles are taken under viewLock().
    Rectangle frame() const;
    Rectangle absRect() const;
    Rectangle absVisibleRect() const;
    int frameFlags() const { return m_frameFlags; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    String stringID() const;
    void setStringID(const String&);
    View* superView() const { return m_superView; }
    // Whether the view is `ancestor` or lies below it. Under structLock().
    bool isWithin(const View* ancestor) const
    {
        for (const View* up = this; up; up = up->m_superView) {
            if (up == ancestor)
                return true;
        }
        return false;
    }
    // Whether some view above this one is hidden, so that nothing of it is drawn. Under structLock().
    bool liesInHiddenView() const
    {
        for (const View* up = m_superView; up; up = up->m_superView) {
            if (!up->m_visible)
                return true;
        }
        return false;
    }
    RootView* rootView() const { return m_rootView; }
    // Back to front; read under structLock().
    const std::list<View*>& subViews() const { return m_subViews; }
    bool refreshPending() const { return m_refreshPending; }
    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool);
    bool isDragImage() const { return m_dragImage; }
    void setDragImage(bool dragImage) { m_dragImage = dragImage; }
    bool tabStop() const { return m_tabStop; }
    void setTabStop(bool tabStop) { m_tabStop = tabStop; }
    bool isFirstResponder() const { return m_isFirstResponder; }
    bool dragAndDropLocal() const { return m_dragAndDropLocal; }
    void setDragAndDropLocal(bool local) { m_dragAndDropLocal = local; }
    bool needsRollOver() const { return m_needsRollOver; }
    bool needsRootMouseEvents() const { return m_needsRootMouseEvents; }
    ViewChangeSpy* frameSpy() const { return m_frameSpy; }
    void setFrameSpy(ViewChangeSpy* spy) { m_frameSpy = spy; }
    // language 0..3 stores the text in that slot and marks the tooltip localised; -1 makes it
    // one fixed text in the first slot.
    void setTooltip(const String& text, int language);
    String tooltip(int language) const;
    bool tooltipLocalized() const { return m_tooltipLocalized; }
    bool tooltipTransparent() const { return m_tooltipTransparent; }
    void setTooltipTransparent(bool transparent) { m_tooltipTransparent = transparent; }
    uint32_t viewFlags() const { return m_viewFlags; }
    void setViewFlags(uint32_t flags) { m_viewFlags = flags; }
    SpecialViewBehaviour specialBehaviour() const { return m_specialBehaviour; }
    // The view's own mode; setSpecialViewBehaviourSubViews sets the one of its sub-tree.
    void setSpecialBehaviour(SpecialViewBehaviour mode) { m_specialBehaviour = mode; }
    TypeSet dropAcceptedTypes() const;
    TypeSet dragTypes() const;
    TypeSet dragAndDropLocalExceptionTypes() const;
    // The objects carried while this view is a drag image; the view holds a reference on each.
    void addDragObject(Object*);
    void clearDragObjects();
    std::vector<Object*> dragObjects() const;

    // The view's own lock: frame, absolute rectangles, string ID, tooltips and type sets.
    RWLock& viewLock() const { return m_viewLock; }

    // The class-wide locks, outermost first: the render lock, setFrameLock(), structLock().
    static RWLock& structLock();
    static RWLock& setFrameLock();
    static void renderLock();
    static void renderUnlock();
    static Lock& getRenderLock();

    // Tooltips are shown at all; the application sets it from its preference.
    static bool isTooltipsEnabled;

    // The layout-editing selection.
    static std::set<View*>& specialBehaviorSelectedViews();
    static Lock& specialBehaviorSelectedViewsLock();
    // Told of the editing; null unless the application installs one.
    static SpecialBehaviorChangeHandler* specialBehaviorChangeHandler;

protected:
    // The RootView keeps these while it lays out the absolute rectangles.
    void setAbsoluteRects(Rectangle abs, Rectangle visible);
    // Called by render passes when they list a view's superview's sub-views.
    void clearRefreshPending() { m_refreshPending = false; }
    // The area the view covers now goes into the dirty areas at once, for a change about to
    // move it or hide it. Under structLock().
    void refreshAreaNow();

    friend class RootView;

private:
    void removeFromSelection();
    // Layout editing (ViewLayoutEditing.cpp).
    // Edited as a whole view: mode 2, or mode 3 for a view fixed in the layout.
    bool editedAsView() const;
    // Another view of the window, outside this one, carries this view's non-empty string ID.
    bool otherViewHasSameID();
    int editHandleAt(float x, float y) const;
    void selectForEditing(const Event&);
    void resizeSelection(const Event&);
    void nudgeSelection(int dx, int dy);
    void dragPaletteCopy(const Event&);
    void insertDroppedViews(const std::vector<Object*>&);
    void drawSelectionMarks(RenderContext*, Rectangle r);
    void copySelectionToClipboard();
    void pasteClipboardViews();
    // Takes the contextual menu out of its window and drops it (ViewContextualMenu.cpp).
    void discardContextualMenu();
    void leaveSuperView();
    static void centredHorizontally(Rectangle& frame, const Rectangle& superFrame);
    static void centredVertically(Rectangle& frame, const Rectangle& superFrame);
    void readSubView(Stream&, int version);

    mutable RWLock m_viewLock;
    Rectangle m_frame { 0, 0, 128, 128 };
    Rectangle m_absRect {};
    Rectangle m_absVisibleRect {};
    std::atomic<int> m_frameFlags { 0 };
    int m_tag { 0 };
    String m_stringID;
    View* m_superView { nullptr };
    RootView* m_rootView { nullptr };
    // This view's entry in the superview's list, so that leaving it takes constant time.
    std::list<View*>::iterator m_listPosition;
    std::list<View*> m_subViews;
    // Read and written by every thread that refreshes, and by the render pass.
    std::atomic<bool> m_refreshPending { false };
    bool m_needsRollOver { false };
    bool m_needsRootMouseEvents { false };
    // Written under structLock() for reading while render passes read it.
    std::atomic<bool> m_visible { true };
    std::atomic<bool> m_dragImage { false };
    bool m_tabStop { false };
    bool m_isFirstResponder { false };
    bool m_dragAndDropLocal { false };
    ViewChangeSpy* m_frameSpy { nullptr };
    PullDownMenu* m_contextualMenu { nullptr };
    mutable RWLock m_contextualMenuLock;
    String m_tooltips[4];
    bool m_tooltipTransparent { false };
    bool m_tooltipLocalized { false };
    uint32_t m_viewFlags { 0 };
    SpecialViewBehaviour m_specialBehaviour { SpecialViewBehaviourNormal };
    int m_editHandle { -1 };
    int m_editLastX { 0 };
    int m_editLastY { 0 };
    int m_editStartLeft { 0 };
    int m_editStartTop { 0 };
    int m_editStartWidth { 0 };
    int m_editStartHeight { 0 };
    TypeSet m_dropAcceptedTypes;
    TypeSet m_dragTypes;
    TypeSet m_dragAndDropLocalExceptionTypes;
    std::vector<Object*> m_dragObjects;
};

// Unlinks every view of root's sub-tree but `except` whose string ID is `name`, and walks into
// the others (but not into `except`).
void spBehav_RecdeleteObjectWithSameName(String name, View* root, View* except);

} // namespace orvel
