/*
 * Sizes, places and paints the list of an open pull-down menu. calibrate() measures the items,
 * tells the menu how many rows fit and sets the view's frame; drawContent() later paints the rows
 * starting at the menu's first visible one. Both use the same row height, font height plus
 * rowSpacing, and the same listMargin above the first row, so a change to either value must reach
 * both. Items, font and scroll position belong to the menu and are read under its controlLock().
 */
#include "ui/PullDownView.h"

#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr Color noAdd { 0, 0, 0, 0 };
// Room the list keeps beside its widest title, and for the shortcut column.
constexpr int titleMargin = 44;
constexpr int shortcutGap = 30;

// Cuts toward zero, so 7.9 gives 7 and -2.5 gives -2.
float wholePart(float value)
{
    return float(int(value));
}

bool isMenuBarList(const PullDownMenu* menu)
{
    return menu->menuKind == PullDownMenuKindMenuBarTitle;
}

// "CTRL + SHIFT + S": Ctrl stands for Command; the item's Shift and Option (Alt) follow it.
String shortcutText(uint16_t key, int modifiers, const char* backspaceName)
{
    String text = "CTRL + ";
    if (modifiers & MenuItem::shiftModifier)
        text += "SHIFT + ";
    if (modifiers & MenuItem::optionModifier)
        text += "ALT + ";
    // Key 8 is the backspace character, which has no glyph to show, so the caller supplies a name
    // for it.
    if (key == 8)
        return String(text, backspaceName);
    return String(text, String(&key, 1));
}

// Upper case with the Latin-1 accents folded, as menu-bar shortcuts show it.
uint16_t shortcutUnit(uint16_t unit)
{
    if (unit >= 'a' && unit <= 'z')
        return uint16_t(unit - 'a' + 'A');
    if (unit >= 0xE0 && unit <= 0xE5)
        return 'A';
    if (unit == 0xE7)
        return 'C';
    if (unit >= 0xE8 && unit <= 0xEB)
        return 'E';
    if (unit >= 0xEC && unit <= 0xEF)
        return 'I';
    // 0xF1 lies inside this run of O-like letters and is left out here for the N test below.
    if (unit == 0xF0 || (unit >= 0xF2 && unit <= 0xF6))
        return 'O';
    if (unit == 0xF1)
        return 'N';
    if (unit >= 0xF9 && unit <= 0xFC)
        return 'U';
    if (unit == 0xFD || unit == 0xFF)
        return 'Y';
    // Other units pass unchanged: digits and signs, but also 0xE6, 0xF7, 0xF8, 0xFE and capitals
    // that already carry an accent, such as 0xC9.
    return unit;
}

// Folds the finished text rather than the key alone; the prefixes are upper case already, so they
// come through unchanged. Key 0xE9 with Shift gives "CTRL + SHIFT + E".
String shownShortcut(uint16_t key, int modifiers)
{
    String text = shortcutText(key, modifiers, "DEL");
    std::vector<uint16_t> units(text.units(), text.units() + text.length());
    for (uint16_t& unit : units)
        unit = shortcutUnit(unit);
    return String(units.data(), int(units.size()));
}

// "<*>" to "<*****>": the number of stars, else 0.
int starCount(const String& title)
{
    int length = title.length();
    if (length < 3 || length > 7 || title.unitAt(0) != '<' || title.unitAt(length - 1) != '>')
        return 0;
    for (int i = 1; i < length - 1; ++i) {
        if (title.unitAt(i) != '*')
            return 0;
    }
    // The two brackets don't count: "<***>" has length 5 and gives 3.
    return length - 2;
}

// Draws the image at its own size; a null image draws nothing.
void drawTinted(RenderContext* context, Canvas* image, float x, float y, const Color& tint)
{
    if (image)
        context->drawCanvas(image, x, y, 0, float(image->width()), float(image->height()), tint, noAdd,
            TransformNone, 0, 0, 0, false);
}

// Small triangles in the margins of a list that scrolls, pointing to the rows out of sight.
void drawScrollMarks(RenderContext* context, Rectangle r, bool above, bool below, const Color& tint)
{
    // Coordinates here are relative to the view's own corner, so r serves for its size alone.
    float middle = wholePart((r.right - r.left) / 2);
    float bottom = r.bottom - r.top;
    Color mark = withAlpha(tint, 0.7f);
    // Four lines make each triangle, with half widths 0 to 3. The upper one widens downward from y
    // = 2 to y = 5, the lower one widens upward from bottom - 6 to bottom - 9, so their tips point
    // away from the list.
    for (int line = 0; line < 4; ++line) {
        float half = float(line);
        if (above)
            context->drawLine(middle - half, float(2 + line), middle + half, float(2 + line), mark);
        if (below)
            context->drawLine(middle - half, bottom - float(6 + line), middle + half, bottom - float(6 + line), mark);
    }
}

} // namespace

String PullDownView::shortcutLabel(const MenuItem& item) { return shownShortcut(item.key, item.modifiers); }

PullDownView::PullDownView(PullDownMenu* menu)
    : pullDownMenu(menu)
{
}

// Works in stages: width from the widest row, height from the rows that fit, a place that depends
// on the menu's kind, then corrections that push the list back into the window. The corrections
// run bottom, right, left, top, and later ones win, so a list too big for the window keeps its
// top-left corner in view.
void PullDownView::calibrate()
{
    PullDownMenu* menu = pullDownMenu;
    if (!menu)
        return;
    Rectangle menuFrame = menu->frame();
    double value = menu->doubleValue(0);
    // Declared outside the block so that setFrame() runs after both read locks are released.
    Rectangle placed;
    {
        ReadLockHold structHold(structLock());
        ReadLockHold hold(menu->controlLock());
        RootView* root = rootView();
        Font* font = menu->font;
        if (!font || !root)
            return;
        const std::vector<MenuItem>& items = menu->itemsNoLock();
        int widest = 0;
        for (const MenuItem& item : items) {
            int width = font->stringWidth(menu->titleOfItemNoLock(item));
            // Measured for every kind, with the longer key name, so the list always fits it.
            if (item.key != 0)
                width += shortcutGap + font->stringWidth(shortcutText(item.key, item.modifiers, "BACKSPACE"));
            widest = std::max(widest, width);
        }
        int rowHeight = font->height() + PullDownMenu::rowSpacing;
        // The list is never narrower than the menu itself. A title 100 wide with a shortcut 60
        // wide needs 100 + 30 + 60 + 44 = 234.
        float width = std::max(float(widest + titleMargin), wholePart(menuFrame.right - menuFrame.left));
        Rectangle m = root->computeAbsRectForView(menu);
        Rectangle window = root->frame();
        float windowWidth = window.right - window.left;
        float windowHeight = window.bottom - window.top;

        // A list taller than the window shows the rows that fit and scrolls; a menu-bar
        // list keeps below its title.
        int rows = int(items.size());
        // A menu-bar list has just the room below its title, while other kinds may move up and so
        // can use the window's full height.
        float room = isMenuBarList(menu) ? windowHeight - m.bottom - 1 : windowHeight - 1;
        // At least one row is shown, even when the room is tiny or negative. With room 300, rows
        // 20 high and a listMargin of 4, (300 - 8) / 20 is cut to 14 rows.
        int fit = std::max(int((room - float(2 * PullDownMenu::listMargin)) / float(rowHeight)), 1);
        int shown = std::min(rows, fit);
        // Zero stands for a list that fits whole, and drawContent() reads it that way; 30 rows
        // with room for 14 store 14.
        menu->setVisibleRows(shown < rows ? shown : 0);
        float height = float(rowHeight * shown + 2 * PullDownMenu::listMargin);

        // The default place is under the menu's bottom-left corner. The bottom edge stays 0 until
        // the top is settled below.
        placed = { m.left, m.bottom, m.left + width, 0 };
        int kind = menu->menuKind;
        if (kind == PullDownMenuKindPopup || kind == PullDownMenuKindWorkspaceTab) {
            placed.right += 5;
            for (size_t i = 0; i < items.size(); ++i) {
                // The first item whose menuID equals the menu's value decides the place; without a
                // match the list stays below the menu.
                if (items[i].menuID != int(value))
                    continue;
                menu->scrollToRow(int(i));
                // Scrolling may have changed the first visible row, so the offset is counted from
                // there and not from the first item.
                int shownRow = int(i) - menu->firstVisibleRow();
                // Lines up the chosen row's text with the centre of the menu. For a menu from 100
                // to 120, font height 14, rows 18 high, margin 4 and shown row 2, the top is 103 -
                // (36 + 4) = 63, and drawContent() puts that row at 63 + 4 + 36 = 103.
                placed.top = wholePart((m.top + (m.bottom - m.top) / 2 - float(font->height()) / 2)
                    - float(rowHeight * shownRow + PullDownMenu::listMargin));
                break;
            }
        } else if (kind == PullDownMenuKindAutoFill) {
            // An autofill list hangs from its right edge: the offset fixes that edge and the width
            // grows to the left.
            placed.left = m.left + menu->openOffsetX - width;
            placed.right = m.left + menu->openOffsetX;
            placed.top = m.bottom + menu->openOffsetY;
        }
        placed.bottom = placed.top + height;

        if (placed.bottom > windowHeight) {
            // Flips the list above the menu when it fits there, overlapping the menu by one pixel.
            // In a window 400 high, a menu at 350 with a list 100 high gives 251 to 351.
            if (m.top - height > -1) {
                placed.top = m.top - height + 1;
                placed.bottom = placed.top + height;
            }
            // Tested again because the list may not have fitted above, or the menu itself may lie
            // beyond the window's bottom. The list then slides up to end one pixel inside: 80 to
            // 330 in a window 300 high becomes 49 to 299.
            if (placed.bottom > windowHeight) {
                placed.top += windowHeight - placed.bottom - 1;
                placed.bottom = placed.top + height;
            }
        }
        if (placed.right > windowWidth) {
            // Both edges move by the same amount, so the width is kept and the right edge ends one
            // pixel inside the window.
            float overflow = placed.right - windowWidth + 1;
            placed.left -= overflow;
            placed.right -= overflow;
        }
        if (placed.left < 0) {
            placed.left = 0;
            placed.right = width;
        }
        // Comes last so that the first shown row stays reachable even if the bottom is cut off.
        if (placed.top < 0) {
            placed.top = 0;
            placed.bottom = height;
        }
    }
    setFrame(placed);
}

// Paints back to front: background by kind, rows, then the outlines, which must come last to lie
// over the row highlights. The menu's lock is held for the whole pass so that items, scroll
// position and highlight agree with each other.
void PullDownView::drawContent(RenderContext* context, Rectangle r)
{
    PullDownMenu* menu = pullDownMenu;
    if (!menu)
        return;
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    ReadLockHold hold(menu->controlLock());
    int kind = menu->menuKind;
    bool fullScreen = menu->skin == PullDownMenuSkinFullScreen || UIDarkAndMiddleSameColors();
    Color middle = fullScreen ? UIFullScreenBackColor : UIMiddleColor;
    Color text = fullScreen ? UIFullScreenLightColor : UIVeryLightColor;
    Color markTint = fullScreen ? UIFullScreenLightColor : UILightColor;

    float selectionAlpha = 0.2f;
    float w = r.right - r.left;
    if (kind == PullDownMenuKindAutoFill) {
        context->drawRoundBox(r, withAlpha(UIDarkColor, 0.7f), CornerSquare, CornerSquare, CornerHard, CornerHard);
        // The outline's top edge is set one pixel above the view, outside the clip
        // RootView::render() prepares, which leaves the sides and the bottom.
        if (UIDarkAndMiddleSameColors())
            context->strokeRoundBox({ r.left, r.top - 1, r.right, r.bottom }, withAlpha(UILightColor, 0.5f),
                CornerSquare, CornerSquare, CornerHard, CornerHard);
    } else if (kind == PullDownMenuKindMenuBarTitle) {
        context->drawRoundBox(r, { 0.9f, 0, 0, 0 }, CornerSquare, CornerSquare, CornerHard, CornerHard);
        selectionAlpha = 0.6f;
    } else {
        // A soft drop shadow in the right and bottom four pixels.
        for (int step = 1; step <= 4; ++step) {
            // The outlines step inward from alpha 0.1 to 0.4, so the shadow darkens toward the
            // box. Step 1 is inset one pixel at the right and bottom, step 4 four pixels, where
            // the box's edge lies.
            context->strokeRoundBox({ r.left + float(step), r.top + float(5 - step), r.right - float(step),
                                        r.bottom - float(step) },
                withAlpha(UIShadowColor, 0.1f * float(step)), CornerHard, CornerHard, CornerHard, CornerHard);
        }
        context->drawRoundBox({ r.left, r.top, r.right - 4, r.bottom - 4 }, withAlpha(middle, 0.9f), CornerHard,
            CornerHard, CornerHard, CornerHard);
        // Rows must end at the box and not run into the shadow, so the usable width loses the same
        // four pixels.
        w = (r.right - 4) - r.left;
    }

    if (Font* font = menu->font) {
        float rowHeight = float(font->height() + PullDownMenu::rowSpacing);
        Canvas* mark = GetDefaultImage(MarkImage);
        Canvas* star = GetDefaultImage(StarImage);
        Color selection = UISelectColor;
        int highlighted = menu->highlightedItem();
        const std::vector<MenuItem>& items = menu->itemsNoLock();
        // The item list may have shrunk since the menu last scrolled. Clamping to the item count
        // makes the loop below run zero times instead of reading past the end.
        size_t first = size_t(std::clamp(menu->firstVisibleRow(), 0, int(items.size())));
        // With 10 items, first row 4 and 5 visible rows, rows 4 to 8 are drawn and both scroll
        // marks appear.
        size_t end = menu->visibleRows() > 0 ? std::min(items.size(), first + size_t(menu->visibleRows()))
                                             : items.size();
        if (first > 0 || end < items.size())
            drawScrollMarks(context, r, first > 0, end < items.size(), text);
        float y = PullDownMenu::listMargin;
        for (size_t i = first; i < end; ++i, y += rowHeight) {
            const MenuItem& item = items[i];
            String title = menu->titleOfItemNoLock(item);
            // Disabled rows and rows with an empty title never light up, even when the menu
            // reports them as highlighted.
            if (int(i) == highlighted && !title.isEmpty() && item.enabled) {
                Color top = withAlpha(selection, 0.4f);
                Color bottom = withAlpha(selection, selectionAlpha);
                context->drawGradientBox({ 2, y, w - 2, y + rowHeight }, top, top, bottom, bottom);
            }
            // The mark is centred on x = 11, inside the 18 pixels kept free to the left of the
            // titles.
            if (item.checked && mark)
                drawTinted(context, mark, 11 - float(mark->width()) / 2,
                    y + rowHeight / 2 - float(mark->height()) / 2 - 1, markTint);
            Color content = withAlpha(text, item.enabled ? 1.0f : 0.5f);
            // A title such as "<***>" is drawn as three star images, one pixel apart. When the
            // star image is missing, the title falls through to plain text.
            if (int stars = starCount(title); stars > 0 && star) {
                for (int k = 0; k < stars; ++k)
                    drawTinted(context, star, 18 + float(k) * float(star->width() + 1), y, content);
            } else if (!title.isEmpty()) {
                context->drawText(title, font, int(w - 36), 18, y, 0, content, TextAlignement::Left,
                    TextClipMode::Ellipsis, TextWrap::OneLine);
            }
            // Other kinds have room measured for the shortcut in calibrate() but don't draw it.
            if (kind == PullDownMenuKindMenuBarTitle && item.key != 0)
                context->drawText(shownShortcut(item.key, item.modifiers), font, int(w - 36), w - 10, y, 0, content,
                    TextAlignement::Right, TextClipMode::Ellipsis, TextWrap::OneLine);
        }
    }

    if (kind != PullDownMenuKindMenuBarTitle && kind != PullDownMenuKindAutoFill) {
        context->strokeRoundBox({ r.left + 1, r.top + 1, r.right - 5, r.bottom - 5 }, withAlpha(text, 0.3f),
            CornerHard, CornerHard, CornerHard, CornerHard);
        context->strokeRoundBox({ r.left, r.top, r.right - 4, r.bottom - 4 }, UIShadowColor, CornerHard, CornerHard,
            CornerHard, CornerHard);
    }
}

} // namespace orvel
