#include "browser/panes/MBApplyMetadataController.h"

#include "browser/MBBatchJobStarter.h"
#include "browser/panes/MBPaneHost.h"
#include "browser/panes/MBSelectionEdit.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "metadata/EditsJournal.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/RatingEdit.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <algorithm>

namespace orvel {

namespace {

void setLabelColor(Caption* caption, Color* color)
{
    {
        WriteLockHold hold(caption->captionLock());
        caption->colorRef = color;
    }
    caption->refresh(false);
}

void setTint(Button* button, Color* color)
{
    {
        WriteLockHold hold(button->controlLock());
        button->imageColorRef = color;
    }
    button->refresh(false);
}

// Only the field that has the keyboard holds typing steps: a field gives them up as it loses it.
void forgetTypingIn(TextField* field)
{
    if (field->focused)
        field->clearUndoGroup();
}

template <typename Map>
void copyEntry(Map& map, int from, int to)
{
    if (auto found = map.find(from); found != map.end())
        map[to] = found->second;
    else
        map.erase(to);
}

// The edits that a save takes on each file, by field; fields left out keep each file's value.
using SavedEdits = std::map<int, MBFieldEdit>;

// The catalogue's own fields of the item take the values saved; the others shown get an entry.
void saveUserFields(MediaBrowserFile* item, const std::set<int>& kept, const SavedEdits& edits)
{
    for (int id : kept)
        if (metadataGroupOf(id) == MetadataGroup_User)
            item->userMetadata.try_emplace(id, 0);
    for (const auto& [id, edit] : edits) {
        if (metadataGroupOf(id) != MetadataGroup_User)
            continue;
        auto found = item->userMetadata.find(id);
        String own = found == item->userMetadata.end() ? String() : MBMetadata::keyToString(found->second);
        String value;
        if (edit.appliedTo(found == item->userMetadata.end() ? nullptr : &own, value))
            item->userMetadata[id] = MBMetadata::stringToKey(value);
    }
}

// A typed rating as a rating given, in RatingEdit's text; the empty text takes the rating away.
String ratingGiven(const String& typed)
{
    return RatingEdit { typed.isEmpty() ? std::nullopt : std::optional<String>(typed) }.text();
}

// The edits of a save for an item whose record is not read yet: the store and the file take
// each on the values they hold.
MetadataFieldEdits editsWithoutRecord(const SavedEdits& edits)
{
    MetadataFieldEdits result;
    for (const auto& [id, edit] : edits) {
        int editID = 0;
        String text;
        if (metadataGroupOf(id) != MetadataGroup_User && edit.asRecordEdit(id, editID, text))
            result[editID] = text;
    }
    // A rating typed is a rating given, as by its key: the file's other ratings take it too,
    // also where its XMP holds it already.
    if (auto rating = result.find(StaticMetadata_IPTCXapRating); rating != result.end()) {
        String given = ratingGiven(rating->second.value_or(String()));
        result.erase(rating);
        result[RatingEdit::editField] = given;
    }
    return result;
}

// The same for a record that takes the typed rating: marked as a rating given.
void markRatingGiven(MBMetadata& record)
{
    auto rating = record.fields.find(StaticMetadata_IPTCXapRating);
    String value = rating != record.fields.end() && rating->second ? MBMetadata::keyToString(rating->second) : String();
    record.pendingRatingEdit = MBMetadata::stringToKey(ratingGiven(value));
}

// The record's fields take the edits, each on the record's own value; true when one changed.
bool editRecord(MBMetadata& record, const MBMetadata* source, const SavedEdits& edits)
{
    bool changed = false;
    bool keywordsChanged = false;
    for (const auto& [id, edit] : edits) {
        if (metadataGroupOf(id) == MetadataGroup_User)
            continue;
        String own;
        bool holds = false;
        if (source) {
            if (auto found = source->fields.find(id); found != source->fields.end()) {
                own = MBMetadata::keyToString(found->second);
                holds = true;
            }
        }
        String value;
        if (!edit.appliedTo(holds ? &own : nullptr, value))
            continue;
        record.setEdited(id, MBMetadata::stringToKey(value));
        if (id == StaticMetadata_IPTCXapRating)
            markRatingGiven(record);
        changed = true;
        keywordsChanged = keywordsChanged || KeywordListEdit::isListField(id);
    }
    // The keywords panel shows the words the file now holds.
    if (keywordsChanged)
        record.rebuildKeywordsFromTexts();
    return changed;
}

} // namespace

void MBApplyMetadataController::setEdited(int fieldID, bool tint)
{
    if (auto caption = fieldCaptions.find(fieldID); caption != fieldCaptions.end())
        setLabelColor(caption->second, &UISelectColor);
    if (auto button = markButtons.find(fieldID); tint && button != markButtons.end())
        setTint(button->second, &UISelectColor);
}

void MBApplyMetadataController::clearEditedLooks()
{
    for (auto& [id, caption] : fieldCaptions)
        setLabelColor(caption, &UIDarkTextOnMiddle);
    for (auto& [button, id] : markButtonIDs)
        setTint(button, &UILightColor);
}

bool MBApplyMetadataController::keepsEachFilesValue(int fieldID, const String& pending) const
{
    auto shown = m_differing.find(fieldID);
    return shown != m_differing.end() && pending == shown->second;
}

bool MBApplyMetadataController::showsWhatItShowed(int fieldID, const String& pending) const
{
    auto shown = m_shownTexts.find(fieldID);
    return shown != m_shownTexts.end() && pending == shown->second;
}

void MBApplyMetadataController::showFieldText(int fieldID, TextField* field, const String& text)
{
    if (field->text() != text)
        forgetTypingIn(field);
    if (keepsEachFilesValue(fieldID, text))
        field->showStandIn(text);
    else
        field->setStringValue(text, 0, false);
}

void MBApplyMetadataController::forgetTyping()
{
    ReadLockHold hold(fieldViewsLock);
    for (auto& [id, field] : fieldTextFields)
        forgetTypingIn(field);
}

void MBApplyMetadataController::setFieldsTakeEdits(bool takeEdits)
{
    ReadLockHold hold(fieldViewsLock);
    for (auto& [id, field] : fieldTextFields) {
        // The fields with a mark button are the editable ones.
        if (!markButtons.contains(id))
            continue;
        bool changed = false;
        {
            WriteLockHold fieldHold(field->controlLock());
            int flags = takeEdits ? field->editFlags & ~TextFieldReadOnly : field->editFlags | TextFieldReadOnly;
            changed = flags != field->editFlags;
            field->editFlags = flags;
        }
        if (changed)
            field->refresh(false);
    }
}

void MBApplyMetadataController::giveTwin(int fieldID, const MBFieldEdit& edit, const String& text, bool tint)
{
    int twin = twinOf(fieldID);
    if (!twin)
        return;
    // The edit was made on what this field showed, for both.
    copyEntry(m_differing, fieldID, twin);
    copyEntry(m_shownWords, fieldID, twin);
    copyEntry(m_shownTexts, fieldID, twin);
    if (auto twinField = fieldTextFields.find(twin); twinField != fieldTextFields.end())
        showFieldText(twin, twinField->second, text);
    pendingEdits[twin] = text;
    fieldEdits[twin] = edit;
    setEdited(twin, tint);
}

TextField* MBApplyMetadataController::rowReplacing(TextField* replaced, int& fieldID)
{
    // A key typed while the rows were built again reports from the field it went into: the
    // row's new field takes its text, unless it only showed the stand-in.
    auto found = m_replacedFieldIDs.find(replaced);
    auto current = found == m_replacedFieldIDs.end() ? fieldTextFields.end() : fieldTextFields.find(found->second);
    if (current == fieldTextFields.end() || replaced->showsStandIn())
        return nullptr;
    fieldID = found->second;
    current->second->setStringValue(replaced->text(), 0, false);
    current->second->selectRange(replaced->selStart, replaced->selEnd);
    return current->second;
}

void MBApplyMetadataController::recordEdit(int fieldID, const MBFieldEdit& edit, const String& text)
{
    giveTwin(fieldID, edit, text, true);
    pendingEdits[fieldID] = text;
    fieldEdits[fieldID] = edit;
    setEdited(fieldID, true);
}

void MBApplyMetadataController::takeTypedText(int fieldID, TextField* field)
{
    String text = field->text();
    if (keepsEachFilesValue(fieldID, text)) {
        // The text that stands for the files' differing values, set again as it was shown: no
        // edit; brought back by an undo of typing: each file keeps its own value again.
        if (!pendingEdits.contains(fieldID))
            return;
        field->showStandIn(text);
        recordEdit(fieldID, MBFieldEdit::marked(), text);
        return;
    }
    // Typed back to the value the files hold (its twin may hold another): theirs stays.
    if (showsWhatItShowed(fieldID, text)) {
        if (pendingEdits.contains(fieldID))
            recordEdit(fieldID, MBFieldEdit::marked(), text);
        return;
    }
    if (!KeywordListEdit::isListField(fieldID)) {
        recordEdit(fieldID, MBFieldEdit::whole(text), text);
        return;
    }
    // A keyword row changes by words: those the row showed against those it holds now.
    auto shown = m_shownWords.find(fieldID);
    std::vector<String> before = shown == m_shownWords.end() ? std::vector<String>() : shown->second;
    recordEdit(fieldID, MBFieldEdit::words(before, MBSelectionEdit::keywordWords(text)), text);
}

void MBApplyMetadataController::fieldEdited(TextField* field)
{
    {
        // The edits change while other threads refill the rows: written alone.
        WriteLockHold hold(fieldViewsLock);
        auto found = textFieldIDs.find(field);
        int id = found == textFieldIDs.end() ? 0 : found->second;
        if (!id)
            field = rowReplacing(field, id);
        if (id && field)
            takeTypedText(id, field);
    }
    updateApplyButtons();
}

void MBApplyMetadataController::markField(Button* button)
{
    {
        WriteLockHold hold(fieldViewsLock);
        auto found = markButtonIDs.find(button);
        // No file is selected to take the field.
        if (found != markButtonIDs.end() && m_hasSelection) {
            int id = found->second;
            auto textOf = [&](int field) {
                auto view = fieldTextFields.find(field);
                return view == fieldTextFields.end() ? String() : view->second->text();
            };
            // A mark changes no value: each file keeps its own in both of the pair, whatever
            // they show. A field typed into keeps what was typed.
            for (int field : { twinOf(id), id }) {
                if (!field || !fieldTextFields.contains(field))
                    continue;
                fieldEdits.try_emplace(field, MBFieldEdit::marked());
                pendingEdits[field] = textOf(field);
                setEdited(field, false);
            }
            setTint(button, &UISelectColor);
        }
    }
    updateApplyButtons();
}

void MBApplyMetadataController::markAll()
{
    std::vector<Button*> shown;
    {
        ReadLockHold hold(fieldViewsLock);
        for (auto& [button, id] : markButtonIDs)
            if (button->isVisible())
                shown.push_back(button);
    }
    for (Button* button : shown)
        markField(button);
    updateApplyButtons();
}

void MBApplyMetadataController::cancelEdits()
{
    forgetTyping();
    {
        WriteLockHold hold(fieldViewsLock);
        pendingEdits.clear();
        fieldEdits.clear();
        clearEditedLooks();
    }
    updateFieldSelectionChanged();
    updateApplyButtons();
}

void MBApplyMetadataController::updateApplyButtons()
{
    size_t pending = 0;
    {
        ReadLockHold hold(fieldViewsLock);
        pending = pendingEdits.size();
    }
    bool saving = pending > 0 && !editFieldMode;
    if (saveButton) {
        // Edits wait for a selection to go to; Cancel drops them meanwhile.
        saveButton->setVisible(saving && m_hasSelection);
        cancelButton->setVisible(saving);
        markAllEditedButton->setVisible(!saving);
    }
}

void MBApplyMetadataController::applyChanges()
{
    // The fields show what the files now hold, and stand in for it where they differ: a text
    // shown before the save is no longer theirs.
    if (writeEditsToSelection())
        updateFieldSelectionChanged();
}

bool MBApplyMetadataController::writeEditsToSelection()
{
    SavedEdits edits;
    std::set<int> kept;
    bool writesFiles = false;
    {
        ReadLockHold hold(fieldViewsLock);
        for (auto& [id, field] : fieldTextFields) {
            int group = metadataGroupOf(id);
            if (group == MetadataGroup_FileInfo)
                continue;
            auto edit = fieldEdits.find(id);
            if (group == MetadataGroup_EXIF || group == MetadataGroup_GPS || edit == fieldEdits.end()
                || !edit->second.changesValues()) {
                kept.insert(id);
                continue;
            }
            edits[id] = edit->second;
            writesFiles = writesFiles || group != MetadataGroup_User;
        }
    }

    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    std::vector<MediaBrowserFile*> items;
    if (catalogue) {
        catalogue->lock(true);
        selectedFiles(items);
    }
    // Without a selection the edits have nowhere to go: they stay pending, not dropped unsaid.
    if (items.empty()) {
        if (catalogue)
            catalogue->unlock(true);
        m_hasSelection = false;
        setFieldsTakeEdits(false);
        updateApplyButtons();
        return false;
    }
    auto* batch = new List;
    batch->retain();
    if (catalogue) {
        // The records go to the store only once the whole command is on disk, so that after a
        // kill it comes back whole.
        std::vector<std::pair<MediaBrowserFile*, MBMetadata*>> changedRecords;
        // Items whose records are not read yet: the store gives them the edits as they arrive,
        // and their files take them now.
        std::vector<std::pair<MediaBrowserFile*, MetadataFieldEdits>> unread;
        EditsJournal::Command command;
        command.madeAt = MBMetadata::fileClockNow();
        for (MediaBrowserFile* item : items) {
            saveUserFields(item, kept, edits);
            MBMetadata* source = item->fileValuesAtHand();
            if (!source && writesFiles) {
                MetadataFieldEdits fileEdits = editsWithoutRecord(edits);
                if (!fileEdits.empty()) {
                    command.edits.push_back({ item->urlID(), item->url(), fileEdits });
                    unread.push_back({ item, std::move(fileEdits) });
                }
                continue;
            }
            MBMetadata* record = source ? source->duplicate() : new MBMetadata;
            record->retain();
            bool changed = editRecord(*record, source, edits);
            if (changed && source) {
                if (auto edit = EditsJournal::editBetween(item->urlID(), item->url(), *source, *record))
                    command.edits.push_back(std::move(*edit));
            }
            if (source)
                source->release();
            if (!changed) {
                record->release();
                continue;
            }
            changedRecords.push_back({ item, record });
        }
        EditsJournal::record(command);
        auto write = [&](MediaBrowserFile* item, MBMetadata* record) {
            auto* detached = new MediaBrowserFile;
            detached->setURL(item->url(), false);
            detached->fileSize = item->fileSize;
            detached->setMetadata(record);
            batch->add(detached);
            record->release();
        };
        MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
        for (auto [item, record] : changedRecords) {
            if (store)
                store->setMetadataForURL(item->urlID(), record);
            item->setMetadata(record);
            write(item, record);
        }
        for (const auto& [item, fileEdits] : unread) {
            item->editStoredRecord(fileEdits, command.madeAt);
            MBMetadata* toFile = MBMetadata::editsAlone(fileEdits, command.madeAt);
            toFile->retain();
            write(item, toFile);
        }
        catalogue->unlock(true);
        catalogue->setDirty();
        host->smartFoldersNeedUpdate(false);
        if (MBBatchJobStarter* starter = MBBatchJobStarter::installed(); starter && batch->length() > 0)
            starter->start(MBBatchJobKind::WriteMetadata, fieldsView->rootView(), catalogue, *batch);
    }
    batch->release();
    rememberValuesSet(edits);
    forgetTyping();
    {
        WriteLockHold hold(fieldViewsLock);
        pendingEdits.clear();
        fieldEdits.clear();
        m_differing.clear();
        m_shownWords.clear();
        m_shownTexts.clear();
        clearEditedLooks();
    }
    updateApplyButtons();
    for (MediaBrowserFile* item : items)
        item->release();
    return true;
}

void MBApplyMetadataController::rememberValuesSet(const std::map<int, MBFieldEdit>& edits)
{
    // The suggestions of a field are values: what the user set, never what a field showed.
    ReadLockHold hold(fieldViewsLock);
    for (const auto& [id, edit] : edits) {
        auto field = fieldTextFields.find(id);
        if (edit.kind != MBFieldEdit::Kind::Whole || field == fieldTextFields.end())
            continue;
        String key;
        {
            ReadLockHold fieldHold(field->second->controlLock());
            key = field->second->autoFillKey;
        }
        TextField::addToAutoFillDictionary(key, edit.value);
    }
}

} // namespace orvel
