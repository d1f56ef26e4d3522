#include "browser/panes/MBApplyMetadataController.h"

#include "browser/panes/MBInfoSummary.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"
#include "ui/TextField.h"

#include <algorithm>
#include <set>
#include <string>

namespace orvel {

namespace {

constexpr int multipleValuesSlot = 76;

constexpr int fileInfoFields[] = {
    StaticMetadata_Name, StaticMetadata_Type, StaticMetadata_Codec, StaticMetadata_FilePath,
    StaticMetadata_Width, StaticMetadata_Height, StaticMetadata_CreationDate, StaticMetadata_ModificationDate,
    StaticMetadata_Rate, StaticMetadata_FileSize, StaticMetadata_SurfaceSize, StaticMetadata_Duration,
    StaticMetadata_Volume, StaticMetadata_FPS,
};

// The pane's text of a file-information field: dates as the panes show them.
String shownFileInfo(MediaBrowserFile* item, int id)
{
    switch (id) {
    case StaticMetadata_Codec:
        return MBInfoSummary::codecOf(item);
    case StaticMetadata_CreationDate:
        return item->creationDate.asDisplayString();
    case StaticMetadata_ModificationDate:
        return item->modifDate.asDisplayString();
    case StaticMetadata_Width:
        return String(std::to_string(item->displayedWidth()).c_str());
    case StaticMetadata_Height:
        return String(std::to_string(item->displayedHeight()).c_str());
    default:
        return item->metadataIDAsString(id);
    }
}

} // namespace

String MBApplyMetadataController::joinedValues(const std::set<String, StringLess>& values, bool* cut)
{
    String text;
    int count = 0;
    if (cut)
        *cut = false;
    for (const String& value : values) {
        if (!text.isEmpty())
            text += "; ";
        text = String(text, value);
        if (++count > 2 && text.length() > cutLength) {
            text += "; ...";
            if (cut)
                *cut = true;
            break;
        }
    }
    if (count >= 2)
        text = String(text, String(String(" "), tableText(multipleValuesSlot)));
    return text;
}

void MBApplyMetadataController::gatherValues(
    std::vector<MediaBrowserFile*>& files, std::map<int, std::set<String, StringLess>>& values)
{
    // A file without a value of a field the others hold gives it the empty one, so that the
    // field shows that the files differ.
    std::map<int, size_t> holders;
    size_t read = std::min(files.size(), size_t(filesRead));
    for (size_t i = 0; i < read; ++i) {
        MediaBrowserFile* item = files[i];
        std::set<int> held;
        for (auto& [id, key] : item->userMetadata)
            if (metadataGroupOf(id) != MetadataGroup_FileInfo) {
                values[id].insert(MBMetadata::keyToString(key));
                held.insert(id);
            }
        if (MBMetadata* record = item->getFileMetadata()) {
            for (auto& [id, key] : record->fields)
                if (metadataGroupOf(id) != MetadataGroup_FileInfo) {
                    values[id].insert(MBMetadata::keyToString(key));
                    held.insert(id);
                }
        }
        for (int id : held)
            ++holders[id];
        for (int id : fileInfoFields)
            values[id].insert(shownFileInfo(item, id));
    }
    for (auto& [id, count] : holders)
        if (count < read)
            values[id].insert(String());
}

void MBApplyMetadataController::updateFieldSelectionChanged()
{
    if (editFieldMode)
        return;
    std::map<int, std::set<String, StringLess>> values;
    {
        GetCurrentLibraryAutoRelease current;
        // Without a current catalogue there are no rows to fill.
        if (!current.library)
            return;
        std::vector<MediaBrowserFile*> files;
        selectedFiles(files);
        current.library->lock(false);
        gatherValues(files, values);
        current.library->unlock(false);
        for (MediaBrowserFile* item : files)
            item->release();
    }
    std::map<int, String> texts;
    std::set<int> editedWhenGathered;
    {
        // Called from the store's and the previews' threads while the user types: the cut
        // texts change under the write lock.
        WriteLockHold hold(fieldViewsLock);
        m_cutTexts.clear();
        for (auto& [id, field] : fieldTextFields) {
            if (pendingEdits.contains(id)) {
                editedWhenGathered.insert(id);
                continue;
            }
            if (auto found = values.find(id); found != values.end()) {
                bool cut = false;
                texts[id] = joinedValues(found->second, &cut);
                if (cut)
                    m_cutTexts[id] = texts[id];
            }
        }
    }
    {
        // A field with an edit shows it already, typed, marked or set when the field was made;
        // written again here, it could lose a keystroke whose report has not recorded it yet.
        // One whose edit ended meanwhile is filled by the refill of what ended it.
        ReadLockHold hold(fieldViewsLock);
        for (auto& [id, field] : fieldTextFields) {
            if (pendingEdits.contains(id) || editedWhenGathered.contains(id))
                continue;
            auto text = texts.find(id);
            field->setStringValue(text != texts.end() ? text->second : String(), 0, false);
        }
    }
    updateFieldsVisibilty();
}

} // namespace orvel
