#pragma once

#include "platform/linux/MenuItem.h"
#include "render/Color.h"
#include "ui/Control.h"

#include <atomic>
#include <vector>

namespace orvel {

class Canvas;
class MenuBar;
class PullDownMenuChangeListener;
class PullDownView;

enum PullDownMenuSkin : int {
    PullDownMenuSkinNormal = 0,
    PullDownMenuSkinFullScreen = 1,
};

// The uses of the one menu control; the kind chooses the look and what a choice does.
enum PullDownMenuKind : int {
    PullDownMenuKindCaption = 0,
    PullDownMenuKindArrow = 1,
    PullDownMenuKindPopup = 2,
    PullDownMenuKindMenuBarTitle = 3,
    PullDownMenuKindContextual = 4,
    PullDownMenuKindAutoFill = 5,
    PullDownMenuKindWorkspaceTab = 6,
};

// A control holding menu items that, when open, shows them in a PullDownView linked in front
// of everything in its window. It runs no event loop: while open it takes the window's mouse
// events before any view does, through its root mouse events.
//
// A choice is reported synchronously with no lock held: as value 0 for the pop-up kinds, to
// the contextual owner for contextual menus, and always as a MenuMessage to messageHandler.
class PullDownMenu : public Control {
public:
    // A press and release closer than this, in both directions and in time, leaves the
    // menu open.
    static constexpr float stickyClickDistance = 3;
    static constexpr double stickyClickDuration = 0.5;
    // Rows are the font's height plus this, the first one this far below the list's top.
    static constexpr int rowSpacing = 1;
    static constexpr int listMargin = 8;

    explicit PullDownMenu(MenuBar* bar);
    ~PullDownMenu() override;

    // Opens or closes the list; the current state is done again.
    virtual void setDown(bool open);
    virtual void setItems(const std::vector<MenuItem>&);
    // Out of range: empty.
    virtual String itemIndexToString(int index) const;
    virtual String itemIndexToStringMenuID(int index) const;
    // Every item with the identifier, not only the first.
    virtual void setMarkForIdentifier(bool mark, int identifier);
    virtual void removeAllMarks();
    virtual void openByEvent(const Event&);
    virtual void closeByEvent(const Event&);
    // The first item with the identifier, pointing into the items until they change; null
    // when none.
    virtual MenuItem* identifierToItem(int identifier, int* index);

    // Opens with the first item that can be chosen highlighted, for the keyboard.
    void openFromKeyboard();
    // Reports the choice of an item; called with no lock held.
    void menuSelected(int index);
    // The row under a window position, -1 when none.
    int absCoordToSelection(int x, int y) const;

    void unlink() override;
    void notifyFrameChanged() override;
    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    bool rootMouseEvent(const Event&) override;
    // While open: the arrows move the highlight (and along a menu bar), Home and End go to
    // the ends, Return or Enter chooses, Escape or F10 closes. An autofill list leaves the
    // keys to its text field.
    bool rootKeyEvent(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    Object* clone() const override;
    void copyTo(View* target) const override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("PDMN"); }

    bool isDown() const { return m_down.load(); }
    // A list taller than its window shows visibleRows() rows from firstVisibleRow(); the wheel,
    // the pointer in the list's margins and the keys scroll it. 0 rows: every row shows.
    int firstVisibleRow() const { return m_firstVisibleRow.load(); }
    int visibleRows() const { return m_visibleRows.load(); }
    // Set by the list as it places itself.
    void setVisibleRows(int rows);
    void scrollRows(int delta);
    // Scrolls as little as brings the row into the list.
    void scrollToRow(int row);
    int highlightedItem() const { return m_highlightedItem.load(); }
    // A copy, taken under controlLock().
    std::vector<MenuItem> items() const;
    int numberOfItems() const;
    // The shown title of an item: the UI language's when the caption is localised, else the
    // first. Under controlLock().
    String titleOfItemNoLock(const MenuItem&) const;
    // Under controlLock(): the items, for the list that draws them.
    const std::vector<MenuItem>& itemsNoLock() const { return m_items; }
    // Not retained; null before the first opening.
    PullDownView* pullDownView() const { return m_pullDownView; }
    MenuBar* menuBar() const { return m_menuBar; }

    // Written by builders under controlLock() for writing, followed by refresh(false).
    int menuKind { PullDownMenuKindCaption };
    int skin { PullDownMenuSkinNormal };
    bool gradientArrow { true };
    bool noBackground { false };
    // Where an autofill list lies relative to the menu.
    float openOffsetX { 0 };
    float openOffsetY { 0 };
    // Neither is retained.
    View* contextualOwner { nullptr };
    PullDownMenuChangeListener* changeListener { nullptr };
    // The press that last opened the menu, in the coordinates of the view that received it,
    // and its Timer::timeStamp().
    float pressX { 0 };
    float pressY { 0 };
    double openTime { 0 };

private:
    bool isPopupKind() const { return menuKind == PullDownMenuKindPopup || menuKind == PullDownMenuKindWorkspaceTab; }
    void highlight(int index);
    // The next row from `from` in the step's direction that can be chosen (a title, enabled),
    // round the list; -1 when none.
    int nextChoosable(int from, int step) const;
    void moveHighlight(int step, bool wrap);
    void validateItemsWithMenuBar();
    void switchToMenuBarNeighbourAt(double x, double y);
    void scrollAtListMargins(double x, double y);
    void drawBody(RenderContext*, Rectangle r, const Color& dark, const Color& light);
    void drawPopupArrowsAndTitle(RenderContext*, Rectangle r, Canvas* arrow, const Color& light, double value);

    std::atomic<bool> m_down { false };
    std::atomic<int> m_highlightedItem { -1 };
    std::atomic<int> m_firstVisibleRow { 0 };
    std::atomic<int> m_visibleRows { 0 };
    std::vector<MenuItem> m_items;
    PullDownView* m_pullDownView { nullptr };
    MenuBar* m_menuBar { nullptr };
};

} // namespace orvel
