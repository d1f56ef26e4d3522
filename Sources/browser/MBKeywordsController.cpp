/*
 * Builds a panel with the thesaurus tree above and the keywords of the selection below, and
 * connects the two. Menu choices, button presses and search input arrive in handle, which tells
 * them apart by message id and then by tag. The search walks the thesaurus under its read lock,
 * while adding keywords changes it under the write lock. The keyword list asks this object for its
 * rows, which listLock guards apart from the thesaurus.
 */
#include "browser/MBKeywordsController.h"

#include "core/List.h"
#include "core/MenuMessage.h"
#include "core/RWLockGuards.h"
#include "core/SearchFold.h"
#include "core/UndoAction.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/PullDownMenu.h"
#include "ui/ScrollView.h"
#include "ui/SearchField.h"
#include "ui/SplitView.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

constexpr int noSelectionSlot = 78;
constexpr int untitledSlot = 407;
constexpr int thesaurusSlot = 513;
constexpr int keywordsOfSelectionSlot = 515;
constexpr int addToThesaurusSlot = 516;
constexpr int wordSlot = 593;
constexpr int synonymSlot = 594;
constexpr int categorySlot = 595;
constexpr int editModeTooltipSlot = 599;

constexpr int panelFlagsRight = FrameRightFollowsWidth;
constexpr int panelFlagsGrow = FrameRightFollowsWidth | FrameBottomFollowsHeight;
// Top and bottom both follow the height, so a strip keeps its height and stays at the lower edge
// while its right edge stretches.
constexpr int panelFlagsBottomStrip = FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight;
// With all four edges following, an item keeps its size and its distance from the bottom-right
// corner.
constexpr int panelFlagsCorner
    = FrameLeftFollowsWidth | FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight;

const char* const searchAutoFillKey = "MediaBrowserThesaurusSearch";

float widthOf(Rectangle r) { return r.right - r.left; }
float heightOf(Rectangle r) { return r.bottom - r.top; }

void setOwnColor(Caption* caption, Color color)
{
    {
        // Both fields change under one hold, so that nobody who takes the lock meets the new
        // colour with the old reference. The refresh waits until the lock is free.
        WriteLockHold hold(caption->captionLock());
        caption->colorRef = nullptr;
        caption->color = color;
    }
    caption->refresh(false);
}

constexpr Color white { 1, 1, 1, 1 };

} // namespace

MBKeywordsController::MBKeywordsController(MediaBrowser* owner, View* panel)
    : browser(owner)
    , panelView(panel)
{
    buildUI();
}

MBKeywordsController::~MBKeywordsController()
{
    // Another spy may have taken the place since; only this object's own entry is cleared.
    if (panelView && panelView->frameSpy() == this)
        panelView->setFrameSpy(nullptr);
    // The list may still be drawn or asked after the controller went.
    if (keywordList)
        keywordList->setColumnListSource(nullptr);
    removeFromAllBroadcasters();
}

void MBKeywordsController::buildUI()
{
    Rectangle panel = panelView->frame();
    float w = widthOf(panel);
    float h = heightOf(panel);

    BoxView* title = BoxView::createBoxView(panelView, { 0, 0, w, 32 }, panelFlagsRight, BoxViewStyle(11));
    Caption* titleCaption = Caption::newCaption(title, 10, 12, tableText(thesaurusSlot));
    setOwnColor(titleCaption, white);
    {
        WriteLockHold hold(titleCaption->captionLock());
        titleCaption->dropShadow = true;
    }
    BoxView::createBoxView(panelView, { 0, h - 10, w, h }, panelFlagsBottomStrip, BoxViewStyle(12));

    auto* split = new SplitView;
    // Fills the space between the 32-pixel title and the 10-pixel strip at the bottom.
    split->setFrame({ 0, 32, w, h - 10 });
    split->setFrameFlags(panelFlagsGrow);
    {
        WriteLockHold hold(View::setFrameLock());
        split->dividerStyle = 5;
        split->drawDotLine = false;
    }
    split->setOrientation(SplitViewPanesStacked);
    split->setSplitPosition(0.75);
    split->link(panelView);

    auto* upper = new View;
    upper->link(split);
    auto* lower = new View;
    lower->link(split);
    buildThesaurusSide(upper);
    buildKeywordsSide(lower);

    split->calibrate();
    // Set after both sides are built, so a frame change reported from here on finds the search
    // field and the edit button.
    panelView->setFrameSpy(this);
    clipSelectionChanged();
}

// Laid out on the size of a new view: the split view sizes the panes afterwards, and the frame
// flags keep every position relative to the pane's edges.
void MBKeywordsController::buildThesaurusSide(View* pane)
{
    Rectangle f = pane->frame();
    float w = widthOf(f);
    float h = heightOf(f);
    // Places the menu and the button from the right edge in whole pixels. A width of 300 gives x0
    // = 98: the menu runs from 98 to 258 and the button from 268 to 288, 12 short of the edge.
    float x0 = std::trunc(w - 171) - 31;
    float y0 = std::trunc(h - 25);
    Font* font = GetDefaultFont(DefaultFontLarge);

    BoxView::createBoxView(pane, { 0, h - 32, w, h }, panelFlagsBottomStrip, BoxViewStyle(12));

    addToThesaurusMenu = new PullDownMenu(nullptr);
    addToThesaurusMenu->setCaption(tableText(addToThesaurusSlot), orvel_LanguageAny);
    addToThesaurusMenu->setFrame({ x0, y0, x0 + 160, y0 + 20 });
    {
        WriteLockHold hold(addToThesaurusMenu->controlLock());
        addToThesaurusMenu->font = font;
        addToThesaurusMenu->messageHandler = this;
    }
    // The order matters: addToThesaurus reads the chosen index as 0 for a word, 1 for a synonym
    // and 2 for a category.
    addToThesaurusMenu->setItems({
        MenuItem(0, tableText(wordSlot), false, 0, 0, orvel_LanguageAny),
        MenuItem(1, tableText(synonymSlot), false, 0, 0, orvel_LanguageAny),
        MenuItem(2, tableText(categorySlot), false, 0, 0, orvel_LanguageAny),
    });
    addToThesaurusMenu->setTag(addToThesaurusTag);
    addToThesaurusMenu->setDoubleMinValue(-10000000, -1);
    addToThesaurusMenu->setDoubleMaxValue(10000000, -1);
    addToThesaurusMenu->setFrameFlags(panelFlagsCorner);
    // Hidden until switchEditMode finds the edit button down.
    addToThesaurusMenu->setVisible(false);
    addToThesaurusMenu->link(pane);

    editModeButton = Button::createButton(pane, { x0 + 170, y0, x0 + 190, y0 + 20 }, String(), font,
        ButtonStylePushHard, true, true, editModeTag, this);
    editModeButton->setFrameFlags(panelFlagsCorner);
    editModeButton->setUpImage(GetDefaultImage(PenImage));
    editModeButton->setDownImage(GetDefaultImage(PenImage));
    {
        WriteLockHold hold(editModeButton->controlLock());
        editModeButton->imageColorRef = &UILightColor;
    }
    editModeButton->setTooltip(tableText(editModeTooltipSlot), orvel_LanguageAny);

    auto* field = new SearchField;
    field->setFrame({ 10, y0, 150, y0 + 20 });
    // No flag ties it to the width, so the field stays at the left while the menu and the button
    // move with the right edge.
    field->setFrameFlags(FrameTopFollowsHeight | FrameBottomFollowsHeight);
    {
        WriteLockHold hold(field->controlLock());
        field->messageHandler = this;
        field->font = font;
        field->autoFillKey = String(searchAutoFillKey);
    }
    field->setTag(searchFieldTag);
    field->link(pane);
    field->setTabStop(true);
    field->installNextArrow(nextMatchTag, this);
    searchField = field;

    thesaurusTree
        = MBThesaurusTreeView::createTreeView(MBThesaurus::defaultThesaurus(), pane, { 0, 10, w, h - 32 }, 0, false);
    // The tree sits inside an enclosing view, and it is this one that has to grow with the pane.
    thesaurusTree->superView()->setFrameFlags(panelFlagsGrow);
}

void MBKeywordsController::buildKeywordsSide(View* pane)
{
    Rectangle panel = panelView->frame();
    float panelWidth = widthOf(panel);
    Rectangle f = pane->frame();

    BoxView* header = BoxView::createBoxView(pane, { 0, 0, panelWidth, 32 }, panelFlagsRight, BoxViewStyle(11));
    Caption::newCaption(header, 10, 13, tableText(keywordsOfSelectionSlot), &UIDarkTextOnMiddle);
    BoxView* shade = BoxView::createBoxView(header, { 0, 0, panelWidth, 10 }, panelFlagsRight, BoxStyleGradient);
    {
        WriteLockHold hold(shade->boxLock());
        // Black at half strength in two of the colours and fully clear in the other two makes a
        // soft shadow under the header's edge.
        shade->colors[0] = { 0.5f, 0, 0, 0 };
        shade->colors[1] = { 0.5f, 0, 0, 0 };
        shade->colors[2] = { 0, 0, 0, 0 };
        shade->colors[3] = { 0, 0, 0, 0 };
    }
    shade->refresh(false);

    noSelectionCaption = Caption::newCaption(pane, 0, 50, tableText(noSelectionSlot));
    setOwnColor(noSelectionCaption, white);
    noSelectionCaption->setFrameFlags(FrameCenterHorizontally);
    noSelectionCaption->setVisible(false);
    noSelectionCaption->moveToBack();

    keywordList = ColumnListView::createColumnListView(pane, this, 24, { 0, 32, widthOf(f), heightOf(f) },
        panelFlagsGrow, true, false, nullptr);
    // Thesaurus entries are the one type the list accepts as a drop; dragging its own rows is
    // switched off below.
    TypeSet thesaurusEntries { MBThesaurusEntry::classTypeAsID() };
    keywordList->setDropAcceptedTypes(thesaurusEntries);
    keywordList->setTableDropFlags(MBThesaurusEntry::classTypeAsID(), 1);
    {
        WriteLockHold hold(keywordList->tableLock);
        keywordList->dragEnabled = false;
        keywordList->moveOnDrag = false;
        keywordList->defaultColumnWidth = 180;
    }
    keywordList->calibrate();
    // The cast is unchecked and relies on createColumnListView having put the list into a
    // ScrollView. That view is hidden to begin with, not just the list.
    auto* scroll = static_cast<ScrollView*>(keywordList->superView());
    scroll->setVisible(false);
    scroll->setCenterVertically(false);
}

// Hides the search field when the panel gets too narrow for it. The field ends at 150, while the
// button starts about 32 before the right edge and the menu about 202 before it. Edit mode shows
// the menu and so has a least width of its own.
void MBKeywordsController::viewFrameChanged(View* view)
{
    if (!searchField || !view)
        return;
    float width = widthOf(view->frame());
    float least = editModeButton && editModeButton->isDown() ? searchFieldLeastWidthInEditMode : searchFieldLeastWidth;
    searchField->setVisible(width >= least);
}

void MBKeywordsController::handle(Message* message)
{
    // The id is tested before each cast: it alone makes the static casts further down valid. Undo
    // and redo carry their step as the sender, and a sender of another class is ignored.
    if (message->id() == UndoAction::undoMessageID || message->id() == UndoAction::redoMessageID) {
        if (auto* step = dynamic_cast<UndoAction*>(message->sender()))
            processUndoRedo(message->id() == UndoAction::undoMessageID, step);
        return;
    }
    if (message->id() == MenuMessage::messageID) {
        auto* choice = static_cast<MenuMessage*>(message);
        if (choice->tag == addToThesaurusTag)
            addToThesaurus(choice->index);
        return;
    }
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* report = static_cast<ControlMessage*>(message);
    if (!report->control)
        return;
    // The tags are those given to the controls in buildThesaurusSide; a control with another tag
    // is ignored.
    switch (report->control->tag()) {
    case searchFieldTag:
        search(false);
        break;
    case nextMatchTag:
        search(true);
        break;
    case editModeTag:
        switchEditMode();
        break;
    default:
        break;
    }
}

void MBKeywordsController::switchEditMode()
{
    bool down = editModeButton->isDown();
    addToThesaurusMenu->setVisible(down);
    thesaurusTree->setEditMode(down);
    // The width needed has changed although the frame has not, so the check is run by hand.
    viewFrameChanged(panelView);
}

// Collects the matches anew each time and goes to the one at searchIndex. A fresh search starts at
// 0 and a next search moves one on. With three matches, going on from index 2 gives 3, which wraps
// to 0.
void MBKeywordsController::search(bool next)
{
    String text = searchField->stringValue(0);
    searchIndex = next ? searchIndex + 1 : 0;
    MBThesaurus* thesaurus = MBThesaurus::defaultThesaurus();
    auto* results = new List;
    {
        ReadLockHold hold(thesaurus->treeLock);
        search(thesaurus->root(), searchFolded(text), *results);
    }
    if (results->length() > 0) {
        if (searchIndex >= results->length())
            searchIndex = 0;
        thesaurusTree->setCurrentLevel(results->objectAtPosNoRetain(searchIndex), true, true);
        thesaurusTree->displayFullPath();
    }
    results->release();
}

// Adds the entries below the given one whose whole folded word equals the text; part of a word
// does not match. An entry's descendants come before the entry itself, so of a "Rome" inside
// another "Rome" the inner one is found first. The starting entry is not compared. It takes no
// lock, so the caller must hold the thesaurus's.
void MBKeywordsController::search(MBThesaurusEntry* entry, const String& folded, List& results)
{
    for (MBThesaurusEntry* child : entry->children()) {
        search(child, folded, results);
        if (searchFolded(child->word()) == folded)
            results.add(child);
    }
}

// Puts the selected keywords under the tree's current entry, or one untitled entry when nothing is
// selected. Without a current entry it does nothing.
void MBKeywordsController::addToThesaurus(int kind)
{
    MBThesaurusEntry* parent = nullptr;
    {
        ReadLockHold hold(thesaurusTree->treeLock);
        parent = dynamic_cast<MBThesaurusEntry*>(thesaurusTree->currentLevel);
        // The entry is used long after this lock is released, so it needs a reference of its own,
        // given back near the end.
        if (parent)
            parent->retain();
    }
    if (!parent)
        return;
    int flags = kind == 1 ? MBThesaurusEntry::synonym : kind == 2 ? MBThesaurusEntry::category : 0;
    MBThesaurus* thesaurus = MBThesaurus::defaultThesaurus();
    std::vector<MBThesaurusEntry*> added;
    bool untitled = false;
    int index = 0;
    {
        // One hold covers linking, sorting and the undo registration, so a search sees the tree
        // either before or after the whole addition.
        WriteLockHold hold(thesaurus->treeLock);
        auto* selected = new List;
        keywordList->getSelectedObjects(*selected);
        for (int i = 0; i < selected->length(); ++i) {
            auto* entry = new MBThesaurusEntry;
            entry->setStoredWord(selected->objectAtPosNoRetain(i)->asString(), flags);
            entry->linkTo(parent);
            added.push_back(entry);
        }
        selected->release();
        // Nothing was selected: a placeholder is added, and its field is opened for typing further
        // down.
        if (added.empty()) {
            auto* entry = new MBThesaurusEntry;
            entry->setStoredWord(tableText(untitledSlot), flags);
            entry->linkTo(parent);
            added.push_back(entry);
            untitled = true;
        }
        parent->sort();
        const auto& children = parent->children();
        // Looked up only now because sorting may have moved the new entries. With several added,
        // the view scrolls to the first of the selection, wherever it was sorted to.
        index = int(std::find(children.begin(), children.end(), added.front()) - children.begin());
        thesaurusTree->registerNewKeywordsAddedToUndoManager(added);
    }
    // The tree view is updated with the thesaurus lock already released.
    thesaurusTree->calibrate();
    thesaurusTree->scrollToIndex(parent, index);
    if (untitled)
        thesaurusTree->beginFieldEdit(parent, index);
    parent->release();
    thesaurus->setDirty();
}

// Takes listLock on behalf of the caller, who must pair it with unlock. nObjects and object take
// the same lock for reading by themselves.
void MBKeywordsController::lock()
{
    listLock.lock();
}

void MBKeywordsController::unlock()
{
    listLock.unlock();
}

int MBKeywordsController::nObjects(ColumnListView*)
{
    ReadLockHold hold(listLock);
    return int(shownKeywordSet.size());
}

Object* MBKeywordsController::object(ColumnListView*, int row)
{
    ReadLockHold hold(listLock);
    // The sign is tested before the conversion, since -1 as a size_t would be a huge index. A row
    // past the end, as after the list has shrunk, gives null.
    if (row < 0 || size_t(row) >= shownKeywords.size())
        return nullptr;
    // A new object for each call, so the caller's string stays valid when the list changes after
    // the lock is released.
    return new String(shownKeywords[size_t(row)]);
}

} // namespace orvel
