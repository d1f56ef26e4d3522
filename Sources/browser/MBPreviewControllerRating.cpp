#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/Message.h"
#include "core/RetainedValue.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "metadata/EditsJournal.h"
#include "metadata/ValuesBeforeEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/RatingEdit.h"
#include "platform/linux/Language.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

constexpr int setRateKind = 2;
constexpr int orientationKind = 3;
constexpr int removalKind = 1;
constexpr int manualOrderKind = 4;
// The command value that clears a rejection.
constexpr int clearRejection = 65535;
// In a rating's undo entry: the text of the file's rating field before, or the mark that it
// had none.
const char* const fileRatingKey = "fileRating";
const char* const noFileRatingKey = "noFileRating";
// Of an item whose record was not read yet: the mark under which the record and the file note
// the rating they held before the step.
const char* const markKey = "mark";
// Of an item whose record was read: the mark under which the file notes the ratings of its EXIF
// directory before the step, which other programs read and its undo gives back.
const char* const exifMarkKey = "exifMark";

// The marks of an item's entry among the step's; empty where the entry has none.
struct EntryMarks {
    String mark;
    String exifMark;
};

// Of every item of the step, in one pass over its entries.
std::map<MediaBrowserFile*, EntryMarks> marksOf(List* undoEntries)
{
    std::map<MediaBrowserFile*, EntryMarks> found;
    if (!undoEntries)
        return found;
    auto markIn = [](Dictionary* entry, const char* key) {
        RetainedValue held(entry->object(key));
        auto* before = held.as<ValuesBeforeEdit>();
        return before ? before->mark() : String();
    };
    for (Object* object : undoEntries->getVectorAndLock()) {
        auto* entry = dynamic_cast<Dictionary*>(object);
        RetainedValue clip(entry ? entry->object("clip") : nullptr);
        auto* item = dynamic_cast<MediaBrowserFile*>(clip.get());
        if (item && !found.count(item))
            found[item] = { markIn(entry, markKey), markIn(entry, exifMarkKey) };
    }
    undoEntries->unlock();
    return found;
}

} // namespace

bool MBPreviewController::validateCellClick(ColumnListView*, Object* object, Rectangle r, int x, int y)
{
    auto* item = static_cast<MediaBrowserFile*>(object);
    Canvas* star = GetDefaultImage(StarImage);
    if (!item || !star)
        return true;
    bool listMode = m_textModeButton && m_textModeButton->isDown();
    if (listMode)
        r = { r.left + 6, r.top + 1, r.right - 6, r.bottom - 1 };
    bool large = listMode ? r.bottom - r.top > 60 : r.right - r.left > 250;
    if (!large || item->rate < 0)
        return true;

    int sw = star->width();
    int sh = star->height();
    int pitch = sw + 2;
    float x0 = r.right - 10 - 5 * pitch + (listMode ? 7 : 0);
    float y0 = listMode ? r.bottom - 10 - sh + 5 : r.bottom - 10 - sh - 2;
    if (y < y0 || y >= y0 + sh)
        return true;
    int hit = -1;
    for (int i = 0; i < 5; ++i) {
        float left = x0 + float(i * pitch);
        if (x >= left && x < left + sw)
            hit = i;
    }
    if (hit < 0)
        return true;

    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (catalogue)
        catalogue->setDirty();
    int oldRate = item->rate;
    int newRate = hit == 0 && oldRate == 1 ? 0 : hit + 1;

    auto* clips = new List;
    clips->add(newRateUndoEntry(item));
    auto* record = new Dictionary;
    record->retain();
    record->setObject("clips", clips);
    record->setObject("stars", new Integer(newRate));
    if (catalogue)
        record->setObject("library", catalogue);

    if (newRate != oldRate) {
        item->retain();
        std::vector<GivenRating> changed { { item, newRate } };
        rateChangedForFiles(changed, nullptr, clips);
    }
    // Recorded even when nothing changed, as the menu command does.
    UndoManager::addAction("_MediaLibrary_", tableText(463), setRateKind, record, this);
    record->release();
    if (m_listView)
        m_listView->refresh(false);
    return false;
}

Dictionary* MBPreviewController::newRateUndoEntry(MediaBrowserFile* item)
{
    auto* entry = new Dictionary;
    entry->setObject("clip", item);
    entry->setObject("stars", new Integer(item->rate));
    // Without a record nothing is known of the file's field yet: the record as it takes the
    // rating, and the file as it is written, each note theirs under the step's mark.
    MBMetadata* record = item->fileValuesAtHand();
    if (!record)
        entry->setObject(markKey, ValuesBeforeEdit::made().get());
    if (record) {
        entry->setObject(exifMarkKey, ValuesBeforeEdit::made().get());
        auto field = record->fields.find(StaticMetadata_IPTCXapRating);
        if (field != record->fields.end())
            entry->setObject(fileRatingKey, new String(MBMetadata::keyToString(field->second)));
        else
            entry->setObject(noFileRatingKey, new Integer(1));
        record->release();
    }
    return entry;
}

void MBPreviewController::rateChangedForFiles(std::vector<GivenRating>& given,
    const std::map<MediaBrowserFile*, std::optional<String>>* restored, List* undoEntries, bool undoing)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    // Detached items carrying the new records: what the writer puts into the files.
    auto* toWrite = new List;
    toWrite->retain();
    if (catalogue)
        catalogue->lock(true);
    struct Rated {
        MediaBrowserFile* item;
        // Retained; null while the store has not read it.
        MBMetadata* record;
        MetadataFieldEdits edits;
        bool restoring;
    };
    std::vector<Rated> rated;
    std::map<MediaBrowserFile*, EntryMarks> marks = marksOf(undoEntries);
    EditsJournal::Command command;
    command.madeAt = MBMetadata::fileClockNow();
    for (const GivenRating& each : given) {
        MediaBrowserFile* item = each.item;
        // Under the catalogue's lock, which an announced record takes to change the item.
        item->rate = each.stars;
        auto restoring = restored ? restored->find(item) : std::map<MediaBrowserFile*, std::optional<String>>::const_iterator();
        bool restores = restored && restoring != restored->end();
        std::optional<String> value = restores ? restoring->second : String(std::to_string(item->rate).c_str());
        MetadataFieldEdits edits { { StaticMetadata_IPTCXapRating, value } };
        MBMetadata* record = item->fileValuesAtHand();
        // A step made before the record was read goes by its mark, whenever the record arrives.
        if (const String& mark = marks[item].mark; !mark.isEmpty()) {
            RatingEdit marked = undoing ? RatingEdit { std::nullopt, String(), mark } : RatingEdit { value, mark };
            edits = { { RatingEdit::editField, marked.text() } };
            if (record)
                record->release();
            record = nullptr;
        }
        rated.push_back({ item, record, edits, restores });
        command.edits.push_back({ item->urlID(), item->url(), edits });
    }
    // On disk before the first record reaches the store, whose shards save each on its own:
    // after a kill the command comes back whole.
    EditsJournal::record(command);
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    for (const Rated& entry : rated) {
        MediaBrowserFile* item = entry.item;
        const std::optional<String>& value = entry.edits.begin()->second;
        MBMetadata* toFile = nullptr;
        if (entry.record) {
            long long exifEdit = 0;
            if (const String& mark = marks[item].exifMark; !mark.isEmpty())
                exifEdit = MBMetadata::stringToKey(
                    (undoing ? RatingEdit { std::nullopt, String(), mark } : RatingEdit { value, mark }).text());
            toFile = entry.restoring ? entry.record->rateRestoredToMetadata(value ? &*value : nullptr, item->urlID(), exifEdit)
                                     : entry.record->rateToMetadata(item->rate, item->urlID(), exifEdit);
            item->setMetadata(toFile);
            entry.record->release();
        } else {
            // Not read yet: the store gives the record the rating as it arrives, and the file
            // takes it now, from a record that holds nothing else to write.
            item->editStoredRecord(entry.edits, command.madeAt);
            toFile = MBMetadata::editsAlone(entry.edits, command.madeAt);
            toFile->retain();
            // A record held by now took the edit at once: the item shows what it holds.
            if (MBMetadata* held = store ? item->metadataAtHand() : nullptr) {
                held->release();
                if (MBMetadata* now = store->metadataForURL(item->urlID())) {
                    item->setMetadata(now);
                    item->rate = now->findRateFromMetadata();
                    now->release();
                }
            }
        }
        auto* detached = new MediaBrowserFile;
        detached->setURL(item->url(), false);
        detached->setMetadata(toFile);
        detached->fileSize = item->fileSize;
        toWrite->add(detached);
        toFile->release();
    }
    if (catalogue) {
        catalogue->unlock(true);
        catalogue->setDirty();
    }
    m_sources->smartFoldersNeedUpdate(false);
    if (toWrite->length() > 0) {
        m_sources->metadataFieldsChanged();
        // Each write is a job of its own; they run one after another in the order made, so
        // that the last rating is the one the file keeps.
        if (MBBatchJobStarter* starter = MBBatchJobStarter::installed(); starter && catalogue)
            starter->start(MBBatchJobKind::WriteMetadata, dialogRoot(), catalogue, *toWrite);
    }
    toWrite->release();
    for (const GivenRating& each : given)
        each.item->release();
    given.clear();
}

void MBPreviewController::processUndoRedo(bool undo, UndoAction* action)
{
    if (!action)
        return;
    if (action->kind == removalKind) {
        processUndoFileRemoved(undo, action);
        calibrate(false, true);
        return;
    }
    if (action->kind != setRateKind && action->kind != orientationKind && action->kind != manualOrderKind)
        return;
    auto* record = static_cast<Dictionary*>(action->object());
    if (!record)
        return;
    if (action->kind == orientationKind || action->kind == manualOrderKind) {
        if (action->kind == orientationKind)
            undoRedoOrientation(undo, record);
        else
            undoRedoManualOrder(undo, record);
        record->release();
        return;
    }
    int recordStars = record->objectAsInt("stars", 0);
    std::vector<GivenRating> items;
    std::map<MediaBrowserFile*, std::optional<String>> restored;
    MediaBrowserLibrary* catalogue = forEachRecordedClip(record, [&](Dictionary* entry, MediaBrowserFile* item) {
        int entryStars = entry->objectAsInt("stars", 0);
        if (undo && entry->keyExists(fileRatingKey))
            restored[item] = entry->objectAsString(fileRatingKey, String());
        else if (undo && entry->keyExists(noFileRatingKey))
            restored[item] = std::nullopt;
        int stars = recordStars;
        if (undo)
            stars = entryStars;
        else if (recordStars == clearRejection)
            stars = entryStars < 0 ? 0 : entryStars;
        items.push_back({ item, stars });
    });
    RetainedValue clips(record->object("clips"));
    rateChangedForFiles(items, &restored, clips.as<List>(), undo);
    finishReplayedStep(catalogue);
    record->release();
}

MediaBrowserLibrary* MBPreviewController::forEachRecordedClip(Dictionary* record,
    const std::function<void(Dictionary* entry, MediaBrowserFile* item)>& apply)
{
    auto* catalogue = static_cast<MediaBrowserLibrary*>(record->object("library"));
    auto* clips = static_cast<List*>(record->object("clips"));
    if (catalogue)
        catalogue->lock(true);
    if (clips) {
        for (Object* object : clips->getVectorAndLock()) {
            auto* entry = static_cast<Dictionary*>(object);
            if (auto* item = static_cast<MediaBrowserFile*>(entry->object("clip")))
                apply(entry, item);
        }
        clips->unlock();
        clips->release();
    }
    if (catalogue)
        catalogue->unlock(true);
    return catalogue;
}

void MBPreviewController::finishReplayedStep(MediaBrowserLibrary* catalogue)
{
    calibrate(false, true);
    if (catalogue) {
        catalogue->setDirty();
        catalogue->release();
    }
}

} // namespace orvel
