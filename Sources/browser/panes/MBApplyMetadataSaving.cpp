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
#include "platform/linux/Language.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr int multipleValuesSlot = 76;

String multipleValuesSuffix() { return String(String(" "), tableText(multipleValuesSlot)); }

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

// What a save does with one field.
enum class SaveKind {
    Skipped,
    Kept,
    Written,
};

template <typename Map>
void copyEntry(Map& map, int from, int to)
{
    if (auto found = map.find(from); found != map.end())
        map[to] = found->second;
    else
        map.erase(to);
}

// The catalogue's own fields of the item take the values saved.
void saveUserFields(MediaBrowserFile* item, const std::map<int, SaveKind>& kinds, std::map<int, String>& written)
{
    for (const auto& [id, kind] : kinds) {
        if (metadataGroupOf(id) != MetadataGroup_User)
            continue;
        if (kind == SaveKind::Kept)
            item->userMetadata.try_emplace(id, 0);
        else if (kind == SaveKind::Written)
            item->userMetadata[id] = MBMetadata::stringToKey(written[id]);
    }
}

// The edits of a save for an item whose record is not read yet: each field's value whole, and
// each keyword field by the words added to those it showed (`shownWords`) and taken from them.
MetadataFieldEdits editsWithoutRecord(const std::map<int, SaveKind>& kinds, std::map<int, String>& written,
    const std::map<int, std::vector<String>>& shownWords)
{
    MetadataFieldEdits edits;
    for (const auto& [id, kind] : kinds) {
        if (metadataGroupOf(id) == MetadataGroup_User || kind != SaveKind::Written)
            continue;
        if (!KeywordListEdit::isListField(id)) {
            edits[id] = written[id];
            continue;
        }
        // The words the user added to those the field showed and took away from them.
        auto shown = shownWords.find(id);
        std::vector<String> before = shown == shownWords.end() ? std::vector<String>() : shown->second;
        std::vector<String> after = MBSelectionEdit::keywordWords(written[id]);
        KeywordListEdit change;
        for (const String& word : after)
            if (std::find(before.begin(), before.end(), word) == before.end())
                change.added.push_back(word);
        for (const String& word : before)
            if (std::find(after.begin(), after.end(), word) == after.end())
                change.removed.push_back(word);
        if (!change.empty())
            edits[KeywordListEdit::editFieldOf(id)] = change.text();
    }
    return edits;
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

void MBApplyMetadataController::recordPending(int fieldID, const String& text)
{
    pendingEdits[fieldID] = text;
}

String MBApplyMetadataController::editedKeywordText(int fieldID, TextField* field)
{
    String text = field->text();
    auto shown = m_differing.find(fieldID);
    // Only a change of the words as shown: one marked first still held them, suffix and all.
    auto pending = pendingEdits.find(fieldID);
    if (shown == m_differing.end() || (pending != pendingEdits.end() && pending->second != shown->second))
        return text;
    String value = MBSelectionEdit::editedValue(shown->second, multipleValuesSuffix(), text);
    if (value != text)
        field->setStringValue(value, 0, false);
    return value;
}

bool MBApplyMetadataController::keepsEachFilesValue(int fieldID, const String& pending) const
{
    auto shown = m_differing.find(fieldID);
    return shown != m_differing.end() && pending == shown->second;
}

void MBApplyMetadataController::showFieldText(int fieldID, TextField* field, const String& text)
{
    if (!KeywordListEdit::isListField(fieldID) && keepsEachFilesValue(fieldID, text))
        field->showStandIn(text);
    else
        field->setStringValue(text, 0, false);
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

void MBApplyMetadataController::giveTwin(int fieldID, const String& text, bool tint)
{
    int twin = twinOf(fieldID);
    if (!twin)
        return;
    // The edit was made on what this field showed, for both.
    copyEntry(m_differing, fieldID, twin);
    copyEntry(m_shownWords, fieldID, twin);
    if (auto twinField = fieldTextFields.find(twin); twinField != fieldTextFields.end())
        showFieldText(twin, twinField->second, text);
    recordPending(twin, text);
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

void MBApplyMetadataController::fieldEdited(TextField* field)
{
    {
        // The edits change while other threads refill the rows: written alone.
        WriteLockHold hold(fieldViewsLock);
        auto found = textFieldIDs.find(field);
        int id = found == textFieldIDs.end() ? 0 : found->second;
        if (!id)
            field = rowReplacing(field, id);
        String text = field ? field->text() : String();
        // The text that stands for the files' differing values: set again as it was shown it
        // is no edit; brought back (an undo) it keeps each file's value again, a stand-in.
        bool differing = id && keepsEachFilesValue(id, text);
        if (id && !(differing && !pendingEdits.contains(id))) {
            if (KeywordListEdit::isListField(id))
                text = editedKeywordText(id, field);
            else if (differing)
                field->showStandIn(text);
            giveTwin(id, text, true);
            recordPending(id, text);
            setEdited(id, true);
        }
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
            int twin = twinOf(id);
            auto textOf = [&](int field) {
                auto view = fieldTextFields.find(field);
                return view == fieldTextFields.end() ? String() : view->second->text();
            };
            auto holdsNothing = [&](int field) { return textOf(field).isEmpty() && !m_differing.contains(field); };
            // Each of the pair keeps its own text, suffix and all: a field of differing values
            // marked and saved as it stands keeps each file's value. Only a twin that no file
            // holds takes the other's, so that the order of the marks changes nothing.
            if (twin && fieldTextFields.contains(twin)) {
                if (holdsNothing(twin) && !holdsNothing(id))
                    giveTwin(id, textOf(id), false);
                else if (holdsNothing(id) && !holdsNothing(twin))
                    giveTwin(twin, textOf(twin), false);
                recordPending(twin, textOf(twin));
                setEdited(twin, false);
            }
            recordPending(id, textOf(id));
            setEdited(id, false);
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
    {
        WriteLockHold hold(fieldViewsLock);
        pendingEdits.clear();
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

bool MBApplyMetadataController::mergedKeywordText(
    int fieldID, const String& pending, const MBMetadata& record, String& merged) const
{
    auto textOf = [&](int id, String& text) {
        auto value = record.fields.find(id);
        if (value == record.fields.end())
            return false;
        text = MBMetadata::keyToString(value->second);
        return true;
    };
    // Each block's text changes by the words edited only: a text the file lacks gains the added
    // words, not the other block's, so that taking them away again gives the file back.
    String ownText;
    textOf(fieldID, ownText);
    std::vector<String> own = MBSelectionEdit::keywordWords(ownText);
    auto shown = m_shownWords.find(fieldID);
    std::vector<String> words = MBSelectionEdit::mergedKeywords(
        own, shown == m_shownWords.end() ? std::vector<String>() : shown->second, MBSelectionEdit::keywordWords(pending));
    merged = MBSelectionEdit::joinedKeywords(words);
    // The same words as the file holds: its text stays, blanks and all, and a field it lacks
    // stays absent.
    return words != own;
}

void MBApplyMetadataController::applyChanges()
{
    const String suffix = multipleValuesSuffix();
    std::map<int, SaveKind> kinds;
    std::map<int, String> written;
    bool writesFiles = false;
    {
        ReadLockHold hold(fieldViewsLock);
        for (auto& [id, field] : fieldTextFields) {
            int group = metadataGroupOf(id);
            if (group == MetadataGroup_FileInfo) {
                kinds[id] = SaveKind::Skipped;
                continue;
            }
            auto pending = pendingEdits.find(id);
            if (group == MetadataGroup_EXIF || group == MetadataGroup_GPS || pending == pendingEdits.end()) {
                kinds[id] = SaveKind::Kept;
                continue;
            }
            // The suffix says that values differ; it is never a value. Keyword fields add and
            // remove words file by file, which the suffix does not change.
            String text = pending->second;
            if (text.endsWith(suffix))
                text = text.subString(0, text.length() - suffix.length());
            if (!KeywordListEdit::isListField(id) && keepsEachFilesValue(id, pending->second)) {
                kinds[id] = SaveKind::Kept;
                continue;
            }
            kinds[id] = SaveKind::Written;
            written[id] = text;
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
        return;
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
            MBMetadata* source = item->fileValuesAtHand();
            if (!source && writesFiles) {
                saveUserFields(item, kinds, written);
                MetadataFieldEdits edits = editsWithoutRecord(kinds, written, m_shownWords);
                if (!edits.empty()) {
                    command.edits.push_back({ item->urlID(), item->url(), edits });
                    unread.push_back({ item, std::move(edits) });
                }
                continue;
            }
            MBMetadata* record = source ? source->duplicate() : new MBMetadata;
            record->retain();
            bool changed = false;
            bool keywordsChanged = false;
            saveUserFields(item, kinds, written);
            for (const auto& [id, kind] : kinds) {
                if (metadataGroupOf(id) == MetadataGroup_User || kind != SaveKind::Written)
                    continue;
                if (KeywordListEdit::isListField(id)) {
                    String merged;
                    if (source && mergedKeywordText(id, written[id], *source, merged)) {
                        record->setEdited(id, MBMetadata::stringToKey(merged));
                        changed = keywordsChanged = true;
                    }
                } else {
                    // Only what the user edited goes to the file; a kept field stays as the
                    // file has it, absent ones absent (an empty value would remove them).
                    record->setEdited(id, MBMetadata::stringToKey(written[id]));
                    changed = true;
                }
            }
            // The keywords panel shows the words the file now holds.
            if (keywordsChanged)
                record->rebuildKeywordsFromTexts();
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
        for (const auto& [item, edits] : unread) {
            item->editStoredRecord(edits, command.madeAt);
            MBMetadata* toFile = MBMetadata::editsAlone(edits, command.madeAt);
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
    {
        WriteLockHold hold(fieldViewsLock);
        pendingEdits.clear();
        m_differing.clear();
        m_shownWords.clear();
        clearEditedLooks();
    }
    updateApplyButtons();
    for (MediaBrowserFile* item : items)
        item->release();
}

} // namespace orvel
