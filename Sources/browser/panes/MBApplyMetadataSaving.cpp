#include "browser/panes/MBApplyMetadataController.h"

#include "browser/MBBatchJobStarter.h"
#include "browser/panes/MBPaneHost.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <cstdio>

namespace orvel {

namespace {

constexpr int multipleValuesSlot = 76;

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

bool MBApplyMetadataController::isShownCutText(int fieldID, const String& text) const
{
    auto cut = m_cutTexts.find(fieldID);
    if (cut == m_cutTexts.end())
        return false;
    String suffix(String(" "), tableText(multipleValuesSlot));
    return cut->second == text || cut->second == String(text, suffix);
}

void MBApplyMetadataController::fieldEdited(TextField* field)
{
    {
        // The edits change while other threads refill the rows: written alone.
        WriteLockHold hold(fieldViewsLock);
        auto found = textFieldIDs.find(field);
        if (found != textFieldIDs.end()) {
            int id = found->second;
            String text = field->text();
            bool onlyShown = isShownCutText(id, text);
            if (int twin = twinOf(id)) {
                if (auto twinField = fieldTextFields.find(twin); twinField != fieldTextFields.end())
                    twinField->second->setStringValue(text, 0, false);
                recordPending(twin, text);
                setEdited(twin, true);
                if (onlyShown)
                    m_cutTexts[twin] = m_cutTexts[id];
                else
                    m_cutTexts.erase(twin);
            }
            recordPending(id, text);
            setEdited(id, true);
            if (!onlyShown)
                m_cutTexts.erase(id);
        }
    }
    updateApplyButtons();
}

void MBApplyMetadataController::markField(Button* button)
{
    {
        WriteLockHold hold(fieldViewsLock);
        auto found = markButtonIDs.find(button);
        if (found != markButtonIDs.end()) {
            int id = found->second;
            auto markOne = [&](int fieldID) {
                auto field = fieldTextFields.find(fieldID);
                if (field == fieldTextFields.end())
                    return;
                recordPending(fieldID, field->second->text());
                setEdited(fieldID, false);
                field->second->removeAutoRemoveString();
            };
            if (int twin = twinOf(id))
                markOne(twin);
            setTint(button, &UISelectColor);
            markOne(id);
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
        saveButton->setVisible(saving);
        cancelButton->setVisible(saving);
        markAllEditedButton->setVisible(!saving);
    }
}

void MBApplyMetadataController::applyChanges()
{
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
            // A cut text that was only marked stands for values never shown: it keeps them.
            bool onlyMarkedCut = pending != pendingEdits.end() && isShownCutText(id, pending->second);
            if (group == MetadataGroup_EXIF || group == MetadataGroup_GPS || pending == pendingEdits.end()
                || onlyMarkedCut) {
                kinds[id] = SaveKind::Kept;
                continue;
            }
            kinds[id] = SaveKind::Written;
            written[id] = pending->second;
            writesFiles = writesFiles || group != MetadataGroup_User;
        }
    }

    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    std::vector<MediaBrowserFile*> items;
    auto* batch = new List;
    batch->retain();
    int unread = 0;
    if (catalogue) {
        catalogue->lock(true);
        selectedFiles(items);
        for (MediaBrowserFile* item : items) {
            MBMetadata* source = item->getFileMetadata();
            // A record the store could not read in time is not replaced by one made without it.
            if (!source && writesFiles) {
                ++unread;
                continue;
            }
            MBMetadata* record = source ? source->duplicate() : new MBMetadata;
            record->retain();
            for (const auto& entry : kinds) {
                const int id = entry.first;
                const SaveKind kind = entry.second;
                if (metadataGroupOf(id) == MetadataGroup_User) {
                    if (kind == SaveKind::Kept)
                        item->userMetadata.try_emplace(id, 0);
                    else if (kind == SaveKind::Written)
                        item->userMetadata[id] = MBMetadata::stringToKey(written[id]);
                } else if (kind == SaveKind::Written) {
                    // Only what the user edited goes to the file; a kept field stays as the
                    // file has it, absent ones absent (an empty value would remove them).
                    record->setEdited(id, MBMetadata::stringToKey(written[id]));
                }
            }
            if (writesFiles) {
                if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
                    store->setMetadataForURL(item->urlID(), record);
                item->setMetadata(record);
                auto* detached = new MediaBrowserFile;
                detached->setURL(item->url(), false);
                detached->fileSize = item->fileSize;
                detached->setMetadata(record);
                batch->add(detached);
            }
            record->release();
        }
        catalogue->unlock(true);
        catalogue->setDirty();
        host->smartFoldersNeedUpdate(false);
        if (MBBatchJobStarter* starter = MBBatchJobStarter::installed(); starter && batch->length() > 0)
            starter->start(MBBatchJobKind::WriteMetadata, fieldsView->rootView(), catalogue, *batch);
    }
    batch->release();
    // Files left unsaved keep the edits pending, so that Save can be asked again.
    if (unread > 0) {
        std::printf("the metadata of %d files could not be read in time; their edits were not saved\n", unread);
        std::fflush(stdout);
    } else {
        WriteLockHold hold(fieldViewsLock);
        pendingEdits.clear();
        m_cutTexts.clear();
        clearEditedLooks();
    }
    updateApplyButtons();
    for (MediaBrowserFile* item : items)
        item->release();
}

} // namespace orvel
