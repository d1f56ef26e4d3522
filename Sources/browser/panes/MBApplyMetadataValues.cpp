#include "browser/panes/MBApplyMetadataController.h"

#include "browser/panes/MBInfoSummary.h"
#include "browser/panes/MBSelectionEdit.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"
#include "ui/TextField.h"

#include <algorithm>
#include <optional>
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
        return item->creationDate.date().asDisplayString();
    case StaticMetadata_ModificationDate:
        return item->modifDate.date().asDisplayString();
    case StaticMetadata_Width:
        return String(std::to_string(item->displayedWidth()).c_str());
    case StaticMetadata_Height:
        return String(std::to_string(item->displayedHeight()).c_str());
    default:
        return item->metadataIDAsString(id);
    }
}

// Both keyword rows show the file's keywords, the words of every block: a file whose words only
// its XMP packet holds shows them in the IPTC row too, as an edit there changes every block.
std::optional<String> keywordsOfEveryBlock(const MBMetadata& record)
{
    std::vector<String> texts;
    for (int id : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT })
        if (auto found = record.fields.find(id); found != record.fields.end())
            texts.push_back(MBMetadata::keyToString(found->second));
    if (texts.empty())
        return std::nullopt;
    if (texts.size() == 1)
        return texts.front();
    std::vector<String> words;
    for (const String& text : texts)
        for (const String& word : MBSelectionEdit::keywordWords(text))
            if (std::find(words.begin(), words.end(), word) == words.end())
                words.push_back(word);
    return MBSelectionEdit::joinedKeywords(words);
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
        for (auto [id, key] : item->userMetadata)
            if (metadataGroupOf(id) != MetadataGroup_FileInfo) {
                values[id].insert(MBMetadata::keyToString(key));
                held.insert(id);
            }
        // Only the records at hand: one the store reads later fills the fields as it arrives.
        if (MBMetadata* record = item->metadataAtHand()) {
            for (auto& [id, key] : record->fields)
                if (metadataGroupOf(id) != MetadataGroup_FileInfo && !KeywordListEdit::isListField(id)) {
                    values[id].insert(MBMetadata::keyToString(key));
                    held.insert(id);
                }
            if (std::optional<String> words = keywordsOfEveryBlock(*record))
                for (int id : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT }) {
                    values[id].insert(*words);
                    held.insert(id);
                }
            record->release();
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

String MBApplyMetadataController::shownText(int fieldID, const std::set<String, StringLess>& values)
{
    const String suffix(String(" "), tableText(multipleValuesSlot));
    bool differ = values.size() >= 2;
    if (KeywordListEdit::isListField(fieldID)) {
        // Each word once, whichever files hold it: joined texts would repeat the shared ones.
        std::vector<String> words;
        // Files differ by the words they hold, not by the order their texts give them.
        std::vector<std::set<String, StringLess>> wordSets;
        for (const String& value : values) {
            std::vector<String> own = MBSelectionEdit::keywordWords(value);
            wordSets.emplace_back(own.begin(), own.end());
            for (const String& word : own)
                if (std::find(words.begin(), words.end(), word) == words.end())
                    words.push_back(word);
        }
        differ = std::any_of(wordSets.begin(), wordSets.end(), [&](const auto& set) { return set != wordSets.front(); });
        m_shownWords[fieldID] = words;
        String text = MBSelectionEdit::joinedKeywords(words);
        if (differ) {
            text = String(text, suffix);
            m_differing[fieldID] = text;
        }
        m_shownTexts[fieldID] = text;
        return text;
    }
    String text = joinedValues(values);
    if (differ)
        m_differing[fieldID] = text;
    m_shownTexts[fieldID] = text;
    return text;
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
        m_hasSelection = !files.empty();
        current.library->lock(false);
        gatherValues(files, values);
        current.library->unlock(false);
        for (MediaBrowserFile* item : files)
            item->release();
    }
    std::map<int, String> texts;
    std::set<int> editedWhenGathered;
    {
        // Called from the store's and the previews' threads while the user types: what was
        // shown changes under the write lock, and stays as it was for the fields edited, whose
        // pending texts refer to it.
        WriteLockHold hold(fieldViewsLock);
        for (auto& [id, field] : fieldTextFields) {
            if (pendingEdits.contains(id)) {
                editedWhenGathered.insert(id);
                continue;
            }
            m_differing.erase(id);
            m_shownWords.erase(id);
            m_shownTexts.erase(id);
            if (auto found = values.find(id); found != values.end())
                texts[id] = shownText(id, found->second);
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
            showFieldText(id, field, text != texts.end() ? text->second : String());
        }
    }
    setFieldsTakeEdits(m_hasSelection);
    updateFieldsVisibilty();
}

} // namespace orvel
