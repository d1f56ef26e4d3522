/*
 * Builds the search pane inside its zone view, lays out the rows for the chosen metadata group or
 * layout, and turns control messages into searches. An edit arrives in handle, which calls
 * searchRun: the last condition block is rebuilt from the fields, the preview grid recalibrates,
 * and the buttons follow. In the other direction, folderSelectionChanged loads a selected smart
 * group's blocks into the fields. The rows live in searchFields in display order and in two maps
 * by field id; buildFields replaces all three together under conditionsLock.
 */
#include "browser/panes/MBSearchController.h"

#include "browser/MBPreviewController.h"
#include "browser/panes/MBMetadataMenu.h"
#include "browser/panes/MBPaneHost.h"
#include "browser/panes/PaneViews.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Message.h"
#include "core/NumberText.h"
#include "core/RWLockGuards.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/LineView.h"
#include "ui/PopupButton.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace orvel {

namespace {

// The text slot of condition id n stands at index n - 1; buildUI makes ids 1 to 9 from it, so a
// new entry needs that loop extended.
constexpr int conditionSlots[9] = { 234, 409, 77, 136, 122, 328, 386, 208, 43 };
constexpr std::pair<int, int> matchItems[] = { { MBSearchController::matchAny, 256 }, { MBSearchController::matchAll, 207 } };
// Pairs of item id and text slot. The ids must match those of keywordModes in
// MBSearchConditions.cpp: for an id unknown there keywordFlags returns -1.
constexpr std::pair<int, int> keywordModeItems[] = { { 11, 585 }, { 12, 586 }, { 13, 587 }, { 14, 588 } };
// A pop-up's value is the id of its chosen item: the condition code, the match choice or the
// keyword mode.
constexpr int containsCondition = 1;
constexpr int firstKeywordMode = 11;
constexpr int smartGroupImage = 167;
constexpr int smartGroupSelectedImage = 168;
const char* const popupPreference = "MBSearchPopUp";
const int cornerFlags = FrameLeftFollowsWidth | FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight;

std::vector<MenuItem> itemsOf(const std::pair<int, int>* begin, const std::pair<int, int>* end)
{
    std::vector<MenuItem> items;
    for (auto item = begin; item != end; ++item)
        items.push_back(MenuItem(item->first, tableText(item->second), false, 0, 0, orvel_LanguageAny));
    return items;
}

PopupButton* newPopup(View* parent, Rectangle frame, MessageHandler* handler, const std::vector<MenuItem>& items)
{
    auto* popup = new PopupButton;
    popup->link(parent);
    popup->setFrame(frame);
    popup->messageHandler = handler;
    popup->font = GetDefaultFont(DefaultFontLarge);
    popup->setItems(items);
    return popup;
}

// The button starts disabled; updateEnabledFields switches it on once there is a search.
Button* segment(View* parent, Rectangle frame, int tag, int textSlot, int tooltipSlot, int skin, MessageHandler* handler)
{
    Button* button = Button::createButton(
        parent, frame, tableText(textSlot), GetDefaultFont(DefaultFontLarge), ButtonStylePush, false, true, tag, handler);
    button->setFrameFlags(cornerFlags);
    button->enabled = false;
    button->setTooltip(tableText(tooltipSlot), -1);
    WriteLockHold hold(button->controlLock());
    button->skin = skin;
    return button;
}

} // namespace

// `owner` must not be null, as buildUI already asks it for a preference. The frame spy is set
// before the controls exist, so viewFrameChanged has to cope with a half-built pane.
MBSearchController::MBSearchController(View* zone, MBPaneHost* owner)
    : host(owner)
    , zoneView(zone)
{
    zoneView->setFrameSpy(this);
    buildUI();
}

// The spy is removed just when it is still this object, so a later one stays in place. The tree
// can outlive the controller through its parent view, so its handler is cleared before the
// reference taken in buildUI is released.
MBSearchController::~MBSearchController()
{
    if (zoneView->frameSpy() == this)
        zoneView->setFrameSpy(nullptr);
    if (keywordTree) {
        keywordTree->levelChangeHandler = nullptr;
        keywordTree->release();
    }
}

void MBSearchController::buildUI()
{
    Rectangle zone = paneFrameOf(zoneView);
    float w = zone.right - zone.left;
    float h = zone.bottom - zone.top;
    addPaneBars(zoneView, zone, 32, &bottomBar);

    blockButtonsView = new View;
    blockButtonsView->link(zoneView);
    blockButtonsView->setFrameFlags(FrameTopFollowsHeight | FrameBottomFollowsHeight | FrameCenterHorizontally);
    blockButtonsView->setFrame({ 0, h - 25, 277, h });
    // Each button is 70 wide at steps of 69, so neighbours overlap by one (138 to 208, then 207 to
    // 277) and the row fills the 277 of its view.
    clearButton = segment(blockButtonsView, { 207, 0, 277, 20 }, clearTag, 291, 191, ButtonSkinRightEnd, this);
    orButton = segment(blockButtonsView, { 138, 0, 208, 20 }, orTag, 74, 124, ButtonSkinSquare, this);
    andButton = segment(blockButtonsView, { 69, 0, 139, 20 }, andTag, 18, 226, ButtonSkinSquare, this);
    backButton = segment(blockButtonsView, { 0, 0, 70, 20 }, backTag, 387, 32, ButtonSkinLeftEnd, this);

    smartFolderButton = Button::createButton(zoneView, { w - 25, h - 25, w - 5, h - 5 }, String(),
        GetDefaultFont(DefaultFontLarge), ButtonStylePush, false, true, smartFolderTag, this);
    smartFolderButton->setFrameFlags(cornerFlags);
    smartFolderButton->enabled = false;
    smartFolderButton->setUpImage(GetDefaultImage(DefaultImage(smartGroupImage)));
    smartFolderButton->setDownImage(GetDefaultImage(DefaultImage(smartGroupImage)));
    smartFolderButton->setTooltip(tableText(293), -1);
    {
        WriteLockHold hold(smartFolderButton->controlLock());
        smartFolderButton->style = ButtonStylePushHard;
        smartFolderButton->imageColorRef = &UILightColor;
        smartFolderButton->imageOffsetX = 1;
        smartFolderButton->imageOffsetY = 1;
    }

    conditionsBar = BoxView::createBoxView(zoneView, { 0, h - 49, w, h - 32 },
        FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight, BoxStyleBarLineTop);
    conditionsCaption = newPaneCaption(zoneView, { 17, h - 47, w, h - 32 }, String(), &UIDarkTextOnMiddle);
    conditionsCaption->setFrameFlags(FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight);
    {
        WriteLockHold hold(conditionsCaption->captionLock());
        conditionsCaption->font = GetDefaultFont(DefaultFontSmall);
    }

    std::vector<MenuItem> match = itemsOf(std::begin(matchItems), std::end(matchItems));
    matchPopup = newPopup(zoneView, { 36, 10, 190, 30 }, this, match);
    matchPopup->setTooltip(tableText(360), -1);
    matchPopup->setTag(matchTag);
    // This value is reported, so a search can run while the pane is still being built. The buttons
    // and the conditions caption therefore have to exist by now. keywordTree is still null, and
    // buildConditionList tests for that before it reads keywordModePopup, which does not exist yet
    // either.
    matchPopup->setDoubleValue(matchAny, 0, true);

    // The pop-up does not exist yet, so this just stores the choice; rebuildMetadataPopup(false)
    // shows it once the pop-up is assigned.
    m_metadataChoice.set(host->integerPreference(String(popupPreference), 1));
    fieldsScrollView = new ScrollView;
    fieldsScrollView->setFrame({ 0, 41, w, h - 49 });
    fieldsScrollView->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    fieldsScrollView->link(zoneView);
    fieldsView = new View;
    fieldsView->link(fieldsScrollView);
    fieldsView->setFrameFlags(FrameRightFollowsWidth);

    // The tree takes the same area as fieldsScrollView. Its superview is what gets hidden or
    // shown, and updateFieldsVisibilty reveals it for the "Keywords" choice.
    keywordTree = MBThesaurusTreeView::createTreeView(MBThesaurus::defaultThesaurus(), zoneView, { 0, 41, w, h - 49 },
        FrameRightFollowsWidth | FrameBottomFollowsHeight, false);
    keywordTree->retain();
    keywordTree->superView()->setVisible(false);
    keywordTree->levelChangeHandler = this;

    std::vector<MenuItem> modes = itemsOf(std::begin(keywordModeItems), std::end(keywordModeItems));
    keywordModePopup = newPopup(zoneView, { 36, 10, 190, 30 }, this, modes);
    keywordModePopup->setTag(keywordModeTag);
    keywordModePopup->setDoubleValue(firstKeywordMode, 0, true);
    keywordModePopup->setVisible(false);

    metadataPopup = newPopup(zoneView, { w - 127, 5, w - 7, 25 }, this, { });
    metadataPopup->setTag(metadataPopupTag);
    m_metadataChoice.popup = metadataPopup;
    metadataPopup->setTooltip(tableText(375), -1);
    rebuildMetadataPopup(false);

    // Must be filled before buildFields, which hands these items to each row's condition pop-up.
    for (int id = 1; id <= 9; ++id)
        m_conditionItems.push_back(MenuItem(id, tableText(conditionSlots[id - 1]), false, 0, 0, orvel_LanguageAny));
    buildFields();
}

void MBSearchController::rebuildMetadataPopup(bool resetChoice) { m_metadataChoice.rebuild(resetChoice); }

void MBSearchController::setChoice(int choice) { m_metadataChoice.set(choice); }

void MBSearchController::writePreferences()
{
    host->setIntegerPreference(String(popupPreference), choice());
}

// Places the three pop-ups from the right edge, 7 apart: at a width of 500 they start at 373, 206
// and 39. The left edge of the metadata pop-up stops at 160 however narrow the zone gets.
void MBSearchController::viewFrameChanged(View* zone)
{
    Rectangle r = paneFrameOf(zone);
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    float x = std::max(160.0f, float(int(w - 127)));
    // metadataPopup is made after the other controls used here, so once it is set they all exist.
    if (!metadataPopup)
        return;
    metadataPopup->setFrame({ x, 5, x + 120, 25 });
    matchPopup->setFrame({ x - 167, 5, x - 7, 25 });
    keywordModePopup->setFrame({ x - 334, 5, x - 174, 25 });
    // keywordModePopup is left out because updateFieldsVisibilty shows or hides it by the choice.
    bool tall = h >= 80;
    for (View* view : { static_cast<View*>(metadataPopup), static_cast<View*>(matchPopup),
             static_cast<View*>(conditionsCaption), static_cast<View*>(conditionsBar), blockButtonsView })
        view->setVisible(tall);
    bottomBar->setVisible(h >= 64);
    bool roomy = w >= 334 && h >= 90;
    // The flag makes visibility change just when the limit is crossed: at a height of 90 or more,
    // width 333 hides the button and 334 brings it back.
    if (!smartFolderButtonHiddenForSize && !roomy) {
        smartFolderButtonHiddenForSize = true;
        smartFolderButton->setVisible(false);
    } else if (smartFolderButtonHiddenForSize && roomy) {
        smartFolderButtonHiddenForSize = false;
        smartFolderButton->setVisible(true);
    }
}

// Discards the rows and makes one per field of the current catalogue, with caption, condition
// pop-up and value field. Typed values are lost with the old fields; a selected smart group fills
// the new ones again at the end.
void MBSearchController::buildFields()
{
    GetCurrentLibraryAutoRelease current;
    std::vector<int> ids;
    std::map<int, String> names;
    MBMetadataMenu::currentFields(ids, names);
    Font* font = GetDefaultFont(DefaultFontLarge);
    {
        // updateFieldsVisibilty takes these two locks in the same order; keep it so. The
        // containers hold plain pointers to the subviews, so they are emptied before the views are
        // deleted.
        WriteLockHold frames(View::setFrameLock());
        WriteLockHold rows(conditionsLock);
        valueFields.clear();
        conditionPopups.clear();
        searchFields.clear();
        fieldsView->deleteAllSubViews();
        float w;
        {
            ReadLockHold hold(fieldsScrollView->viewLock());
            Rectangle r = fieldsScrollView->frame();
            w = r.right - r.left - 20;
        }
        fieldsView->setFrame({ 0, 0, w, 31 * float(ids.size()) + 11 });
        addGroupHeadings(fieldsView, groupCaptions, groupLines);
        float y = 11;
        for (int id : ids) {
            int group = metadataGroupOf(id);
            String name = names.count(id) ? names[id] : String();
            if (group == MetadataGroup_DICOM || group == MetadataGroup_DublinCore || group == MetadataGroup_Photoshop) {
                name = MBMetadataMenu::afterFirstColon(name);
            }
            Caption* caption = newPaneCaption(fieldsView, { 18, y + 3, 138, y + 23 }, name, &UIDarkTextOnMiddle);
            PopupButton* popup = newPopup(fieldsView, { 148, y, 286, y + 20 }, this, m_conditionItems);
            // Not reported: a report would lead to searchRun, which takes conditionsLock for
            // writing while it is already held here.
            popup->setDoubleValue(containsCondition, 0, false);
            popup->setTag(conditionTag);
            TextField* field = TextField::createTextField(fieldsView, { 293, y, w, y + 20 }, font, TextFieldSkin(1),
                valueTag, this);
            field->setFrameFlags(FrameRightFollowsWidth);
            {
                WriteLockHold hold(field->controlLock());
                // Gives each metadata field its own key, such as "_MB_MD_12" for id 12.
                field->autoFillKey = String(String("_MB_MD_"), String(formatInteger(id).c_str()));
                field->scrollIntoViewOnFocus = true;
            }
            conditionPopups[id] = popup;
            valueFields[id] = field;
            searchFields.push_back({ caption, popup, field, id });
            y += 31;
        }
    }
    // Both calls take conditionsLock themselves, so they have to wait until the scope above has
    // ended.
    updateFieldsVisibilty();
    folderSelectionChanged();
    fieldsScrollView->calibrate();
}

// Shows the rows that belong to the choice and stacks them from the top without gaps. Values are
// left alone and no search runs, so a hidden field with text stays part of the search.
void MBSearchController::updateFieldsVisibilty()
{
    int v = choice();
    float y = 11;
    {
        WriteLockHold frames(View::setFrameLock());
        WriteLockHold hold(conditionsLock);
        hideGroupHeadings(groupCaptions, groupLines);
        float right;
        {
            ReadLockHold content(fieldsView->viewLock());
            right = fieldsView->frame().right;
        }
        std::vector<MBSearchField> rows = searchFields;
        bool layout = v >= MBMetadataMenu::layoutChoiceBase;
        if (layout) {
            std::vector<int> ids = MBMetadataMenu::layoutFieldIDs(v);
            std::map<int, MBSearchField> byID;
            for (const MBSearchField& row : searchFields)
                byID[row.metadataID] = row;
            rows.clear();
            // The layout's order decides the order of the rows. An id without a row, such as a
            // field the catalogue no longer has, is passed over.
            for (int id : ids)
                if (auto row = byID.find(id); row != byID.end())
                    rows.push_back(row->second);
            // The loop below visits just the layout's own rows, so the others would stay visible
            // if they were not hidden here.
            for (const MBSearchField& row : searchFields) {
                row.caption->setVisible(false);
                row.conditionPopup->setVisible(false);
                row.valueField->setVisible(false);
            }
        }
        bool all = v == MBMetadataMenu::searchAll;
        bool keywords = v == MBMetadataMenu::searchKeywords;
        int groupShown = MBMetadataMenu::groupShown(MBMetadataMenu::SearchPane, v);
        // Choice 3 shows group 2 alone, and "Keywords" hides every row in favour of the tree. An
        // id no item carries, such as 0, restricts nothing: all rows appear, but without headings.
        bool restricted = !all && !layout && (groupShown >= 0 || keywords);
        int current = -1;
        for (const MBSearchField& row : rows) {
            int g = metadataGroupOf(row.metadataID);
            // A heading goes in whenever the group changes, which relies on the rows of a group
            // standing together. The test for 0 to 7 keeps the index inside the heading arrays.
            if (g != current) {
                current = g;
                if (all && g >= 0 && g < 8) {
                    placeGroupHeading(groupCaptions[g], groupLines[g], y, right);
                    y += 30;
                }
            }
            bool hidden = restricted && (keywords || g != groupShown);
            row.caption->setVisible(!hidden);
            row.conditionPopup->setVisible(!hidden);
            row.valueField->setVisible(!hidden);
            if (hidden)
                continue;
            // Changes the vertical position and keeps the height and both sides. The view's lock
            // is released before setFrame is called.
            auto moveTo = [](View* view, float top) {
                Rectangle r;
                {
                    ReadLockHold own(view->viewLock());
                    r = view->frame();
                }
                view->setFrame({ r.left, top, r.right, top + (r.bottom - r.top) });
            };
            moveTo(row.caption, y + 2);
            moveTo(row.conditionPopup, y);
            moveTo(row.valueField, y);
            y += 31;
        }
        keywordTree->superView()->setVisible(keywords);
        keywordModePopup->setVisible(keywords);
    }
    Rectangle content;
    {
        ReadLockHold hold(fieldsView->viewLock());
        content = fieldsView->frame();
    }
    // y is now the bottom of the last row: three rows under two headings give 11 + 60 + 93 = 164.
    // The scroll view must calibrate after the height has changed.
    fieldsView->setFrame({ content.left, 0, content.right, y });
    fieldsScrollView->calibrate();
}

// The tree's message is recognised by its id before a control is looked for; controls are told
// apart by their tags.
void MBSearchController::handle(Message* message)
{
    if (message->id() == MBThesaurusTreeView::levelChangedMessageID) {
        keywordsTreeViewSelectionChanged();
        return;
    }
    Control* control = reportingControl(message);
    if (!control)
        return;
    switch (control->tag()) {
    case clearTag:
        reset(true);
        break;
    case andTag:
    // The finished block keeps the present conditions. The fields are then blanked before
    // buildConditionList fills the new block, which would otherwise repeat the old one.
    case orTag:
        newBlock(control->tag() == orTag);
        updateEnabledFields();
        resetFields();
        buildConditionList();
        recalibrateGrid();
        break;
    case conditionTag:
    case valueTag:
    case matchTag:
    case keywordModeTag:
        searchRun();
        break;
    case smartFolderTag:
        createSmartFolder();
        break;
    // With blocks [A, B], B is dropped, A's values return to the fields and searchRun rebuilds A
    // from them. A single block is not removed. The lock ends first because conditionListToFields
    // takes it again.
    case backTag:
        {
            WriteLockHold hold(conditionsLock);
            if (conditionBlocks.size() >= 2)
                conditionBlocks.pop_back();
        }
        conditionListToFields();
        searchRun();
        break;
    case metadataPopupTag:
        m_metadataChoice.takeFromPopup();
        updateFieldsVisibilty();
        break;
    default:
        break;
    }
}

// While `searching` is set, folderSelectionChanged returns at once, so a selection report during
// the grid's recalibration cannot overwrite the fields with a smart group's conditions. The
// buttons come after the rebuild because they depend on the new blocks.
void MBSearchController::searchRun()
{
    searching = true;
    buildConditionList();
    recalibrateGrid();
    updateEnabledFields();
    searching = false;
}

void MBSearchController::recalibrateGrid()
{
    if (MBPreviewController* grid = host->previewController())
        grid->calibrate(false, true);
}

void MBSearchController::keywordsTreeViewSelectionChanged()
{
    if (!ignoreTreeNotifications)
        searchRun();
}

// Blanks the controls but not conditionBlocks, so the caller has to rebuild or refill. Moving the
// tree to its root must not start a search, hence the flag, and the fields are set without a
// report because conditionsLock is held.
void MBSearchController::resetFields()
{
    ignoreTreeNotifications = true;
    if (keywordTree)
        keywordTree->setCurrentLevel(MBThesaurus::defaultThesaurus()->root(), true, false);
    ignoreTreeNotifications = false;
    ReadLockHold hold(conditionsLock);
    for (auto& [id, field] : valueFields)
        field->setStringValue(String(), 0, false);
    for (auto& [id, popup] : conditionPopups)
        popup->setDoubleValue(containsCondition, 0, false);
}

// The first block alone decides: [A, empty], as after "and" or "or", is still an active search,
// while a list with one empty block is not.
bool MBSearchController::searchActive()
{
    ReadLockHold hold(conditionsLock);
    return !conditionBlocks.empty() && !conditionBlocks.front().Conditions.empty();
}

void MBSearchController::updateEnabledFields()
{
    bool active = searchActive();
    size_t blocks;
    {
        ReadLockHold hold(conditionsLock);
        blocks = conditionBlocks.size();
    }
    for (Button* button : { clearButton, orButton, andButton, smartFolderButton }) {
        button->enabled = active;
        button->refresh(false);
    }
    // Going back needs an earlier block to return to.
    backButton->enabled = blocks >= 2;
    backButton->refresh(false);
    host->setSearchTabMarked(active);
    MediaBrowserGroup* group = host->findUniqueSelectedGroup();
    bool smart = group && group->type == SMARTGROUP;
    if (group)
        group->release();
    Canvas* image = GetDefaultImage(DefaultImage(smart ? smartGroupSelectedImage : smartGroupImage));
    smartFolderButton->setUpImage(image);
    smartFolderButton->setDownImage(image);
    smartFolderButton->setTooltip(tableText(smart ? 419 : 293), -1);
}

// filledFromGroup records that the fields were loaded from a smart group. Moving on to anything
// else then resets them, while conditions the user typed survive a change of folder. With several
// rows selected and nothing loaded, nothing happens, as there is no unique group.
void MBSearchController::folderSelectionChanged()
{
    if (searching)
        return;
    bool wasFilled = filledFromGroup;
    filledFromGroup = false;
    MediaBrowserGroup* group = host->findUniqueSelectedGroup();
    if (!group) {
        if (!host->hasFolderSelection())
            updateEnabledFields();
    } else if (group->type == SMARTGROUP) {
        {
            // The blocks are copied, so edits in the fields reach the group only through
            // createSmartFolder.
            WriteLockHold hold(conditionsLock);
            conditionBlocks = group->conditions;
        }
        // Going from one smart group to another must not end in the reset below, which would wipe
        // the conditions just loaded.
        wasFilled = false;
        conditionListToFields();
        updateEnabledFields();
        filledFromGroup = true;
    }
    if (group)
        group->release();
    if (wasFilled)
        reset(false);
}

} // namespace orvel
