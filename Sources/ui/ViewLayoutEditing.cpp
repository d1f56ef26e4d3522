// Layout editing: the spBehav_ entry points through which the window and the RootView reach a
// view. In the normal mode each forwards to the plain operation; a palette item is inert and
// drags copies of itself; an edited view is selected, moved and resized with its handles,
// nudged with the arrow keys, takes dropped views and answers the edit commands.

#include "core/List.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/Clipboard.h"
#include "ui/RootView.h"
#include "ui/SpecialBehaviorChangeHandler.h"
#include "ui/TabView.h"
#include "ui/View.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace orvel {

namespace {

// Side of the square corner areas in which a press counts as a handle; handleMarks sizes the drawn
// marks from it too, so both change together.
constexpr int handleSide = 10;
constexpr int noHandle = -1;
// Any press on the middle of the top or bottom edge; movedByHandle then shifts the whole frame
// instead of single edges.
constexpr int moveHandle = 4;
constexpr int minimumEditedSide = 5;

// These are compared with the ids of menu items. A new command needs its value here, an entry in
// isEditCommand and a case in spBehav_handleMenuMessage; without a rule of its own in
// spBehav_updateMenuItem it is enabled whenever something is selected.
enum EditCommand : int {
    EditCopy = -100,
    EditCut = -101,
    EditPaste = -102,
    EditDelete = -105,
    EditMoveUpOneLevel = -120,
    EditDeleteSameName = -121,
    EditRemoveTab = -122,
};

// Decides whether an edited view runs the command itself. An id that is not listed goes on to
// handleMenuMessage and updateMenuItem, even if the enumeration has it.
bool isEditCommand(int id)
{
    switch (id) {
    case EditCopy:
    case EditCut:
    case EditPaste:
    case EditDelete:
    case EditMoveUpOneLevel:
    case EditDeleteSameName:
    case EditRemoveTab:
        return true;
    default:
        return false;
    }
}

bool fixedInLayout(const View* view)
{
    return view->viewFlags() & ViewFlagFixedInLayout;
}

void selectionChanged()
{
    // The handler is optional: with none set, the change goes unannounced.
    if (SpecialBehaviorChangeHandler* handler = View::specialBehaviorChangeHandler)
        handler->specialBehaviorSelectionChanged();
}

void framesChanged()
{
    if (SpecialBehaviorChangeHandler* handler = View::specialBehaviorChangeHandler)
        handler->specialBehaviorFramesChanged();
}

std::set<View*> selectionCopy()
{
    // Copied while the lock is held, so that the caller can go through the views and call into
    // them without holding it. The copy has plain pointers and adds no references;
    // retainedSelection does.
    std::lock_guard guard(View::specialBehaviorSelectedViewsLock());
    return View::specialBehaviorSelectedViews();
}

// The selection is ordered by identity; its first view is the one with the lowest address.
bool firstSelectedIsTabView()
{
    std::lock_guard guard(View::specialBehaviorSelectedViewsLock());
    std::set<View*>& selection = View::specialBehaviorSelectedViews();
    // dynamic_cast gives null for any other kind of view, so a TabView further on in the set does
    // not count.
    return !selection.empty() && dynamic_cast<TabView*>(*selection.begin());
}

bool selectionEmpty()
{
    std::lock_guard guard(View::specialBehaviorSelectedViewsLock());
    return View::specialBehaviorSelectedViews().empty();
}

// The selection as it is, each view held by a reference; optionally emptied at once.
std::vector<View*> retainedSelection(bool empty)
{
    // Reading, retaining and emptying happen under one hold of the lock, so no view can join or
    // leave in between. The caller owes one release for each view returned, which releaseAll pays.
    std::lock_guard guard(View::specialBehaviorSelectedViewsLock());
    std::set<View*>& selection = View::specialBehaviorSelectedViews();
    std::vector<View*> views;
    for (View* view : selection)
        views.push_back(static_cast<View*>(view->retain()));
    if (empty)
        selection.clear();
    return views;
}

void releaseAll(const std::vector<View*>& views)
{
    for (View* view : views)
        view->release();
}

// The areas of the six handles, in the view's coordinates, as they are drawn.
std::vector<Rectangle> handleMarks(float w, float h)
{
    // The bottom left mark comes before the bottom right one, while the handle numbers have them
    // the other way round, and the last two marks both belong to moveHandle. An index into this
    // list is therefore not a handle number.
    float s = handleSide;
    return {
        { 1, 1, s, s },
        { w - s, 1, w - 1, s },
        { 1, h - s, s, h - 1 },
        { w - s, h - s, w - 1, h - 1 },
        { w / 2 - 8, 1, w / 2 + 11, s },
        { w / 2 - 8, h - s, w / 2 + 11, h },
    };
}

// A corner handle moves the two edges that meet there and leaves the opposite ones. The edges may
// cross: with left 10, right 30 and dx 25, handle 0 gives left 35, and resizeSelection then puts
// right at 40 to keep the minimum width.
Rectangle movedByHandle(Rectangle r, int handle, float dx, float dy)
{
    switch (handle) {
    case 0:
        r.left += dx;
        r.top += dy;
        break;
    case 1:
        r.right += dx;
        r.top += dy;
        break;
    case 2:
        r.right += dx;
        r.bottom += dy;
        break;
    case 3:
        r.left += dx;
        r.bottom += dy;
        break;
    default:
        r = offset(r, dx, dy);
        break;
    }
    return r;
}

// Under structLock().
bool findViewWithID(const String& name, View* root, View* except)
{
    // The excepted view is passed over together with everything below it, and the root itself is
    // not compared. The search ends at the first match.
    for (View* sub : root->subViews()) {
        if (sub != except && (sub->stringID() == name || findViewWithID(name, sub, except)))
            return true;
    }
    return false;
}

} // namespace

SpecialBehaviorChangeHandler* View::specialBehaviorChangeHandler = nullptr;

// A sub-view fixed in the layout can be selected like an edited view although it lies inside one;
// the other inside views keep their plain behaviour.
bool View::editedAsView() const
{
    return m_specialBehaviour == SpecialViewBehaviourEdited
        || (m_specialBehaviour == SpecialViewBehaviourInsideEdited && fixedInLayout(this));
}

// Tested in the order 0 to 3 (corners), then 4 (top or bottom middle).
int View::editHandleAt(float x, float y) const
{
    // Coordinates are relative to the view, so only the size of the frame matters. In a view of
    // 100 by 50, the point 95, 45 is handle 2, and moveHandle covers x from 42 to below 61 where y
    // is below 10 or at least 40. In a view at most 20 wide the corners take up the whole width,
    // and because they are tested first, moveHandle is not returned.
    Rectangle r = frame();
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    bool left = x >= 0 && x < handleSide;
    bool right = x >= w - handleSide && x < w;
    bool top = y >= 0 && y < handleSide;
    bool bottom = y >= h - handleSide && y < h;
    if (left && top)
        return 0;
    if (right && top)
        return 1;
    if (right && bottom)
        return 2;
    if (left && bottom)
        return 3;
    if (x >= w / 2 - 8 && x < w / 2 + 11 && (top || bottom))
        return moveHandle;
    return noHandle;
}

void View::spBehav_drawContent(RenderContext* rc, Rectangle r)
{
    // The view draws itself first, so that the name and the selection marks lie on top of its
    // content.
    drawContent(rc, r);
    bool palette = m_specialBehaviour == SpecialViewBehaviourPaletteItem;
    if ((palette || editedAsView()) && (m_viewFlags & ViewFlagShowName))
        spBehav_drawContentBorderName(rc, r);
    if (editedAsView())
        drawSelectionMarks(rc, r);
}

void View::spBehav_drawContentBorderName(RenderContext* rc, Rectangle r)
{
    String label("view");
    String id = stringID();
    // With the id "ok" the label reads "view (ok)"; without an id it stays "view".
    if (!id.isEmpty()) {
        std::string text = std::string("view (") + id.asCString() + ")";
        label = String(text.c_str());
    }
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    rc->fillBox(r, UIShadowColor);
    // The text starts 8 above the middle: with a height of 40 it is drawn at 12.
    rc->drawText(label, GetDefaultFont(DefaultFontLarge), int(w), std::floor(w / 2), std::floor(h / 2 - 8), 0,
        UIRelaxedSelectColor, TextAlignement::Centered, TextClipMode::Ellipsis, TextWrap::OneLine);
}

void View::drawSelectionMarks(RenderContext* rc, Rectangle r)
{
    {
        // The lock is needed just for the lookup and is given up before the drawing starts.
        std::lock_guard guard(specialBehaviorSelectedViewsLock());
        if (!specialBehaviorSelectedViews().count(this))
            return;
    }
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    Color select = UISelectColor;
    select.alpha = 0.5f;
    rc->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    rc->strokeBox({ 0, 0, w - 1, h - 1 }, select);
    // A fixed view gets a second outline and no handle marks, since resizeSelection passes over
    // it.
    if (fixedInLayout(this)) {
        Color relaxed = UIRelaxedSelectColor;
        relaxed.alpha = 0.5f;
        rc->strokeBox({ 0, 0, w - 1, h - 1 }, relaxed);
        return;
    }
    for (const Rectangle& mark : handleMarks(w, h))
        rc->fillBox(mark, select);
}

bool View::spBehav_handleMouseEvent(const Event& event)
{
    switch (m_specialBehaviour) {
    case SpecialViewBehaviourPaletteItem:
    case SpecialViewBehaviourEdited:
        return true;
    case SpecialViewBehaviourInsideEdited:
        // A fixed sub-view takes the event everywhere except in its own handle areas, as it cannot
        // be resized by them.
        if (fixedInLayout(this))
            return editHandleAt(float(event.localX), float(event.localY)) == noHandle;
        return handleMouseEvent(event);
    default:
        return handleMouseEvent(event);
    }
}

void View::spBehav_leftMouseDown(const Event& event)
{
    if (m_specialBehaviour == SpecialViewBehaviourPaletteItem)
        return;
    if (editedAsView())
        selectForEditing(event);
    else
        leftMouseDown(event);
}

// Updates the selection, records where each affected view starts, and then decides between a
// handle drag and an ordinary press. With Option the selection is replaced by copies of the views
// selected before, so that the following drag moves the copies and leaves the originals in place.
// Without Shift, pressing an unselected view replaces the selection; with Shift it is added. A
// plain press on a view already selected keeps the whole selection, so that several views can be
// dragged together.
void View::selectForEditing(const Event& event)
{
    bool duplicate = event.modifiers & OptionModifier;
    bool shift = event.modifiers & 0x01;
    bool deselect = false;
    std::set<View*> previous;
    {
        std::lock_guard guard(specialBehaviorSelectedViewsLock());
        std::set<View*>& selection = specialBehaviorSelectedViews();
        previous = selection;
        if (duplicate) {
            selection.clear();
        } else if (!selection.count(this)) {
            if (!shift)
                selection.clear();
            selection.insert(this);
            // The superview joins because moving, copying and deleting all pass over the fixed
            // view itself; with the superview selected they have something to act on.
            if (fixedInLayout(this) && m_superView)
                selection.insert(m_superView);
        } else {
            // The removal waits until the handle test below: a Shift press on a handle begins a
            // constrained drag, and the view must still be selected for that.
            deselect = shift;
        }
    }
    // The copies are made outside the selection lock and added under a new hold. Fixed views and
    // views without a superview are not duplicated.
    if (duplicate) {
        std::set<View*> copies;
        for (View* original : previous) {
            View* super = original->superView();
            if (fixedInLayout(original) || !super)
                continue;
            auto* copy = static_cast<View*>(original->clone());
            copy->link(super);
            copies.insert(copy);
        }
        {
            std::lock_guard guard(specialBehaviorSelectedViewsLock());
            specialBehaviorSelectedViews().insert(copies.begin(), copies.end());
        }
        previous = copies;
    }
    // The views just selected start from here too, so that a constrained move keeps them
    // where they were pressed, not where an earlier press left them.
    std::set<View*> starting = previous;
    for (View* view : selectionCopy())
        starting.insert(view);
    for (View* view : starting) {
        // The start frame is what resizeSelection measures against when Shift is held. Views that
        // have just left the selection are in this set as well, so that the refresh removes their
        // marks.
        Rectangle r = view->frame();
        view->m_editStartLeft = int(r.left);
        view->m_editStartTop = int(r.top);
        view->m_editStartWidth = int(r.right - r.left);
        view->m_editStartHeight = int(r.bottom - r.top);
        view->refresh(false);
    }
    selectionChanged();
    refresh(false);
    // The drag is tracked in the event's own coordinates and not in local ones, which would shift
    // as the view's left or top edge moves.
    m_editLastX = int(event.x);
    m_editLastY = int(event.y);

    int handle = editHandleAt(float(event.localX), float(event.localY));
    // A press on a handle ends here: the view becomes first responder, so that the arrow keys
    // reach it, and its own leftMouseDown is not called.
    if (handle != noHandle) {
        m_editHandle = handle;
        if (m_rootView)
            m_rootView->setFirstResponder(this);
        return;
    }
    if (deselect) {
        removeFromSelection();
        selectionChanged();
    }
    // Clearing the handle makes the following drag and release go to the view's own mouseDrag and
    // leftMouseUp rather than to the resizing.
    m_editHandle = noHandle;
    leftMouseDown(event);
}

void View::spBehav_leftMouseUp(const Event& event)
{
    if (m_specialBehaviour == SpecialViewBehaviourPaletteItem)
        return;
    // The press on a handle was kept from the view's own leftMouseDown, so the matching release is
    // kept from it too.
    if (editedAsView() && m_editHandle != noHandle)
        return;
    leftMouseUp(event);
}

void View::spBehav_mouseDrag(const Event& event)
{
    if (m_specialBehaviour == SpecialViewBehaviourPaletteItem)
        dragPaletteCopy(event);
    else if (m_specialBehaviour == SpecialViewBehaviourEdited && m_editHandle != noHandle)
        resizeSelection(event);
    else
        mouseDrag(event);
}

// Applies the movement since the last event to each selected view that is not fixed, all with the
// handle pressed on this one. The views are retained for the duration, and the handler is told
// once after all frames are set.
void View::resizeSelection(const Event& event)
{
    int x = int(event.x);
    int y = int(event.y);
    // The distance is counted from the previous event, and the last position is moved on at once,
    // so that no movement is applied twice.
    float dx = float(x - m_editLastX);
    float dy = float(y - m_editLastY);
    m_editLastX = x;
    m_editLastY = y;
    bool shift = event.modifiers & 0x01;
    std::vector<View*> views = retainedSelection(false);
    for (View* view : views) {
        if (fixedInLayout(view))
            continue;
        Rectangle r = movedByHandle(view->frame(), m_editHandle, dx, dy);
        float startLeft = float(view->m_editStartLeft);
        float startTop = float(view->m_editStartTop);
        float startWidth = float(view->m_editStartWidth);
        float startHeight = float(view->m_editStartHeight);
        // The smaller deviation from the start is undone. If a view started at 10, 10 and would
        // now be at 13, 30, its left returns to 10 and it moves vertically; on a tie it moves
        // horizontally. The result is stored in the frame, so the next event goes on from the
        // constrained position.
        if (shift && m_editHandle == moveHandle) {
            // Along one axis only, from where the press began.
            if (std::fabs(r.left - startLeft) < std::fabs(r.top - startTop))
                r.left = startLeft;
            else
                r.top = startTop;
            r.right = r.left + startWidth;
            r.bottom = r.top + startHeight;
        } else if (shift) {
            // One dimension only.
            float w = r.right - r.left;
            float h = r.bottom - r.top;
            // A view that started at 100 by 50 and would now be 130 by 55 becomes 130 by 50, as
            // the width has changed more. On a tie the height is the one restored.
            if (std::fabs(h - startHeight) <= std::fabs(w - startWidth))
                h = startHeight;
            else
                w = startWidth;
            r = { startLeft, startTop, startLeft + w, startTop + h };
        }
        // Left and top stay and the opposite edges give way. This also mends crossed edges, whose
        // width or height is negative.
        if (r.right - r.left < minimumEditedSide)
            r.right = r.left + minimumEditedSide;
        if (r.bottom - r.top < minimumEditedSide)
            r.bottom = r.top + minimumEditedSide;
        view->setFrame(r);
    }
    releaseAll(views);
    framesChanged();
}

// The palette item stays where it is. A clone serves as the drag image, and the item itself
// travels as the dragged object, from which insertDroppedViews makes the final copy.
void View::dragPaletteCopy(const Event& event)
{
    RootView* root = m_rootView;
    if (!root)
        return;
    auto* copy = static_cast<View*>(clone());
    {
        WriteLockHold hold(copy->m_viewLock);
        // This type is what spBehav_dropAccept and spBehav_dropObjects look for to recognise a
        // drag of views. The reference taken on the item goes with the image's list of objects and
        // is not released here.
        copy->m_dragTypes.insert(classTypeAsID());
        copy->m_dragObjects.insert(copy->m_dragObjects.begin(), static_cast<View*>(retain()));
    }
    // The image is placed by the item's absolute rectangle, because the item's own frame is
    // relative to its superview.
    copy->setFrame(absRect());
    // The frame lock comes before the structure lock, as in the rest of the code here; taking them
    // in the opposite order could deadlock with another thread.
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    root->startDrag(copy, int(event.x), int(event.y), this);
}

bool View::spBehav_canBecomeFirstResponder()
{
    if (m_specialBehaviour == SpecialViewBehaviourPaletteItem)
        return false;
    // An edited view can take the focus even if its class refuses it in normal use; otherwise the
    // keys for nudging and deleting would not reach it.
    if (editedAsView())
        return true;
    return canBecomeFirstResponder();
}

void View::spBehav_enterFirstResponder()
{
    if (m_specialBehaviour == SpecialViewBehaviourPaletteItem)
        return;
    // The view's own reaction to gaining the focus is left out while it is edited; it is just
    // redrawn. spBehav_exitFirstResponder mirrors this.
    if (editedAsView())
        refresh(false);
    else
        enterFirstResponder();
}

void View::spBehav_exitFirstResponder()
{
    if (m_specialBehaviour == SpecialViewBehaviourPaletteItem)
        return;
    if (editedAsView())
        refresh(false);
    else
        exitFirstResponder();
}

void View::spBehav_keyDown(const Event& event)
{
    if (m_specialBehaviour == SpecialViewBehaviourPaletteItem)
        return;
    // Unlike the mouse and the menus, the keys do not use editedAsView: a fixed sub-view inside an
    // edited view still gets them through its own keyDown.
    if (m_specialBehaviour != SpecialViewBehaviourEdited) {
        keyDown(event);
        return;
    }
    if (event.key == "UPARROW")
        nudgeSelection(0, -1);
    else if (event.key == "DOWNARROW")
        nudgeSelection(0, 1);
    else if (event.key == "LEFTARROW")
        nudgeSelection(-1, 0);
    else if (event.key == "RIGHTARROW")
        nudgeSelection(1, 0);
    else if (event.key == "BACKSPACE")
        spBehav_deleteSelection();
}

// Each arrow key press shifts the frames by one unit and keeps their size. Fixed views stay put,
// and the handler is told once for the whole selection.
void View::nudgeSelection(int dx, int dy)
{
    std::vector<View*> views = retainedSelection(false);
    for (View* view : views) {
        if (!fixedInLayout(view))
            view->setFrame(offset(view->frame(), float(dx), float(dy)));
    }
    releaseAll(views);
    framesChanged();
}

void View::spBehav_keyUp(const Event& event)
{
    // These are the modes in which spBehav_keyDown passes keys to the view, so that it sees
    // presses and releases in pairs.
    if (m_specialBehaviour == SpecialViewBehaviourNormal || m_specialBehaviour == SpecialViewBehaviourInsideEdited)
        keyUp(event);
}

// A drag of views is taken by any edited view; other drags by the view's own rule.
bool View::spBehav_dropAccept(float x, float y, const TypeSet& types, const std::vector<Object*>& objects)
{
    switch (m_specialBehaviour) {
    case SpecialViewBehaviourPaletteItem:
        return false;
    case SpecialViewBehaviourEdited:
    case SpecialViewBehaviourInsideEdited:
        // Just the first type of the set is compared, and an empty set must be ruled out before it
        // is read. spBehav_dropObjects makes the same test, so that what is accepted as views is
        // also inserted as views.
        if (!types.empty() && *types.begin() == classTypeAsID())
            return true;
        return dropAccept(x, y, types, objects);
    default:
        return dropAccept(x, y, types, objects);
    }
}

void View::spBehav_dropObjects(float x, float y, const std::vector<Object*>& objects, UndoAction** undo)
{
    switch (m_specialBehaviour) {
    case SpecialViewBehaviourPaletteItem:
        return;
    case SpecialViewBehaviourEdited:
    case SpecialViewBehaviourInsideEdited: {
        // Only a drag of views becomes views; the view's own drops stay its own.
        View* image = m_rootView ? m_rootView->dragView() : nullptr;
        // The objects alone do not tell what kind of drag it was, so the types are read from the
        // drag image. Without a root or an image the set is empty, and the drop goes to the view's
        // own dropObjects.
        TypeSet types = image ? image->dragTypes() : TypeSet {};
        if (!types.empty() && *types.begin() == classTypeAsID()) {
            insertDroppedViews(objects);
            return;
        }
        dropObjects(x, y, objects, undo);
        return;
    }
    default:
        dropObjects(x, y, objects, undo);
        return;
    }
}

// The copies land where the image was, edited, with their sub-views inside an edited view,
// and become the selection.
void View::insertDroppedViews(const std::vector<Object*>& objects)
{
    {
        std::lock_guard guard(specialBehaviorSelectedViewsLock());
        specialBehaviorSelectedViews().clear();
    }
    RootView* root = m_rootView;
    if (!root)
        return;
    Rectangle imageFrame;
    {
        // The frame is copied under the drag lock, so that the image is not used after the lock is
        // given up. Without an image the rectangle keeps its default value.
        std::lock_guard dragHold(root->dragLock());
        if (View* image = root->dragView())
            imageFrame = image->frame();
    }
    Rectangle here = absRect();
    for (Object* object : objects) {
        auto* original = dynamic_cast<View*>(object);
        if (!original)
            continue;
        auto* copy = static_cast<View*>(original->clone());
        copy->link(this);
        // The image's frame is absolute and the copy's is relative to this view: with the image at
        // left 120 and this view at left 100, the copy gets left 20.
        copy->setFrame(offset(imageFrame, -here.left, -here.top));
        copy->m_specialBehaviour = SpecialViewBehaviourEdited;
        copy->refresh(false);
        copy->setSpecialViewBehaviourSubViews(SpecialViewBehaviourInsideEdited);
        // Taken last, so that cloning, linking and setting the frame run without the selection
        // lock; it is given up again at the end of each round.
        std::lock_guard guard(specialBehaviorSelectedViewsLock());
        specialBehaviorSelectedViews().insert(copy);
    }
    selectionChanged();
    root->refresh();
}

bool View::spBehav_transparentForDrop()
{
    // An edited view answers false whatever its class says, so that even a class which lets drops
    // through can receive views. A palette item never receives them.
    switch (m_specialBehaviour) {
    case SpecialViewBehaviourPaletteItem:
        return true;
    case SpecialViewBehaviourEdited:
    case SpecialViewBehaviourInsideEdited:
        return false;
    default:
        return transparentForDrop();
    }
}

void View::spBehav_handleMenuMessage(int id)
{
    if (m_specialBehaviour == SpecialViewBehaviourPaletteItem)
        return;
    // An edited view still passes commands that are not about editing to its own
    // handleMenuMessage.
    if (!editedAsView() || !isEditCommand(id)) {
        handleMenuMessage(id);
        return;
    }
    switch (id) {
    case EditCopy:
        copySelectionToClipboard();
        break;
    case EditCut:
        // The copy must come first, because deleting empties the selection.
        copySelectionToClipboard();
        spBehav_deleteSelection();
        break;
    case EditPaste:
        pasteClipboardViews();
        break;
    case EditDelete:
        spBehav_deleteSelection();
        break;
    case EditMoveUpOneLevel:
        spBehav_moveSelectionToSuperView();
        break;
    case EditDeleteSameName:
        spBehav_deleteObjectWithSameName();
        break;
    case EditRemoveTab:
        spBehav_removeSelectedTab();
        break;
    default:
        break;
    }
}

void View::spBehav_updateMenuItem(MenuItem* item)
{
    if (m_specialBehaviour == SpecialViewBehaviourPaletteItem)
        return;
    if (!editedAsView() || !isEditCommand(item->menuID)) {
        updateMenuItem(item);
        return;
    }
    if (item->menuID == EditRemoveTab)
        item->enabled = firstSelectedIsTabView();
    else if (item->menuID == EditDeleteSameName)
        item->enabled = !selectionEmpty() && otherViewHasSameID();
    else
        item->enabled = item->menuID == EditPaste || !selectionEmpty();
}

void View::copySelectionToClipboard()
{
    std::vector<View*> views = retainedSelection(false);
    auto* clip = new List;
    // The clipboard gets clones, so later changes to the selected views do not reach it. If just
    // fixed views are selected, an empty list replaces the previous clip.
    for (View* view : views) {
        if (!fixedInLayout(view))
            clip->add(view->clone());
    }
    releaseAll(views);
    Clipboard::setClip(clip, ClipboardFromProgram);
}

// Pasted views are not selected.
void View::pasteClipboardViews()
{
    Object* clip = Clipboard::currentClip(nullptr);
    if (!clip)
        return;
    if (auto* list = dynamic_cast<List*>(clip)) {
        for (int index = 0; index < list->length(); ++index) {
            Object* element = list->objectAtPos(index);
            // A clone is linked and not the element itself, so the same clip can be pasted again.
            // Elements that are not views are skipped but still released.
            if (auto* view = dynamic_cast<View*>(element))
                static_cast<View*>(view->clone())->link(this);
            if (element)
                element->release();
        }
    }
    clip->release();
}

void View::spBehav_deleteSelection()
{
    // The selection is emptied before any view is unlinked, so that it does not point to views
    // that are gone. The references taken here keep the views alive until the loop is done.
    std::vector<View*> views = retainedSelection(true);
    for (View* view : views) {
        if (!fixedInLayout(view))
            view->unlink();
    }
    releaseAll(views);
    selectionChanged();
}

// Each view stays where it is on the screen.
void View::spBehav_moveSelectionToSuperView()
{
    std::vector<View*> views = retainedSelection(false);
    for (View* view : views) {
        View* super = view->superView();
        View* grand = super ? super->superView() : nullptr;
        if (fixedInLayout(view) || !grand)
            continue;
        Rectangle superFrame = super->frame();
        // A view's frame is relative to its superview, so moving up a level adds the superview's
        // origin: left 15 in a superview at left 40 becomes 55. A view without a grandparent stays
        // where it is.
        Rectangle moved = offset(view->frame(), superFrame.left, superFrame.top);
        view->link(grand);
        view->setFrame(moved);
    }
    releaseAll(views);
}

void View::spBehav_deleteObjectWithSameName()
{
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    // The name is copied before the deletion starts, and the search covers the whole window from
    // the root view, with this view as the exception.
    String name = stringID();
    // Without a name every unnamed view of the window would go.
    if (name.isEmpty() || !m_rootView)
        return;
    spBehav_RecdeleteObjectWithSameName(name, m_rootView, this);
}

// An unnamed view has no namesakes to delete: every unnamed view of the window is not one.
bool View::otherViewHasSameID()
{
    ReadLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    String name = stringID();
    // The search passes over the same view and its subtree as the deletion does, so the menu item
    // is enabled just when there is something to delete.
    return !name.isEmpty() && m_rootView && findViewWithID(name, m_rootView, this);
}

void View::spBehav_removeSelectedTab()
{
    TabView* tabs = nullptr;
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        std::lock_guard guard(specialBehaviorSelectedViewsLock());
        std::set<View*>& selection = specialBehaviorSelectedViews();
        if (!selection.empty())
            tabs = dynamic_cast<TabView*>(*selection.begin());
        // The reference keeps the TabView alive after the locks are given up, as removeTab runs
        // without them.
        if (tabs)
            tabs->retain();
    }
    if (!tabs)
        return;
    tabs->removeTab(tabs->currentTabIndex());
    tabs->release();
}

void spBehav_RecdeleteObjectWithSameName(String name, View* root, View* except)
{
    bool restart = true;
    while (restart) {
        restart = false;
        // Unlinking changes the list being walked, so the loop stops at once and starts again from
        // the front; it ends after a pass that removes nothing. A match goes with its whole
        // subtree, and the excepted view is passed over along with its sub-views.
        for (View* sub : root->subViews()) {
            if (sub == except)
                continue;
            if (sub->stringID() == name) {
                sub->unlink();
                restart = true;
                break;
            }
            spBehav_RecdeleteObjectWithSameName(name, sub, except);
        }
    }
}

} // namespace orvel
