#include "browser/panes/MBApplyMetadataController.h"

#include "browser/MBPreviewController.h"
#include "browser/panes/MBMetadataMenu.h"
#include "browser/panes/MBPaneHost.h"
#include "browser/panes/PaneViews.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/Message.h"
#include "core/NumberText.h"
#include "core/RWLockGuards.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/LineView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

#include <algorithm>
#include <set>

namespace orvel {

namespace {

constexpr int markImage = 99;
const char* const popupPreference = "MBMetadataPopUp";

// The IPTC-IIM fields and their XMP counterparts, typed into together.
constexpr std::pair<int, int> twinPairs[] = {
    { 0x02000250, 0x04000003 }, { 0x02000255, 0x05000001 }, { 0x02000278, 0x04000005 },
    { 0x0200020f, 0x05000003 }, { 0x0200025a, 0x05000004 }, { 0x02000274, 0x0400000b },
    { 0x02000265, 0x05000005 }, { 0x0200026e, 0x05000006 }, { 0x02000237, 0x05000007 },
    { 0x02000269, 0x05000008 }, { 0x02000219, 0x0400000d }, { 0x02000205, 0x0400000e },
    { 0x02000267, 0x0500000d }, { 0x0200025f, 0x0500000b }, { 0x02000273, 0x0500000a },
    { 0x02000228, 0x05000009 }, { 0x02000214, 0x0500000c }, { 0x0200027a, 0x05000002 },
    { 0x0200020a, 0x0500000e }, { 0x0200025c, 0x02001010 }, { 0x02000264, 0x02001011 },
    { 0x02001016, 0x01000009 },
};

bool readOnlyGroup(int group) { return group == MetadataGroup_FileInfo || group == MetadataGroup_EXIF || group == MetadataGroup_GPS; }

Button* newImageButton(View* parent, Rectangle frame, int tag, MessageHandler* handler, Color* tint)
{
    Button* button = Button::createButton(parent, frame, String(), GetDefaultFont(DefaultFontLarge),
        ButtonStylePushHard, false, true, tag, handler);
    Canvas* image = GetDefaultImage(DefaultImage(markImage));
    button->setUpImage(image);
    button->setDownImage(image);
    WriteLockHold hold(button->controlLock());
    button->imageColorRef = tint;
    return button;
}

Button* newTextButton(View* parent, Rectangle frame, int textSlot, int tag, MessageHandler* handler)
{
    return Button::createButton(parent, frame, tableText(textSlot), GetDefaultFont(DefaultFontLarge), ButtonStylePush,
        false, true, tag, handler);
}

float widthOf(View* view)
{
    ReadLockHold hold(view->viewLock());
    Rectangle r = view->frame();
    return r.right - r.left;
}

} // namespace

MBApplyMetadataController::MBApplyMetadataController(View* zone, MBPaneHost* owner)
    : zoneView(zone)
    , host(owner)
{
    for (auto [iim, xmp] : twinPairs) {
        m_twinFields[iim] = xmp;
        m_twinFields[xmp] = iim;
    }
    buildUI();
}

MBApplyMetadataController::~MBApplyMetadataController()
{
    if (zoneView->frameSpy() == this)
        zoneView->setFrameSpy(nullptr);
    // The list may still be drawn after the pane went.
    if (fieldListView)
        fieldListView->setColumnListSource(nullptr);
    if (fieldDescs)
        fieldDescs->release();
}

int MBApplyMetadataController::twinOf(int fieldID) const
{
    auto twin = m_twinFields.find(fieldID);
    return twin == m_twinFields.end() ? 0 : twin->second;
}

void MBApplyMetadataController::buildUI()
{
    Rectangle zone = paneFrameOf(zoneView);
    float w = zone.right - zone.left;
    float h = zone.bottom - zone.top;
    addPaneBars(zoneView, zone, 32, &bottomBar);

    metadataPopup = new PopupButton;
    metadataPopup->link(zoneView);
    metadataPopup->setFrame({ 36, 10, 156, 30 });
    metadataPopup->messageHandler = this;
    metadataPopup->font = GetDefaultFont(DefaultFontLarge);
    metadataPopup->setTag(metadataPopupTag);
    metadataPopup->setTooltip(tableText(375), -1);
    m_metadataChoice.popup = metadataPopup;
    // Every field, on a fresh home: "User Metadata" has no rows until personal fields are made.
    m_metadataChoice.set(host->integerPreference(String(popupPreference), MBMetadataMenu::metadataAll));

    editFieldsButton = newTextButton(zoneView, { 36, 5, 156, 25 }, 227, editFieldsTag, this);
    editFieldsButton->setTooltip(tableText(331), -1);
    locateButton = newTextButton(zoneView, { 36, 5, 156, 25 }, 497, locateTag, this);
    rebuildMetadataPopup(false);

    const int bottomRight = FrameLeftFollowsWidth | FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight;
    saveButton = newTextButton(bottomBar, { w - 117, 7, w - 17, 27 }, 423, saveTag, this);
    saveButton->setFrameFlags(bottomRight);
    saveButton->setTooltip(tableText(326), -1);
    saveButton->setVisible(false);
    cancelButton = newTextButton(bottomBar, { w - 227, 7, w - 127, 27 }, 126, cancelTag, this);
    cancelButton->setFrameFlags(bottomRight);
    cancelButton->setVisible(false);
    markAllEditedButton = newImageButton(bottomBar, { w - 31, 7, w - 10, 27 }, markAllTag, this, &UILightColor);
    markAllEditedButton->setFrameFlags(FrameLeftFollowsWidth | FrameRightFollowsWidth);
    markAllEditedButton->setTooltip(tableText(597), -1);

    fieldsScrollView = new ScrollView;
    fieldsScrollView->setFrame({ 0, 32, w, h - 32 });
    fieldsScrollView->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    fieldsScrollView->link(zoneView);
    fieldsView = new View;
    fieldsView->link(fieldsScrollView);
    fieldsView->setFrameFlags(FrameRightFollowsWidth);
    buildApplyMetadataUI();
    buildFieldListUI(w, h);
    zoneView->setFrameSpy(this);
    updateFieldsVisibilty();
}

void MBApplyMetadataController::rebuildMetadataPopup(bool resetChoice) { m_metadataChoice.rebuild(resetChoice); }

void MBApplyMetadataController::setChoice(int choice) { m_metadataChoice.set(choice); }

bool MBApplyMetadataController::rowsOnlyGain(const std::vector<int>& ids, const std::map<int, String>& names) const
{
    if (metadataFields.empty())
        return false;
    std::set<int> wanted(ids.begin(), ids.end());
    for (const MBMetadataField& row : metadataFields) {
        auto name = names.find(row.metadataID);
        auto shown = m_rowNames.find(row.metadataID);
        if (!wanted.contains(row.metadataID) || name == names.end() || shown == m_rowNames.end() || name->second != shown->second)
            return false;
    }
    return true;
}

MBMetadataField MBApplyMetadataController::addRow(int id, const String& fieldName, Font* font, float w)
{
    const float y = 11;
    int group = metadataGroupOf(id);
    bool edited = pendingEdits.count(id) > 0;
    String name = fieldName;
    // EXIF names carry their directory before a colon.
    if (group == MetadataGroup_EXIF) {
        name = MBMetadataMenu::afterFirstColon(name);
    }
    Caption* label = newPaneCaption(fieldsView, { 17, y, 127, y + 15 }, name,
        edited ? &UISelectColor : &UIDarkTextOnMiddle);
    label->setVisible(false);
    TextField* field = TextField::createTextField(
        fieldsView, { 132, y - 4, w - 153, y + 16 }, font, TextFieldSkin(1), valueFieldTag, this);
    field->setFrameFlags(FrameRightFollowsWidth);
    field->setVisible(false);
    Button* mark = nullptr;
    {
        WriteLockHold hold(field->controlLock());
        field->scrollIntoViewOnFocus = true;
        String key("_MB_MD_");
        if (group == MetadataGroup_User)
            key = String(key, name);
        field->autoFillKey = String(key, String(formatInteger(id).c_str()));
        // No auto-remove text: a field of differing values keeps saying so while it has
        // the focus, as a stand-in that the first change typed replaces whole.
        field->editFlags |= readOnlyGroup(group) ? TextFieldReadOnly : TextFieldReturnMessage;
    }
    if (!readOnlyGroup(group)) {
        mark = newImageButton(fieldsView, { w - 33, y, w - 13, y + 20 }, markTag, this,
            edited ? &UISelectColor : &UILightColor);
        mark->setFrameFlags(FrameLeftFollowsWidth | FrameRightFollowsWidth);
        mark->setTooltip(tableText(598), -1);
        mark->setVisible(false);
    }
    return { label, field, mark, id };
}

void MBApplyMetadataController::buildApplyMetadataUI()
{
    GetCurrentLibraryAutoRelease current;
    std::vector<int> ids;
    std::map<int, String> names;
    MBMetadataMenu::currentFields(ids, names);
    Font* font = GetDefaultFont(DefaultFontLarge);
    KeyboardHolder holder;
    std::set<int> added;
    {
        WriteLockHold frames(View::setFrameLock());
        WriteLockHold rows(fieldViewsLock);
        // Fields only added (a file read brought new ones): the rows there stay, and with them
        // the keyboard and a click on its way to one of them.
        std::map<int, MBMetadataField> kept;
        if (rowsOnlyGain(ids, names)) {
            for (const MBMetadataField& row : metadataFields)
                kept[row.metadataID] = row;
        } else {
            holder = keyboardHolder();
            m_replacedFieldIDs = std::move(textFieldIDs);
            // What pending fields showed stays: their edits refer to it.
            std::erase_if(m_differing, [&](const auto& entry) { return !pendingEdits.contains(entry.first); });
            std::erase_if(m_shownWords, [&](const auto& entry) { return !pendingEdits.contains(entry.first); });
            std::erase_if(m_shownTexts, [&](const auto& entry) { return !pendingEdits.contains(entry.first); });
            fieldsView->deleteAllSubViews();
            addGroupHeadings(fieldsView, groupCaptions, groupLines);
        }
        fieldTextFields.clear();
        textFieldIDs.clear();
        metadataFields.clear();
        fieldCaptions.clear();
        markButtonIDs.clear();
        markButtons.clear();
        m_rowNames.clear();
        float w = widthOf(fieldsScrollView);
        for (int id : ids) {
            auto name = names.find(id);
            auto row = kept.find(id);
            if (row == kept.end())
                added.insert(id);
            MBMetadataField field = row != kept.end() ? row->second
                                                      : addRow(id, name != names.end() ? name->second : String(), font, w);
            if (field.markButton) {
                markButtonIDs[field.markButton] = id;
                markButtons[id] = field.markButton;
            }
            fieldTextFields[id] = field.valueField;
            textFieldIDs[field.valueField] = id;
            fieldCaptions[id] = field.caption;
            m_rowNames[id] = name != names.end() ? name->second : String();
            metadataFields.push_back(field);
        }
        fieldsView->setFrame({ 0, 0, w - 18, 11 });
    }
    {
        // The new fields show the edits pending for them; the refills leave edited fields alone.
        ReadLockHold rows(fieldViewsLock);
        for (auto& [id, text] : pendingEdits)
            if (auto field = fieldTextFields.find(id); added.contains(id) && field != fieldTextFields.end())
                showFieldText(id, field->second, text);
    }
    setFieldsTakeEdits(m_hasSelection);
    updateFieldsVisibilty();
    giveKeyboardBack(holder);
}

MBApplyMetadataController::KeyboardHolder MBApplyMetadataController::keyboardHolder() const
{
    RootView* root = fieldsView->rootView();
    auto* field = root ? dynamic_cast<TextField*>(root->firstResponder()) : nullptr;
    auto found = field ? textFieldIDs.find(field) : textFieldIDs.end();
    if (found == textFieldIDs.end())
        return {};
    return { found->second, field->selStart, field->selEnd, field->showsStandIn() };
}

void MBApplyMetadataController::giveKeyboardBack(const KeyboardHolder& holder)
{
    // The rows are rebuilt while the user types (a file read late brings new fields): the
    // keys that follow go to the same row, or they would reach no field and be lost.
    TextField* field = nullptr;
    {
        ReadLockHold rows(fieldViewsLock);
        if (auto found = fieldTextFields.find(holder.fieldID); holder.fieldID && found != fieldTextFields.end())
            field = found->second;
    }
    RootView* root = fieldsView->rootView();
    if (!field || !root || !field->isVisible())
        return;
    root->setFirstResponder(field);
    // A stand-in is taken whole by the next key, as when the field took the keyboard.
    if (!holder.standIn || !field->showsStandIn())
        field->selectRange(holder.selStart, holder.selEnd);
}

void MBApplyMetadataController::viewFrameChanged(View* zone)
{
    if (!metadataPopup)
        return;
    Rectangle r;
    {
        ReadLockHold hold(zone->viewLock());
        r = zone->frame();
    }
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    float x = std::max(140.0f, float(int(w - 127)));
    {
        ReadLockHold hold(fieldViewsLock);
        for (auto& [button, id] : markButtonIDs) {
            if (w < 200)
                button->setVisible(false);
            else if (button->stringID().isEmpty())
                button->setVisible(true);
        }
    }
    metadataPopup->setFrame({ x, 5, x + 120, 25 });
    editFieldsButton->setFrame({ x - 130, 5, x - 10, 25 });
    locateButton->setFrame({ x - 130, 5, x - 10, 25 });
    bottomBar->setVisible(h >= 70);
}

void MBApplyMetadataController::writePreferences()
{
    host->setIntegerPreference(String(popupPreference), choice());
}

void MBApplyMetadataController::handle(Message* message)
{
    if (message->id() == -4) {
        updateFieldSelectionChanged();
        return;
    }
    if (message->id() == TextField::returnMessageID) {
        applyChanges();
        return;
    }
    Control* control = reportingControl(message);
    if (!control)
        return;
    switch (control->tag()) {
    case saveTag:
        applyChanges();
        break;
    case metadataPopupTag:
        m_metadataChoice.takeFromPopup();
        updateFieldsVisibilty();
        break;
    case valueFieldTag:
        fieldEdited(dynamic_cast<TextField*>(control));
        break;
    case cancelTag:
        cancelEdits();
        break;
    case markTag:
        markField(dynamic_cast<Button*>(control));
        break;
    case markAllTag:
        markAll();
        break;
    case locateTag:
        locate();
        break;
    case editFieldsTag:
        enterEditFieldMode();
        break;
    case applyFieldChangesTag:
        applyFieldChanges();
        break;
    case cancelFieldChangesTag:
        exitEditFieldMode();
        updateApplyButtons();
        break;
    case addFieldTag:
        addField();
        break;
    default:
        break;
    }
}

void MBApplyMetadataController::selectedFiles(std::vector<MediaBrowserFile*>& files)
{
    if (MBPreviewController* grid = host->previewController())
        grid->getFiles(files, true);
}

void MBApplyMetadataController::refreshFieldChange()
{
    buildApplyMetadataUI();
    exitEditFieldMode();
    updateFieldSelectionChanged();
    host->metadataFieldsChanged();
}

} // namespace orvel
