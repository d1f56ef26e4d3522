/*
 * Holds a menu's items and carries it from the opening press or key to the report of a choice.
 * Mouse and keyboard both go through setDown, which links or unlinks the list view and switches
 * the root mouse events, and a choice reaches menuSelected after the list has closed.
 * controlLock() guards the items, while the open state, highlight and scroll position are atomics.
 * Where setDown needs several locks it takes the frame lock, then the structure lock, then
 * controlLock(). The change listener, contextual owner and message handler are called after this
 * menu's own holds have ended, so they may call back into it.
 */
#include "ui/PullDownMenu.h"

#include "core/MenuMessage.h"
#include "core/MessageHandler.h"
#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "core/Timer.h"
#include "platform/linux/Event.h"
#include "render/Font.h"
#include "ui/MenuBar.h"
#include "ui/PullDownMenuChangeListener.h"
#include "ui/PullDownView.h"
#include "ui/RootView.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

class PullDownMenuFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new PullDownMenu(nullptr); }
};

PullDownMenuFactory pullDownMenuFactory { "pullDownMenu", PullDownMenu::classTypeAsID() };

// The key, identifier, flags and modifiers of one stored item, in the tightest form.
constexpr long long minimumStoredItemBytes = 12;

// Half-open, so a point on the edge shared by two adjoining rectangles belongs to just one of
// them.
bool insideLeftTopInclusive(const Rectangle& r, double x, double y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The order and types here must match readItem. No number of titles is written; the reader walks
// the titles of a fresh MenuItem instead.
void writeItem(Stream& stream, const MenuItem& item)
{
    stream << static_cast<unsigned short>(item.key);
    for (const String& title : item.titles)
        stream << title;
    stream << int(item.menuID) << item.enabled << item.checked << int(item.modifiers);
}

// False when the stream failed on the way, so that the caller can drop an item read in part.
bool readItem(Stream& stream, MenuItem& item)
{
    unsigned short key = 0;
    int identifier = 0;
    int modifiers = 0;
    stream >> key;
    for (String& title : item.titles)
        stream >> title;
    stream >> identifier >> item.enabled >> item.checked >> modifiers;
    item.key = key;
    item.menuID = identifier;
    item.modifiers = modifiers;
    return !stream.hasFailed();
}

} // namespace

// The bar is set here and nowhere else. It may be null, as it is for menus from the factory and
// for clones, so it is tested before use.
PullDownMenu::PullDownMenu(MenuBar* bar)
    : m_menuBar(bar)
{
}

PullDownMenu::~PullDownMenu()
{
    if (!m_pullDownView)
        return;
    {
        // The list may outlive the menu if something else still holds a reference, so its pointer
        // back is cleared while drawing and the view tree are locked out.
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        m_pullDownView->unlink();
        m_pullDownView->pullDownMenu = nullptr;
    }
    // Given up after the holds have ended, since this may be the last reference and destroy the
    // list.
    m_pullDownView->release();
}

String PullDownMenu::classTypeAsString()
{
    return "pullDownMenu";
}

String PullDownMenu::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID PullDownMenu::typeAsID() const
{
    return classTypeAsID();
}

// Items.

void PullDownMenu::setItems(const std::vector<MenuItem>& items)
{
    {
        WriteLockHold hold(controlLock());
        m_items = items;
    }
    refresh(false);
}

std::vector<MenuItem> PullDownMenu::items() const
{
    ReadLockHold hold(controlLock());
    return m_items;
}

int PullDownMenu::numberOfItems() const
{
    ReadLockHold hold(controlLock());
    return int(m_items.size());
}

String PullDownMenu::titleOfItemNoLock(const MenuItem& item) const
{
    return item.titles[localizedCaption() ? defaultLanguage() : 0];
}

String PullDownMenu::itemIndexToString(int index) const
{
    ReadLockHold hold(controlLock());
    if (index < 0 || index >= int(m_items.size()))
        return {};
    return titleOfItemNoLock(m_items[size_t(index)]);
}

String PullDownMenu::itemIndexToStringMenuID(int index) const
{
    ReadLockHold hold(controlLock());
    if (index < 0 || index >= int(m_items.size()))
        return {};
    return m_items[size_t(index)].stringMenuID;
}

void PullDownMenu::setMarkForIdentifier(bool mark, int identifier)
{
    WriteLockHold hold(controlLock());
    for (MenuItem& item : m_items) {
        if (item.menuID == identifier)
            item.checked = mark;
    }
}

void PullDownMenu::removeAllMarks()
{
    WriteLockHold hold(controlLock());
    for (MenuItem& item : m_items)
        item.checked = false;
}

MenuItem* PullDownMenu::identifierToItem(int identifier, int* index)
{
    ReadLockHold hold(controlLock());
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].menuID == identifier) {
            // Written on a match only; after a miss the caller's variable keeps its value.
            if (index)
                *index = int(i);
            return &m_items[i];
        }
    }
    return nullptr;
}

// Opening and closing.

void PullDownMenu::setDown(bool open)
{
    // Closing does not test m_down first, so a second close simply repeats the steps. The
    // highlight is left as it was until the next opening resets it.
    if (!open) {
        {
            WriteLockHold frameHold(setFrameLock());
            WriteLockHold structHold(structLock());
            WriteLockHold hold(controlLock());
            m_down = false;
            if (m_pullDownView)
                m_pullDownView->unlink();
            setNeedsRootMouseEvents(false);
        }
        refresh(false);
        return;
    }

    // Before any lock, so that the listener may replace the items.
    if (changeListener)
        changeListener->pullDownMenuWillOpen(this);
    // After the listener, so that the items it has just put in are the ones validated.
    if (m_menuBar)
        validateItemsWithMenuBar();
    PullDownView* list = nullptr;
    {
        WriteLockHold hold(controlLock());
        // Each opening starts unscrolled and with nothing highlighted; openFromKeyboard relies on
        // this when it asks for the first row.
        m_highlightedItem = -1;
        m_firstVisibleRow = 0;
        m_down = true;
        if (!m_pullDownView) {
            // The menu's own reference: the list leaves the root view each time it closes.
            m_pullDownView = new PullDownView(this);
            m_pullDownView->retain();
        }
        list = m_pullDownView;
    }
    // Never seen at its old place while it is moved.
    if (list->isVisible())
        list->setVisible(false);
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        if (RootView* root = rootView())
            list->link(root);
    }
    list->calibrate();
    setNeedsRootMouseEvents(true);
    list->setVisible(true);
    refresh(false);
}

// The responder chain answers with no lock of this menu held, so that it may read the menu;
// items that a responder replaced meanwhile are left as they are.
void PullDownMenu::validateItemsWithMenuBar()
{
    std::vector<MenuItem> validated = items();
    for (MenuItem& item : validated)
        m_menuBar->validateItem(item);
    WriteLockHold hold(controlLock());
    // Results are written back by position. Without this test a list grown from 5 to 6 items would
    // read past the 5 validated copies.
    if (m_items.size() != validated.size())
        return;
    for (size_t i = 0; i < m_items.size(); ++i) {
        m_items[i].enabled = validated[i].enabled;
        m_items[i].checked = validated[i].checked;
        // Undo and Redo name their action.
        m_items[i].titles[0] = validated[i].titles[0];
    }
}

// Moving along the bar opens the title under the pointer in place of this one.
void PullDownMenu::switchToMenuBarNeighbourAt(double x, double y)
{
    // Held to the end of the switch, so that the bar's list of menus does not change while it is
    // walked.
    ReadLockHold barHold(m_menuBar->menusLock());
    for (PullDownMenu* other : m_menuBar->menusNoLock()) {
        if (other == this || !insideLeftTopInclusive(other->absRect(), x, y))
            continue;
        // Closed before the other opens, so that two lists do not show at once.
        setDown(false);
        other->setDown(true);
        return;
    }
}

void PullDownMenu::unlink()
{
    View::unlink();
    // The list is linked to the root view and not to the menu, so it has to be taken out
    // separately or it would stay behind in the window.
    setDown(false);
}

void PullDownMenu::notifyFrameChanged()
{
    Control::notifyFrameChanged();
    // An open list is placed again so that it follows its menu.
    if (m_down && m_pullDownView)
        m_pullDownView->calibrate();
}

// The mouse.

bool PullDownMenu::handleMouseEvent(const Event& event)
{
    return event.type == LeftMouseDown;
}

void PullDownMenu::leftMouseDown(const Event& event)
{
    if (m_down)
        setDown(false);
    else
        openByEvent(event);
    refresh(false);
}

void PullDownMenu::leftMouseUp(const Event& event)
{
    closeByEvent(event);
}

void PullDownMenu::openByEvent(const Event& event)
{
    // Stored in local coordinates, which closeByEvent compares with the release; the row lookup
    // below uses window coordinates.
    pressX = float(event.localX);
    pressY = float(event.localY);
    openTime = Timer::timeStamp();
    setDown(true);
    // Possible only after setDown, which creates and places the list that the lookup measures
    // against.
    if (m_pullDownView)
        highlight(absCoordToSelection(int(event.x), int(event.y)));
}

void PullDownMenu::closeByEvent(const Event& event)
{
    // Lets a quick click leave the menu open for a second click to choose. A press at 40, 10
    // released at 42, 11 after 0.2 seconds keeps it open; a release at 43, 10 is 3 away, no longer
    // less than the limit, and closes it.
    bool nearPress = std::fabs(float(event.localX) - pressX) < stickyClickDistance
        && std::fabs(float(event.localY) - pressY) < stickyClickDistance;
    if (nearPress && Timer::timeStamp() - openTime < stickyClickDuration)
        return;
    // Looked up while the list is still open and in its place; the report waits until it has
    // closed.
    int index = absCoordToSelection(int(event.x), int(event.y));
    setDown(false);
    if (index != -1)
        menuSelected(index);
}

void PullDownMenu::highlight(int index)
{
    // The exchange tells whether the row changed, so a pointer moving within one row causes no
    // redraw.
    if (m_highlightedItem.exchange(index) != index && m_pullDownView)
        m_pullDownView->refresh(false);
}

// The keyboard.

void PullDownMenu::openFromKeyboard()
{
    openTime = Timer::timeStamp();
    setDown(true);
    // A pop-up's list starts on its chosen item, so that RETURN keeps the choice.
    int chosen = isPopupKind() ? int(doubleValue(0)) : -1;
    // Searching from the row before asks whether the chosen row itself can be chosen. For row 3
    // the search starts at 2 and tries 3 first; any other answer means 3 is disabled or untitled.
    // A value past the end fails as well: 7 among 5 items wraps to 2.
    if (chosen >= 0 && nextChoosable(chosen - 1, 1) == chosen) {
        highlight(chosen);
        scrollToRow(chosen);
        return;
    }
    moveHighlight(1, true);
}

int PullDownMenu::nextChoosable(int from, int step) const
{
    // Tries each row once, the starting one last, so a single choosable row is found again from
    // itself. `from` may lie just outside the list: -1 going down tries row 0 first, and the item
    // count going up tries the last row. An empty list skips the loop and with it the division by
    // zero.
    ReadLockHold hold(controlLock());
    int count = int(m_items.size());
    for (int n = 1; n <= count; ++n) {
        // The remainder of a negative number is negative in C++, hence the added count: from 0
        // upwards among 5 rows, -1 becomes 4.
        int index = ((from + step * n) % count + count) % count;
        const MenuItem& item = m_items[size_t(index)];
        if (item.enabled && !titleOfItemNoLock(item).isEmpty())
            return index;
    }
    return -1;
}

void PullDownMenu::moveHighlight(int step, bool wrap)
{
    int from = m_highlightedItem;
    // With nothing highlighted yet the first step lands on the first or the last row.
    if (from == -1)
        from = step > 0 ? -1 : numberOfItems();
    int index = nextChoosable(from, step);
    if (index == -1)
        return;
    // A search that went round comes back on the far side of its start, as from row 4 of 5 down to
    // row 0; without wrapping it is dropped. Home and End start outside the list, so this does not
    // stop them.
    if (!wrap && (step > 0 ? index < from : index > from))
        return;
    highlight(index);
    scrollToRow(index);
}

bool PullDownMenu::rootKeyEvent(const Event& event)
{
    {
        // The hold ends before the key is handled, because setDown takes the same lock for
        // writing.
        ReadLockHold hold(controlLock());
        if (!m_down || !m_pullDownView || !font || menuKind == PullDownMenuKindAutoFill)
            return false;
    }
    const String& key = event.key;
    if (key == String("ESCAPE") || key == String("F10")) {
        setDown(false);
    } else if (key == String("UPARROW") || key == String("DOWNARROW")) {
        moveHighlight(key == String("UPARROW") ? -1 : 1, true);
    } else if (key == String("HOME") || key == String("END")) {
        // Clearing the highlight makes moveHighlight start from outside the list, at the end that
        // the step leads away from.
        m_highlightedItem = -1;
        moveHighlight(key == String("HOME") ? 1 : -1, false);
    } else if (key == String("LEFTARROW") || key == String("RIGHTARROW")) {
        // Without a menu bar the key does nothing but is still consumed.
        if (m_menuBar)
            m_menuBar->openNeighbourFromKeyboard(this, key == String("LEFTARROW") ? -1 : 1);
    } else if (key == String("RETURN") || key == String("ENTER")) {
        // With nothing highlighted, Return just closes the menu.
        int index = m_highlightedItem;
        setDown(false);
        if (index != -1)
            menuSelected(index);
    } else {
        // Tab goes nowhere while the menu is open; the other keys keep their road.
        return key == String("TAB");
    }
    return true;
}

// Scrolling a list taller than its window.

void PullDownMenu::setVisibleRows(int rows)
{
    // The scroll of 0 brings the first row back into range for the new height: with 20 items
    // scrolled to row 15, a change to 10 visible rows moves it to 10.
    m_visibleRows = std::max(rows, 0);
    scrollRows(0);
}

void PullDownMenu::scrollRows(int delta)
{
    // The last possible first row is the one that puts the final item at the bottom. With 20 items
    // and 6 rows that is 14, so scrolling down from 14 changes nothing and redraws nothing. With 0
    // rows the first row is held at 0.
    int rows = m_visibleRows;
    int count = numberOfItems();
    int last = rows > 0 ? std::max(count - rows, 0) : 0;
    int first = std::clamp(m_firstVisibleRow.load() + delta, 0, last);
    if (m_firstVisibleRow.exchange(first) != first && m_pullDownView)
        m_pullDownView->refresh(false);
}

void PullDownMenu::scrollToRow(int row)
{
    // With rows 4 to 9 showing, row 12 scrolls by 3 to show 7 to 12, and row 2 scrolls back by 2
    // to become the first.
    int rows = m_visibleRows;
    int first = m_firstVisibleRow;
    if (rows <= 0 || row < 0)
        return;
    if (row < first)
        scrollRows(row - first);
    else if (row >= first + rows)
        scrollRows(row - (first + rows - 1));
}

bool PullDownMenu::rootMouseEvent(const Event& event)
{
    {
        ReadLockHold hold(controlLock());
        if (!m_down || !m_pullDownView || !font)
            return false;
    }
    switch (event.type) {
    case MouseDrag:
    case MouseMoved:
        // Scrolled first, so that the highlight goes to the row now under the pointer.
        scrollAtListMargins(event.x, event.y);
        highlight(absCoordToSelection(int(event.x), int(event.y)));
        if (m_menuBar)
            switchToMenuBarNeighbourAt(event.x, event.y);
        // Moves keep their normal routing.
        return false;
    case ScrollWheel:
        // Over a list that scrolls, the wheel scrolls it; elsewhere it closes the menu.
        if (m_visibleRows > 0 && m_visibleRows < numberOfItems()
            && insideLeftTopInclusive(m_pullDownView->absRect(), event.x, event.y)) {
            // One row for each wheel event, whatever the size of its delta.
            scrollRows(event.deltaY > 0 ? -1 : event.deltaY < 0 ? 1 : 0);
            // The rows have moved under a pointer that may be standing still.
            highlight(absCoordToSelection(int(event.x), int(event.y)));
            return true;
        }
        [[fallthrough]];
    case LeftMouseDown:
    case RightMouseDown: {
        // A press on the menu itself reaches leftMouseDown, which closes it.
        if (!isPopupKind() && insideLeftTopInclusive(absRect(), event.x, event.y))
            return false;
        int index = absCoordToSelection(int(event.x), int(event.y));
        setDown(false);
        // The wheel closes the list but does not choose, even with the pointer on a row.
        if (index == -1 || event.type == ScrollWheel)
            return false;
        menuSelected(index);
        return true;
    }
    default:
        return false;
    }
}

// The pointer in the list's top or bottom margin scrolls a row towards it.
void PullDownMenu::scrollAtListMargins(double x, double y)
{
    // Nothing to scroll when every row shows.
    int rows = m_visibleRows;
    if (rows <= 0 || rows >= numberOfItems())
        return;
    Rectangle r = m_pullDownView->absRect();
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return;
    // Each pointer event in a margin moves the list by one row. For a list from 100 to 300, y 107
    // scrolls up, y 292 scrolls down and y 108 does neither.
    if (y < r.top + listMargin)
        scrollRows(-1);
    else if (y >= r.bottom - listMargin)
        scrollRows(1);
}

// Disabled and untitled rows are returned like the others; menuSelected turns the disabled ones
// down.
int PullDownMenu::absCoordToSelection(int x, int y) const
{
    PullDownView* list = m_pullDownView;
    if (!list)
        return -1;
    Rectangle r = list->absRect();
    int dx = int(float(x) - r.left);
    int dy = int(float(y) - r.top);
    if (dx < 0 || float(dx) > r.right - r.left || dy < listMargin || float(dy) > (r.bottom - r.top) - listMargin)
        return -1;
    ReadLockHold hold(controlLock());
    if (!font)
        return -1;
    // With a font 15 high a row takes 16, so offsets 8 to 23 from the list's top give row 0 and 24
    // gives row 1. Offset 41 gives row 2, which is item 6 when the list is scrolled to row 4.
    int row = (dy - listMargin) / (font->height() + rowSpacing);
    int rows = m_visibleRows;
    if (row < 0 || (rows > 0 && row >= rows))
        return -1;
    row += m_firstVisibleRow;
    return row < int(m_items.size()) ? row : -1;
}

void PullDownMenu::menuSelected(int index)
{
    int identifier = 0;
    MessageHandler* handler = nullptr;
    View* owner = nullptr;
    {
        // What the report needs is copied out under the lock, since the calls below run without
        // it.
        ReadLockHold hold(controlLock());
        if (index < 0 || index >= int(m_items.size()))
            return;
        const MenuItem& item = m_items[size_t(index)];
        if (!item.enabled)
            return;
        identifier = item.menuID;
        handler = messageHandler;
        owner = contextualOwner;
    }
    if (isPopupKind()) {
        // The value becomes the item's identifier, not its row. Drawing finds the chosen title by
        // the same identifier.
        setDoubleValue(identifier, 0, true);
        refresh(false);
    } else if (menuKind == PullDownMenuKindContextual && owner) {
        owner->handleContextualMenuMessage(identifier);
    }
    // Read again: the value report may have changed the handler.
    {
        ReadLockHold hold(controlLock());
        handler = messageHandler;
    }
    if (!handler)
        return;
    // The message lives on the stack, so a handler must not keep the pointer after it returns.
    MenuMessage message;
    message.identifier = identifier;
    message.index = index;
    message.tag = tag();
    handler->handle(&message);
}

// Copies and the two serialised forms.

Object* PullDownMenu::clone() const
{
    auto* copy = new PullDownMenu(nullptr);
    copyTo(copy);
    return copy;
}

void PullDownMenu::copyTo(View* target) const
{
    Control::copyTo(target);
    auto* menu = dynamic_cast<PullDownMenu*>(target);
    // A target of another type receives the control's part only.
    if (!menu)
        return;
    ReadLockHold hold(controlLock());
    {
        WriteLockHold targetHold(menu->controlLock());
        // The kind is in place before the virtual setItems runs. The hold ends first because
        // setItems takes the target's lock for writing itself.
        menu->menuKind = menuKind;
    }
    menu->setItems(m_items);
    {
        // The menu bar, change listener, contextual owner and open state are not handed over here.
        WriteLockHold targetHold(menu->controlLock());
        menu->gradientArrow = gradientArrow;
        menu->skin = skin;
        menu->noBackground = noBackground;
        menu->openOffsetX = openOffsetX;
        menu->openOffsetY = openOffsetY;
    }
    menu->refresh(false);
}

void PullDownMenu::serializeView(Stream& stream, int version) const
{
    Control::serializeView(stream, version);
    ReadLockHold hold(controlLock());
    // deserializeView reads these fields in the same order; a change to one needs the same change
    // in the other.
    stream << menuKind << skin << gradientArrow << noBackground << openOffsetX << openOffsetY;
    stream << int(m_items.size());
    // The string menu IDs name items in code only; they are not stored.
    for (const MenuItem& item : m_items)
        writeItem(stream, item);
}

void PullDownMenu::deserializeView(Stream& stream, int version)
{
    Control::deserializeView(stream, version);
    WriteLockHold hold(controlLock());
    stream >> menuKind >> skin >> gradientArrow >> noBackground >> openOffsetX >> openOffsetY;
    int count = 0;
    // The size check below multiplies in long long, because 200,000,000 items of 12 bytes come to
    // 2,400,000,000, more than a 32-bit int holds.
    stream >> count;
    // A count the data cannot hold is damage, not a reason to read on for ever.
    if (count < 0 || !stream.expectBytes(static_cast<long long>(count) * minimumStoredItemBytes))
        stream.markFailed();
    // A damaged count stops at the end of the data; only whole items are kept.
    for (int i = 0; i < count && !stream.hasFailed(); ++i) {
        MenuItem item;
        if (readItem(stream, item))
            m_items.push_back(item);
    }
}

} // namespace orvel
