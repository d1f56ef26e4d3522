/*
 * Runs the editing mode in which the catalogue's personal fields are listed, renamed, reordered,
 * added, pasted and deleted. enterEditFieldMode copies ids and names from the catalogue into
 * descriptors in fieldDescs, the list view's callbacks work on those descriptors, and
 * applyFieldChanges writes them back. exitEditFieldMode drops the descriptors without saving
 * anything. Fresh ids are the exception: they are taken from the catalogue at once, not at the
 * apply step. Outside the mode fieldDescs is null, which the callbacks that use the list treat as
 * no rows or nothing to do.
 */
#include "browser/panes/MBApplyMetadataController.h"

#include "browser/panes/MBTempMetadataFieldDesc.h"
#include "browser/panes/PaneViews.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"
#include "ui/FrameFlags.h"
#include "ui/PopupButton.h"
#include "ui/ScrollView.h"

#include <set>

namespace orvel {

namespace {

constexpr int untitledSlot = 407;

// Matches the exact type id, so null and objects of another type both give null. The reference
// count is left alone.
MBTempMetadataFieldDesc* asDesc(Object* object)
{
    return object && object->typeAsID() == MBTempMetadataFieldDesc::classTypeAsID()
        ? static_cast<MBTempMetadataFieldDesc*>(object)
        : nullptr;
}

Button* barButton(View* bar, Rectangle frame, int textSlot, int tag, MessageHandler* handler, int tooltipSlot)
{
    Button* button = Button::createButton(bar, frame, tableText(textSlot), GetDefaultFont(DefaultFontLarge),
        ButtonStylePush, false, true, tag, handler);
    button->setFrameFlags(FrameLeftFollowsWidth | FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight);
    button->setTooltip(tableText(tooltipSlot), -1);
    button->setVisible(false);
    return button;
}

} // namespace

void MBApplyMetadataController::buildFieldListUI(float w, float h)
{
    editFieldsCaption = Caption::newCaption(zoneView, 10, 11, tableText(412), &UILightColor, GetDefaultFont(DefaultFontLarge));
    editFieldsCaption->setFrameFlags(FrameRightFollowsWidth);
    editFieldsCaption->setVisible(false);
    // The buttons are 110 wide and placed from the bar's right end: with w = 400, Apply spans 283
    // to 393, Cancel 163 to 273 and Add 33 to 143.
    applyFieldChangesButton = barButton(bottomBar, { w - 117, 7, w - 7, 27 }, 392, applyFieldChangesTag, this, 298);
    cancelFieldChangesButton = barButton(bottomBar, { w - 237, 7, w - 127, 27 }, 413, cancelFieldChangesTag, this, 283);
    addFieldButton = barButton(bottomBar, { w - 367, 7, w - 257, 27 }, 149, addFieldTag, this, 268);
    fieldListView = ColumnListView::createColumnListView(zoneView, this, 20, { 0, 32, w, h - 32 },
        FrameRightFollowsWidth | FrameBottomFollowsHeight, true, false, nullptr);
    fieldListView->setTableDropFlags(MBTempMetadataFieldDesc::classTypeAsID(), 0x20);
    fieldListView->dragEnabled = true;
    fieldListView->moveOnDrag = true;
    // The list is hidden through its superview, the same view that showFieldMode later shows or
    // hides.
    if (View* scroll = fieldListView->superView())
        scroll->setVisible(false);
    fieldListView->calibrate();
}

// Answers 0 when there is no current catalogue, so 0 does not stand for a usable field id.
int MBApplyMetadataController::takeUserFieldID()
{
    GetCurrentLibraryAutoRelease current;
    if (!current.library)
        return 0;
    return current.library->takeUserFieldID();
}

// Needs all the pane's views to be built, as the pointers are used unchecked. The ordinary
// controls are hidden in both directions; leaving the mode brings back only the rows and the
// pop-up here, since Save, Cancel and the mark-all button depend on pending edits and are set by
// updateApplyButtons.
void MBApplyMetadataController::showFieldMode(bool editing)
{
    for (View* view : { static_cast<View*>(saveButton), static_cast<View*>(cancelButton),
             static_cast<View*>(fieldsScrollView), static_cast<View*>(metadataPopup),
             static_cast<View*>(markAllEditedButton), static_cast<View*>(editFieldsButton),
             static_cast<View*>(locateButton) })
        view->setVisible(false);
    for (View* view : { static_cast<View*>(editFieldsCaption), static_cast<View*>(applyFieldChangesButton),
             static_cast<View*>(cancelFieldChangesButton), static_cast<View*>(addFieldButton) })
        view->setVisible(editing);
    if (View* scroll = fieldListView->superView())
        scroll->setVisible(editing);
    if (!editing) {
        fieldsScrollView->setVisible(true);
        metadataPopup->setVisible(true);
    }
}

void MBApplyMetadataController::enterEditFieldMode()
{
    editFieldMode = true;
    {
        GetCurrentLibraryAutoRelease current;
        WriteLockHold hold(fieldListLock);
        if (!fieldDescs) {
            fieldDescs = new List;
            fieldDescs->retain();
        }
        // Entering again starts afresh from the catalogue: descriptors left from an earlier entry
        // are dropped.
        fieldDescs->removeAll();
        if (MediaBrowserLibrary* catalogue = current.library) {
            catalogue->lock(false);
            for (int id : catalogue->userFieldIDs()) {
                // The catalogue's id list can also hold ids of other groups. They are not offered
                // for editing, and applyFieldChanges carries them over.
                if (metadataGroupOf(id) != MetadataGroup_User)
                    continue;
                auto name = catalogue->userFieldNames().find(id);
                // An id without a recorded name still gets a row, with an empty name, so that
                // applying the list does not lose the field.
                fieldDescs->add(new MBTempMetadataFieldDesc(id, name != catalogue->userFieldNames().end() ? name->second : String()));
            }
            catalogue->unlock(false);
        }
    }
    showFieldMode(true);
    fieldListView->calibrate();
}

void MBApplyMetadataController::exitEditFieldMode()
{
    {
        WriteLockHold hold(fieldListLock);
        if (fieldDescs)
            fieldDescs->release();
        fieldDescs = nullptr;
    }
    editFieldMode = false;
    showFieldMode(false);
    fieldListView->calibrate();
    updateFieldsVisibilty();
}

// The list's order becomes the catalogue's order. If the catalogue holds U1, X, U2, with X from
// another group, and the user moves U2 to the top, the result is U2, U1, X. A deleted field leaves
// the id list, but its entry in userFieldNames stays, and objectsPaste relies on that to recognise
// ids used before.
void MBApplyMetadataController::applyFieldChanges()
{
    {
        GetCurrentLibraryAutoRelease current;
        MediaBrowserLibrary* catalogue = current.library;
        if (!catalogue)
            return;
        catalogue->lock(true);
        {
            ReadLockHold hold(fieldListLock);
            std::vector<int> ids;
            if (fieldDescs) {
                for (Object* object : fieldDescs->getVectorAndLock()) {
                    if (MBTempMetadataFieldDesc* desc = asDesc(object)) {
                        ids.push_back(desc->metadataID);
                        catalogue->userFieldNames()[desc->metadataID] = desc->name;
                        // Keeps the counter up with each id in the list, so that a fresh id taken
                        // later does not repeat one of them.
                        catalogue->raiseUserFieldCounterTo(desc->metadataID);
                    }
                }
                fieldDescs->unlock();
            }
            // Reads the old id list, so it has to run before that list is overwritten below.
            for (int id : catalogue->userFieldIDs())
                if (metadataGroupOf(id) != MetadataGroup_User)
                    ids.push_back(id);
            catalogue->userFieldIDs() = ids;
        }
        catalogue->unlock(true);
        catalogue->setDirty();
    }
    // Called after the catalogue lock and the list lock are given up, because it rebuilds the rows
    // from the catalogue.
    refreshFieldChange();
}

void MBApplyMetadataController::addField()
{
    if (!fieldDescs)
        return;
    // The id is used up even if the user then cancels the mode; nothing here hands it back.
    int id = takeUserFieldID();
    int rows;
    {
        WriteLockHold hold(fieldListLock);
        fieldDescs->add(new MBTempMetadataFieldDesc(id, tableText(untitledSlot)));
        // Counted under the same hold as the add, so rows - 1 is the new row: with three fields
        // before, rows is 4 and editing begins at index 3.
        rows = fieldDescs->length();
    }
    fieldListView->calibrate();
    fieldListView->beginFieldEdit(rows - 1);
}

// nObjects and object take no lock themselves; their caller is expected to hold this one around
// them.
void MBApplyMetadataController::lock() { fieldListLock.lock(); }

void MBApplyMetadataController::unlock() { fieldListLock.unlock(); }

int MBApplyMetadataController::nObjects(ColumnListView*) { return fieldDescs ? fieldDescs->length() : 0; }

// The object comes with a reference that the caller releases, as the copy and paste methods below
// do with what objectAtPos gives them.
Object* MBApplyMetadataController::object(ColumnListView*, int index)
{
    return fieldDescs ? fieldDescs->objectAtPos(index) : nullptr;
}

// Changes the descriptor only; the catalogue keeps the old name until applyFieldChanges.
void MBApplyMetadataController::renameObject(ColumnListView*, Object* object, String text)
{
    if (MBTempMetadataFieldDesc* desc = asDesc(object))
        desc->name = text;
}

void MBApplyMetadataController::objectsDeleteSelection(ColumnListView* list, UndoAction**)
{
    if (!fieldDescs)
        return;
    removeSelectedRows(*fieldDescs, list);
    list->calibrate();
}

// Takes the rows in their new order. An object that appears twice becomes two fields: from A, B, A
// the third row is a new descriptor with A's name and a fresh id, so no two rows share one
// descriptor. Objects of another type are left out, and none may be null.
void MBApplyMetadataController::objectsReplacedBy(ColumnListView*, const std::vector<Object*>& objects)
{
    if (!fieldDescs)
        return;
    // The list may hold the last reference to these objects, so without this removeAll could
    // destroy them before they are added again. Each occurrence is retained here and released once
    // below.
    for (Object* item : objects)
        item->retain();
    fieldDescs->removeAll();
    std::set<Object*> seen;
    for (Object* item : objects) {
        MBTempMetadataFieldDesc* desc = asDesc(item);
        if (desc && !seen.insert(item).second)
            fieldDescs->add(new MBTempMetadataFieldDesc(takeUserFieldID(), desc->name));
        else if (desc)
            fieldDescs->add(item);
        item->release();
    }
}

void MBApplyMetadataController::objectsCopySelection(ColumnListView* list)
{
    auto* copied = new List;
    copied->retain();
    list->getSelectedObjects(*copied);
    for (int index = 0; index < copied->length(); ++index) {
        Object* item = copied->objectAtPos(index);
        // The clipboard gets duplicates, so renaming a row afterwards does not change what was
        // copied.
        if (MBTempMetadataFieldDesc* desc = asDesc(item))
            copied->replace(index, new MBTempMetadataFieldDesc(desc->metadataID, desc->name));
        if (item)
            item->release();
    }
    // An empty selection leaves the clipboard as it was.
    if (copied->length() > 0)
        Clipboard::setClip(copied, ClipboardFromProgram);
    copied->release();
}

bool MBApplyMetadataController::canPasteCurrentClipboard(ColumnListView*)
{
    Object* clip = Clipboard::currentClip(nullptr);
    bool fits = false;
    if (clip && clip->typeAsID() == List::classTypeAsID()) {
        // Only the first entry decides; objectsPaste passes over entries of another type by
        // itself.
        Object* first = static_cast<List*>(clip)->objectAtPos(0);
        fits = asDesc(first) != nullptr;
        if (first)
            first->release();
    }
    if (clip)
        clip->release();
    return fits;
}

void MBApplyMetadataController::objectsPaste(ColumnListView* list)
{
    Object* clip = Clipboard::currentClip(nullptr);
    if (!clip)
        return;
    GetCurrentLibraryAutoRelease current;
    if (clip->typeAsID() == List::classTypeAsID() && fieldDescs && current.library) {
        MediaBrowserLibrary* catalogue = current.library;
        auto* pasted = static_cast<List*>(clip);
        for (int index = 0; index < pasted->length(); ++index) {
            Object* item = pasted->objectAtPos(index);
            MBTempMetadataFieldDesc* desc = asDesc(item);
            if (!desc) {
                if (item)
                    item->release();
                continue;
            }
            bool alreadyListed = false;
            bool idTaken = false;
            for (Object* listed : fieldDescs->getVectorAndLock()) {
                // Pasting adds the clipboard's own object to the list, so a second paste of the
                // same clip meets that object again and needs a new descriptor. Rows added earlier
                // in this loop are compared too.
                alreadyListed = alreadyListed || listed == item;
                if (MBTempMetadataFieldDesc* other = asDesc(listed); other && other->metadataID == desc->metadataID)
                    idTaken = true;
            }
            fieldDescs->unlock();
            // An id the catalogue gave a field of another name, since removed, still names
            // that field's values in the files' records.
            catalogue->lock(false);
            auto known = catalogue->userFieldNames().find(desc->metadataID);
            bool usedElsewhere = known != catalogue->userFieldNames().end() && known->second != desc->name;
            catalogue->unlock(false);
            if (alreadyListed) {
                fieldDescs->add(new MBTempMetadataFieldDesc(takeUserFieldID(), desc->name));
            } else {
                // If field 7 is copied and pasted while its row is still listed, the new row gets
                // a fresh id. If the row was deleted first and the catalogue still has the same
                // name for 7, the pasted field keeps 7 and so its values.
                if (idTaken || usedElsewhere)
                    desc->metadataID = takeUserFieldID();
                else
                    catalogue->raiseUserFieldCounterTo(desc->metadataID);
                fieldDescs->add(item);
            }
            item->release();
        }
    }
    clip->release();
    list->calibrate();
}

} // namespace orvel
