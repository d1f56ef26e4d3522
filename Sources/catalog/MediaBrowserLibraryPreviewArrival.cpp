#include "catalog/MediaBrowserLibrary.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibraryChangeListener.h"
#include "catalog/MediaFileInfoText.h"
#include "core/NumberText.h"
#include "media/ContentRefusalWords.h"
#include "media/EditsJournalReplay.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MBMetadataMessage.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/ProgramFileWrites.h"
#include "metadata/XMPReadTable.h"
#include "platform/linux/File.h"
#include "ui/TextField.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace orvel {

namespace {

constexpr double sameMeasure = 0.0001;

bool itemMatchesPreview(const MediaBrowserFile& item, const MediaPreview& preview)
{
    return item.mediaType == preview.mediaType && item.videoCodec() == preview.videoCodec
        && item.soundCodec() == preview.soundCodec && std::fabs(item.duration() - preview.duration) <= sameMeasure
        && std::fabs(item.fps() - preview.fps) <= sameMeasure && item.width == preview.width
        && item.height == preview.height
        && item.creationDate.date().matchesGivenFields(Date::keptCreation(item.creationDate, preview.creationDate))
        && item.modifDate.date().matchesGivenFields(preview.modifDate) && item.fileSize == preview.fileSize;
}

// A sound's codec is its sound codec; every other kind is known by its video codec.
const String& codecOf(int mediaType, const String& videoCodec, const String& soundCodec)
{
    return mediaType == MediaTypeSound ? soundCodec : videoCodec;
}

void suggest(int fieldID, const String& value)
{
    TextField::addToAutoFillDictionary(String(String("_MB_MD_"), String(formatInteger(fieldID).c_str())), value);
}

String decimal(long long value) { return String(formatInteger(value).c_str()); }

void suggestFileProperties(const String& url, const MediaPreview& preview)
{
    suggest(StaticMetadata_Type, mediaTypeName(preview.mediaType));
    suggest(StaticMetadata_Codec, codecOf(preview.mediaType, preview.videoCodec, preview.soundCodec));
    suggest(StaticMetadata_Width, decimal(preview.width));
    suggest(StaticMetadata_Height, decimal(preview.height));
    suggest(StaticMetadata_FileSize, fileSizeText(preview.fileSize));
    // In 64 bits: two large sides overflow 32.
    suggest(StaticMetadata_SurfaceSize, decimal((long long)preview.width * preview.height));
    suggest(StaticMetadata_Duration, durationText(preview.duration));
    String volume;
    File::extractVolumeName(url, volume);
    suggest(StaticMetadata_Volume, volume);
    suggest(StaticMetadata_FPS, framesPerSecondText(preview.fps));
}

// The field an entry read with a preview fills; 0 for none. EXIF, GPS and IPTC-IIM entries
// carry their number, the XMP kinds are known by their property name.
int fieldOfEntry(const PreviewMetadata& entry)
{
    switch (entry.type) {
    case PreviewMetadata_EXIF:
        return metadataFieldID(MetadataGroup_EXIF, entry.id & 0xFFFFFF);
    case PreviewMetadata_GPS:
        return metadataFieldID(MetadataGroup_GPS, entry.id & 0xFFFFFF);
    case PreviewMetadata_IPTC:
        return metadataFieldID(MetadataGroup_IPTC, entry.id & 0xFFFFFF);
    case PreviewMetadata_IPTCCore:
    case PreviewMetadata_DICOM:
    case PreviewMetadata_DublinCore:
    case PreviewMetadata_Photoshop:
    case PreviewMetadata_XMPRights:
        for (const XMPReadRow& row : xmpReadTable())
            if (row.kind == entry.type && entry.name == row.propertyName)
                return row.fieldId;
        return 0;
    default:
        return 0;
    }
}

// The XMP reader's copy of an XMP value for the IPTC-IIM field of the same datum; the IPTC
// block's own entries carry the bare dataset number.
bool isXMPTwinEntry(const PreviewMetadata& entry)
{
    return entry.type == PreviewMetadata_IPTC && (entry.id & 0xFF000000) != 0;
}

// Fills the record from the entries; true when a field new to the store was registered. The
// user's edits that the file does not hold yet win over the file's values until written.
bool fillRecord(MBMetadata& record, const std::vector<PreviewMetadata>& entries)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    bool fieldsAdded = false;
    // An IPTC-IIM field holds what the file's IPTC block holds: the XMP value of the same datum
    // fills it only where the block has none. Else keywords found only in the block would be
    // lost to the record, and to the file at the next keyword edit. The keywords are never
    // filled so: each block's keyword text gains and loses only the words edited, and a packet's
    // words copied into the IPTC text would go into a block the file never had.
    std::set<int> fromIPTCBlock;
    for (const PreviewMetadata& entry : entries) {
        int field = fieldOfEntry(entry);
        if (!field)
            continue;
        if (entry.type == PreviewMetadata_IPTC && !isXMPTwinEntry(entry))
            fromIPTCBlock.insert(field);
        else if (isXMPTwinEntry(entry) && (fromIPTCBlock.contains(field) || field == StaticMetadata_IPTCKeywords))
            continue;
        bool edited = record.unwrittenFields.contains(field);
        // Only EXIF and GPS tags make fields of their own; the other kinds fill known ones.
        if (entry.type == PreviewMetadata_EXIF || entry.type == PreviewMetadata_GPS) {
            if (store && store->registerMetadataField(field, entry.name))
                fieldsAdded = true;
            if (!edited)
                record.fields[field] = MBMetadata::stringToKey(entry.value);
        } else if (!edited && store && store->metadataFieldExists(field)) {
            record.fields[field] = MBMetadata::stringToKey(entry.value);
        }
        suggest(field, entry.value);
    }
    return fieldsAdded;
}

// Each attempt takes microseconds; only a storm of changes to one file outlasts them all.
constexpr int mergeAttempts = 100;

// Merges a new preview's entries into the file's stored record, as a private copy, and stores
// that: the fields that the file does not carry (the user's own) stay. A record stored by
// someone else meanwhile (a rating, an edit) is merged into afresh, not overwritten. False when
// nothing was stored: the store could not read the record in time (a record of the entries
// alone would replace it), or it kept changing.
bool mergeIntoStoredRecord(const String& url, int urlID, const MediaPreview* preview,
    const std::vector<PreviewMetadata>& entries, bool& fieldsAdded)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    bool stored = false;
    for (int attempt = 1; !stored && attempt <= mergeAttempts; ++attempt) {
        MBMetadata* current = nullptr;
        if (store && !store->requireMetadataNow(&current, urlID))
            return false;
        // Values read before the program wrote the file are older than the record: the write
        // put its own there. Asked after the record was read, as the write is counted before
        // its marks are cleared: a write after this check changes the record and the store
        // below refuses this merge, which then meets the write here.
        if (preview && ProgramFileWrites::writtenSince(url, preview->readStart)) {
            if (current)
                current->release();
            return true;
        }
        MBMetadata* record = current ? current->duplicate() : new MBMetadata;
        record->retain();
        fieldsAdded = fillRecord(*record, entries) || fieldsAdded;
        // A camera raw preview is upright already.
        if (!(preview && preview->keywordsFromMetadata))
            record->findOrientationFromMetadata(urlID);
        record->rebuildKeywordsFromTexts();
        stored = !store || store->replaceMetadataForURL(urlID, current, record);
        record->release();
        if (current)
            current->release();
    }
    return stored;
}

// Why a file fails to read, in the words an import of it would give; empty when its header
// tells nothing wrong.
String readProblemOf(const String& url)
{
    if (File::fileSize(url) == 0)
        return ContentRefusalWords::empty();
    return MediaServer::server()->decodeProblem(url);
}

// Why a file known as this kind failed to read, when its header told nothing.
String unreadableAs(int mediaType)
{
    return mediaType == MediaTypeMovie || mediaType == MediaTypeSound ? ContentRefusalWords::unreadableMovie()
                                                                      : ContentRefusalWords::unreadable();
}

} // namespace

void MediaBrowserLibrary::addCodecToIndex(int mediaType, const String& codecName)
{
    m_codecIndex[MediaLibraryDisplayType { mediaType }].insert(MediaLibraryDisplayCodec { codecName });
}

void MediaBrowserLibrary::previewArrived(String url, MediaPreview* preview)
{
    // The cache may announce a file without a record: there is nothing to take then.
    if (!preview)
        return;
    // Nor does an error preview of a missing file: the item keeps what it knew, and the grid
    // marks it missing. Its read is over all the same: an item never read is not imported.
    bool missing = preview->isErrorOfMissingFile(url);
    // A file that is there and was read before, but fails now (cut short, overwritten), is
    // still the user's: its item keeps its kind and properties, for the file put back whole.
    bool failed = preview->mediaType == MediaTypeUnknown && !missing;
    String reason = failed ? readProblemOf(url) : String();
    int urlID = MediaServer::server()->urlToID(url, false);
    lock(true);
    bool changed = false;
    bool recordWanted = false;
    bool newlyUnreadable = false;
    bool readAgain = false;
    const MBMetadata* held = nullptr;
    auto found = m_items.find(urlID);
    if (found != m_items.end()) {
        MediaBrowserFile* item = found->second;
        bool wasPending = item->firstReadPending;
        bool firstRead = item->mediaType == MediaTypeNotImported;
        bool keepsWhatItKnew = failed && !firstRead && item->mediaType != MediaTypeUnknown;
        item->firstReadPending = false;
        // A failure stored in an earlier run (or under the path a found file had) whose file
        // shows nothing wrong now may be stale: the file is read again before anyone is told.
        bool staleFailure = keepsWhatItKnew && reason.isEmpty() && !preview->modificationLook.isLooked();
        if (staleFailure) {
            readAgain = !m_unreadable.contains(urlID);
        } else if (keepsWhatItKnew) {
            if (reason.isEmpty())
                reason = unreadableAs(item->mediaType);
            newlyUnreadable = noteUnreadable(urlID, reason);
        } else if (failed && firstRead) {
            // Its header passed the import's look, but its first read failed: the item shows
            // it cannot be read, and the user is told why, as for the files an import refuses.
            if (reason.isEmpty())
                reason = unreadableAs(MediaServer::server()->urlToType(url));
            newlyUnreadable = noteUnreadable(urlID, reason);
        } else if (!missing) {
            changed = m_unreadable.erase(urlID) > 0;
        }
        changed = (!missing && !keepsWhatItKnew && takePreviewProperties(item, preview)) || changed || wasPending
            || newlyUnreadable;
        // A preview the cache held comes without the file being read: the store announces no
        // record then, and the item, new to the catalogue, would show no rating. One asked of an
        // item not read yet (a search, a smart group) is an empty one of its own.
        held = item->metadata();
        bool madeBeforeItsRead = firstRead && held && held->isEmpty() && held->unwrittenFields.empty();
        recordWanted = !missing && item->mediaType != MediaTypeNotImported && (!held || madeBeforeItsRead);
    }
    unlock(true);
    if (changed)
        tellListeners([&url](MediaBrowserLibraryChangeListener& listener) { listener.notifyMBFileDidChange(url); });
    if (newlyUnreadable)
        tellListeners([&url, &reason](MediaBrowserLibraryChangeListener& listener) {
            listener.notifyMBFileUnreadable(url, reason);
        });
    if (recordWanted)
        takeStoredRecord(urlID, held);
    // Its record, merged from the file as the preview was stored, is in the store by now.
    m_rereads.arrived(urlID);
    if (readAgain)
        MediaServer::server()->reloadMedia(urlID, false, true);
}

bool MediaBrowserLibrary::noteUnreadable(int urlID, const String& reason)
{
    auto [entry, added] = m_unreadable.try_emplace(urlID, reason);
    if (!added)
        entry->second = reason;
    return added;
}

String MediaBrowserLibrary::unreadableReason(int urlID)
{
    lock(false);
    auto found = m_unreadable.find(urlID);
    String reason = found != m_unreadable.end() ? found->second : String();
    unlock(false);
    return reason;
}

ImportRefusals MediaBrowserLibrary::unreadableFiles()
{
    ImportRefusals files;
    lock(false);
    for (auto& [urlID, reason] : m_unreadable) {
        auto found = m_items.find(urlID);
        if (found != m_items.end())
            files.push_back({ found->second->url(), reason });
    }
    unlock(false);
    return files;
}

void MediaBrowserLibrary::takeStoredRecord(int urlID, const MBMetadata* held)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    // Asked outside the data lock; one not loaded yet is queued and comes in an announcement.
    MBMetadata* record = store ? store->metadataForURL(urlID) : nullptr;
    if (!record)
        return;
    bool taken = false;
    lock(true);
    auto found = m_items.find(urlID);
    // A record announced meanwhile is newer than this one.
    MBMetadata* holds = found != m_items.end() ? found->second->metadata() : nullptr;
    if (found != m_items.end() && holds == held && holds != record) {
        takeRecord(found->second, record);
        taken = true;
    }
    unlock(true);
    record->release();
    if (!taken || itsCurrentLibrary != this)
        return;
    std::vector<int> changed { urlID };
    tellListeners([&changed](MediaBrowserLibraryChangeListener& listener) {
        listener.notifyMBMetadataChanged(changed, false);
    });
}

void MediaBrowserLibrary::fileDidChange(const String& url)
{
    tellListeners([&url](MediaBrowserLibraryChangeListener& listener) { listener.notifyMBFileDidChange(url); });
}

// A preview stored or patched in this run brings the look that gave its date, newer than the
// item's. One read back from the store brings none: the item's look stands while the dates
// agree.
void MediaBrowserLibrary::takeModificationLook(MediaBrowserFile& item, const MediaPreview& preview)
{
    if (!preview.modificationLook.isLooked()) {
        if (!item.modifDate.date().matchesGivenFields(preview.modifDate) || item.fileSize != preview.fileSize)
            item.setModificationLook(RacyFileTime());
        return;
    }
    bool wasOlder = item.olderThanFile;
    // An image sequence's dates are its folder's, which no start compares.
    item.setModificationLook(recordsOneFile(preview.mediaType, item.url()) ? preview.modificationLook : RacyFileTime());
    item.olderThanFile = false;
    // The catalogue file may hold the record undated, or a later save must settle it.
    if (wasOlder || item.savesUndated())
        setUnsettledRecordsDirty();
}

bool MediaBrowserLibrary::takePreviewProperties(MediaBrowserFile* item, MediaPreview* preview)
{
    takeModificationLook(*item, *preview);
    if (itemMatchesPreview(*item, *preview))
        return false;
    item->mediaType = preview->mediaType;
    item->setVideoCodec(preview->videoCodec);
    item->setSoundCodec(preview->soundCodec);
    item->setDuration(preview->duration);
    item->setFps(preview->fps);
    item->width = preview->width;
    item->height = preview->height;
    item->creationDate = Date::keptCreation(item->creationDate, preview->creationDate);
    item->modifDate = preview->modifDate;
    item->fileSize = preview->fileSize;
    item->recutCaptions();
    addCodecToIndex(item->mediaType, codecOf(item->mediaType, item->videoCodec(), item->soundCodec()));
    setDerivedDirty();
    return true;
}

bool MediaBrowserLibrary::takeNewPreviewEntries(const String& url, const MediaPreview* preview,
    const std::vector<PreviewMetadata>& entries)
{
    int urlID = MediaServer::server()->urlToID(url, false);
    bool fieldsAdded = false;
    // Built without any lock; the store announces the stored record later.
    if (!mergeIntoStoredRecord(url, urlID, preview, entries, fieldsAdded)) {
        std::printf("the metadata of %s could not be read in time or kept changing; the preview's is not taken\n",
            url.asCString().c_str());
        std::fflush(stdout);
    }
    return fieldsAdded;
}

void MediaBrowserLibrary::newPreviewCached(String url, MediaPreview* preview, bool fieldsAdded)
{
    if (preview) {
        suggestFileProperties(url, *preview);
        lock(true);
        addCodecToIndex(preview->mediaType, codecOf(preview->mediaType, preview->videoCodec, preview->soundCodec));
        unlock(true);
    }
    tellListeners([&url, fieldsAdded](MediaBrowserLibraryChangeListener& listener) {
        listener.notifyMBNewPreviewCached(url, fieldsAdded);
    });
}

void MediaBrowserLibrary::takeRecord(MediaBrowserFile* item, MBMetadata* record)
{
    item->setMetadata(record);
    if (item->orientation != record->orientation)
        setDerivedDirty();
    item->orientation = record->orientation;
    item->rate = record->findRateFromMetadata();
}

void MediaBrowserLibrary::askStoredRecords()
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    if (!store)
        return;
    std::vector<int> ids;
    lock(false);
    ids.reserve(m_items.size());
    // Items holding a record are asked too: one the store replaced while this catalogue was
    // read, not yet listed, was announced to its placeholder, which holds no items.
    for (auto& [urlID, item] : m_items)
        if (item->mediaType != MediaTypeNotImported)
            ids.push_back(urlID);
    unlock(false);
    // An item a command came back to is shown from its record, which holds the command, from
    // the first grid on: the catalogue's copy may be older than the command, or than the file.
    // A store that keeps one waiting past its time is far behind: the rest arrive announced.
    const std::set<int>& givenBack = EditsJournalReplay::givenBack();
    for (int urlID : ids) {
        if (!givenBack.count(urlID))
            continue;
        MBMetadata* record = nullptr;
        if (!store->requireMetadataNow(&record, urlID))
            break;
        if (record)
            record->release();
    }
    // Those not loaded yet are queued and arrive in the store's announcements.
    std::vector<std::pair<int, MBMetadata*>> loaded;
    for (int urlID : ids)
        if (MBMetadata* record = store->metadataForURL(urlID))
            loaded.emplace_back(urlID, record);
    std::vector<int> changed;
    lock(true);
    for (auto& [urlID, record] : loaded) {
        auto found = m_items.find(urlID);
        if (found != m_items.end() && found->second->metadata() != record) {
            takeRecord(found->second, record);
            changed.push_back(urlID);
        }
        record->release();
    }
    // A record the item took while it was read came without its rating; its announcement
    // passes over the item, which holds it already.
    for (auto& [urlID, item] : m_items) {
        MBMetadata* held = item->metadata();
        if (held && (item->rate != held->findRateFromMetadata() || item->orientation != held->orientation)) {
            takeRecord(item, held);
            changed.push_back(urlID);
        }
    }
    unlock(true);
    if (changed.empty() || itsCurrentLibrary != this)
        return;
    tellListeners([&changed](MediaBrowserLibraryChangeListener& listener) {
        listener.notifyMBMetadataChanged(changed, false);
    });
}

void MediaBrowserLibrary::receiveMetadata(Message* message)
{
    auto* announcement = dynamic_cast<MBMetadataMessage*>(message);
    if (!announcement)
        return;
    lock(true);
    for (size_t index = 0; index < announcement->urlIDs.size(); ++index) {
        auto found = m_items.find(announcement->urlIDs[index]);
        if (found == m_items.end())
            continue;
        MediaBrowserFile* item = found->second;
        MBMetadata* record = announcement->recordAt(int(index));
        if (record && record != item->metadata())
            takeRecord(item, record);
    }
    unlock(true);
    // Compared without the list lock, as the current catalogue's readers allow.
    if (itsCurrentLibrary != this)
        return;
    tellListeners([announcement](MediaBrowserLibraryChangeListener& listener) {
        listener.notifyMBMetadataChanged(announcement->urlIDs, false);
    });
}

} // namespace orvel
