#include "catalog/MediaBrowserFile.h"

#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaFileInfoText.h"
#include "core/Dictionary.h"
#include "core/NumberText.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"

namespace orvel {

namespace {

String decimal(long long value) { return String(formatInteger(value).c_str()); }

} // namespace

MBMetadata* MediaBrowserFile::getFileMetadata()
{
    if (m_metadata)
        return m_metadata;
    if (mediaType != MediaTypeNotImported) {
        MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
        // Asked again next time; an empty record in its place would be stored over the real one.
        if (store && !store->requireMetadataNow(&m_metadata, urlID()))
            return nullptr;
        // The store's announcement of this record finds it taken already and passes over the
        // item: the rating and orientation shown come with the record here, not from the
        // catalogue's older copy.
        if (m_metadata) {
            rate = m_metadata->findRateFromMetadata();
            orientation = m_metadata->orientation;
        }
    }
    if (!m_metadata) {
        m_metadata = new MBMetadata;
        m_metadata->retain();
    }
    return m_metadata;
}

MBMetadata* MediaBrowserFile::metadataAtHand()
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    // An item never read holds at most an empty record made before its read, and the store's
    // is the one of a file it never read: neither holds the file's values, and an edit made
    // on it would write its words over the file's.
    if (store && mediaType == MediaTypeNotImported)
        return nullptr;
    // Without a store the item makes its empty record at once.
    MBMetadata* record = store ? m_metadata : getFileMetadata();
    if (record) {
        record->retain();
        return record;
    }
    return store->metadataForURL(urlID());
}

MBMetadata* MediaBrowserFile::fileValuesAtHand()
{
    MBMetadata* record = metadataAtHand();
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    if (record && store && !store->holdsFileValues(urlID())) {
        record->release();
        return nullptr;
    }
    return record;
}

void MediaBrowserFile::editStoredRecord(const MetadataFieldEdits& edits, long long madeAt)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    if (!store)
        return;
    if (mediaType == MediaTypeNotImported)
        store->editFieldsOnFileValues(urlID(), edits, madeAt);
    else
        store->editFields(urlID(), edits, madeAt);
}

bool MediaBrowserFile::findOrientationFromMetadata()
{
    MBMetadata* record = getFileMetadata();
    if (!record)
        return false;
    bool changed = record->findOrientationFromMetadata(urlID());
    if (changed && orientation != record->orientation)
        orientation = record->orientation;
    return changed;
}

String MediaBrowserFile::metadataIDAsString(int id)
{
    int group = metadataGroupOf(id);
    if (group == MetadataGroup_User) {
        auto value = userMetadata.find(id);
        return value != userMetadata.end() ? MBMetadata::keyToString(value->second) : String();
    }
    if (group == MetadataGroup_FileInfo) {
        switch (id) {
        case StaticMetadata_Name:
            return displayName();
        case StaticMetadata_Type:
            return mediaTypeName(mediaType);
        case StaticMetadata_Codec:
            return videoCodec();
        case StaticMetadata_FilePath:
            return url();
        case StaticMetadata_Width:
            return decimal(width);
        case StaticMetadata_Height:
            return decimal(height);
        case StaticMetadata_CreationDate:
            return creationDate.date().asString();
        case StaticMetadata_ModificationDate:
            return modifDate.date().asString();
        case StaticMetadata_Rate:
            return decimal(rate);
        case StaticMetadata_FileSize:
            return fileSizeText(fileSize);
        case StaticMetadata_SurfaceSize:
            return decimal(int32_t(uint32_t(width) * uint32_t(height)));
        case StaticMetadata_Duration:
            return durationText(duration());
        case StaticMetadata_Volume: {
            String name;
            volume(name);
            return name;
        }
        case StaticMetadata_FPS:
            return framesPerSecondText(fps());
        default:
            return String();
        }
    }
    MBMetadata* record = getFileMetadata();
    if (!record)
        return String();
    auto value = record->fields.find(id);
    return value != record->fields.end() ? MBMetadata::keyToString(value->second) : String();
}

void MediaBrowserFile::convertMetadataToLibraryUsingDescriptor(MediaBrowserLibrary* target)
{
    Dictionary* descriptor = metadataSourceDescriptor();
    if (!descriptor)
        return;
    UserValues converted;
    for (auto [id, valueKey] : userMetadata) {
        Object* named = descriptor->object(decimal(id));
        if (!named)
            continue;
        if (target)
            for (int targetID : target->userFieldIDsNamed(named->asString(), id))
                converted[targetID] = valueKey;
        named->release();
    }
    userMetadata.swap(converted);
    setMetadataSourceDescriptor(nullptr);
}

} // namespace orvel
