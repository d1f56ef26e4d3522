#pragma once

#include "catalog/ItemPath.h"
#include "core/CompactDate.h"
#include "core/Date.h"
#include "core/FlatMap.h"
#include "core/Lock.h"
#include "core/NarrowableUnits.h"
#include "core/Object.h"
#include "core/PackedFlatMap.h"
#include "core/RareFlatMap.h"
#include "core/RareVector.h"
#include "core/SharedText.h"
#include "core/String.h"
#include "core/UnitSpan.h"
#include "metadata/MetadataFields.h"
#include "platform/linux/RacyFileTime.h"

#include <atomic>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace orvel {

class Dictionary;
class MBMetadata;
class MediaBrowserLibrary;
class MediaBrowserLibrarySerializeContext;
class Stream;
struct MediaFileFindConditionBlock;

// A catalogue item: one media file (or one image-sequence folder) named by its path, with the
// file properties the catalogue remembers, its per-catalogue user metadata and its manual
// sort positions. Its fields are read under its catalogue's data lock and changed under it
// for writing, except on items that no catalogue holds yet.
class MediaBrowserFile : public Object {
public:
    // An empty item: not imported, URL id not asked yet.
    MediaBrowserFile();
    ~MediaBrowserFile() override;

    // With `canonical` the path is stored in the composed canonical form, as names typed or
    // read from catalogues are, so that the same file compares equal however it arrived. The
    // item holds the media server's copy of the path, which gives the path an id where it had
    // none. The cached URL id stays (the media server moves the id with the file); the volume
    // name is found again.
    virtual void setURL(String path, bool canonical);
    // Moves whenever any item's path, and so its names, changes, locked or not: what keeps
    // names or their ranks for later compares it.
    static uint64_t textRevision() { return s_textRevision.load(std::memory_order_relaxed); }
    // Moves whenever any item's record is replaced by another, locked or not: what keeps answers
    // read from the records compares it. A first record arriving does not move it.
    static uint64_t recordRevision() { return s_recordRevision.load(std::memory_order_relaxed); }
    // Recomputes the display and sort names from the URL.
    virtual void prepareURL();
    // The name of the volume holding the file, found once per path.
    virtual void volume(String& name);
    // The same name without a copy, for walks over a whole catalogue. It holds while the caller
    // keeps the catalogue's data lock, without which the path does not change.
    const String& volumeName();
    // A copy of every field, except that the copy is in no group (nGroup 0), has no metadata
    // source descriptor and shares the metadata record. Returned floating.
    virtual MediaBrowserFile* duplicate();

    // The media server's id of the item's path, asked once and cached.
    int urlID();
    // Fills the cache without asking the media server (readers that already know the id).
    void setURLID(int id) { m_urlID.store(id, std::memory_order_relaxed); }
    int cachedURLID() const { return m_urlID.load(std::memory_order_relaxed); }

    // A copy of the path: readers of many items read urlUnits instead.
    String url() const { return m_path.text(); }
    // The path's units where the item holds them (most often the media server's copy, one byte
    // a unit), while the caller keeps the item's path.
    NarrowableUnits urlUnits() const { return m_path.units(); }
    // Where a loaded item holds a path of its own until the media server names it: its UTF-16
    // units, empty once it shares the server's copy.
    UnitSpan ownURLUnits() const { return m_path.ownUnits(); }
    // The path's UTF-16 units for naming it: the item's own, or a copy added to `copies`, which
    // keeps them in place.
    UnitSpan wideURLUnits(std::deque<String>& copies) const;
    // Shares the media server's copy of the item's own path; null keeps its own, on the heap
    // where a scratch lent it. For items no other thread reaches yet.
    void shareServerURL(const void* kept)
    {
        if (kept)
            m_path.share(kept);
        else
            m_path.keepOwn();
    }
    // The file's name without its extension, or an image sequence's folder name: a part of the
    // path, which holds its units.
    String displayName() const;
    NarrowableUnits displayNameUnits() const { return m_path.units().part(m_displayNameStart, m_displayNameLength); }
    // The display name folded for sorting, held while the caller keeps the item's path.
    String sortName() const;
    NarrowableUnits sortNameUnits() const
    {
        return m_foldedName ? NarrowableUnits::of({ m_foldedName.get(), m_displayNameLength }) : displayNameUnits();
    }

    // Retains the new record before releasing the old one.
    void setMetadata(MBMetadata*);
    MBMetadata* metadata() const { return m_metadata; }
    void setMetadataSourceDescriptor(Dictionary*);
    Dictionary* metadataSourceDescriptor() const { return m_seldom ? m_seldom->metadataSourceDescriptor : nullptr; }

    // The catalogue file's item record, always in the newest layout; texts go to the context's
    // pools.
    virtual void write(Stream& stream, MediaBrowserLibrarySerializeContext& context);
    // Fills this new item from a record of the context's version. False when the record is
    // damaged (short, or naming a pool text that does not exist).
    virtual bool read(Stream& stream, MediaBrowserLibrarySerializeContext& context);
    // The same, the path read lent by `scratch` until the item shares the server's copy or keeps
    // one of its own (shareServerURL).
    bool readLendingPath(Stream& stream, MediaBrowserLibrarySerializeContext& context, PathScratch& scratch);
    // The bytes of the item record that starts `bytes` (`size` of them left), as `read` of a
    // chunked layout (`version` 5 and later) takes them from a binary stream; -1 when they do not
    // hold a whole record. Counts are checked as `read` checks them, against the bytes left.
    static long long recordLength(const uint8_t* bytes, long long size, int version, bool swapBytes);
    // The folder table of the oldest layouts, which name folders by path id.
    static void readPathIDs(Stream& stream, int version);
    static void resetPathIDs();
    static Lock pathIDMapLock;
    static int pathIDCounter;
    static std::map<int, String> pathIDToPath;
    static std::map<String, int, StringLess> pathToPathID;

    // The dictionary form, a new dictionary retained for the caller. It carries the item's
    // metadata record, when one is attached, for whoever reads the export.
    virtual Dictionary* asDictionary();
    // Fills this new item; the metadata store is left alone.
    virtual void assignFromDictionary(Dictionary* dictionary);

    // The item's record, fetched from the metadata store (waiting for it to load) or made
    // empty when it has none; the item keeps the reference. Null when the store could not
    // load it in time: the record is unknown, and nothing made without it may be stored.
    // A record fetched here gives the item its rating and orientation. Takes no lock of its own.
    virtual MBMetadata* getFileMetadata();
    // The record as known now, retained for the caller, without waiting for the store: null
    // while the store has not read it, and for an item whose file was never read. For commands
    // over many items, which must not hold the window for a disk far behind.
    MBMetadata* metadataAtHand();
    // The same for a command that makes its edits of the record: null too while the store's
    // record was made without the file's values (the file never read, or its record lost), on
    // which an edit resolved by the file's values (its words, its rating) must not be made.
    MBMetadata* fileValuesAtHand();
    // Gives the store edits for the item's record, made at `madeAt`: a file never read takes an
    // edit resolved by what it holds (its words, a marked rating) on its own values, not on a
    // record made before its read.
    void editStoredRecord(const MetadataFieldEdits& edits, long long madeAt);
    // Takes the orientation of the EXIF Orientation field of the record; true when it changed
    // and a loaded media of the file took it. The dirty flags are left alone.
    virtual bool findOrientationFromMetadata();
    // The text of the item's value for a field id: user fields from the item's own values,
    // built-in fields from its properties, every other field from its record. Empty when it
    // has none.
    virtual String metadataIDAsString(int id);
    // Whether the item satisfies the condition list: blocks joined left to right by their
    // Extend, without precedence; an empty list is satisfied. The keyword cache (may be null)
    // keeps the thesaurus entries of each keyword path met. False when the item has no record.
    virtual bool testAgainstConditionList(std::vector<MediaFileFindConditionBlock>& blocks, Dictionary* keywordCache);
    // The one-line text of a list, in the current UI language. The catalogue names the fields
    // outside the built-in ones; without it they have no name.
    static String conditionListToString(std::vector<MediaFileFindConditionBlock>& blocks, MediaBrowserLibrary* library);
    // Re-keys the user field values, by field name, from the catalogue the descriptor
    // describes to `target`'s user fields, and drops the descriptor. Values whose name the
    // descriptor or the target lacks are dropped; nothing happens without a descriptor.
    void convertMetadataToLibraryUsingDescriptor(MediaBrowserLibrary* target);

    Object* clone() const override;
    // The item's path.
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("MURL"); }

    // The groups whose content holds the item, plus one while the last import holds it.
    int nGroup { 0 };
    // Narrow, as their values are: a MediaType, a rating and a SimpleRenderTransform code, 0..7.
    // A record declaring one beyond them is read as narrowedOr gives it.
    int16_t mediaType;
    int8_t rate { 0 };
    int8_t orientation { 0 };
    // The value when the narrow field holds it, else `neutral`: a value no writer gives.
    template <typename Narrow>
    static Narrow narrowedOr(long long value, Narrow neutral)
    {
        bool held = value >= std::numeric_limits<Narrow>::min() && value <= std::numeric_limits<Narrow>::max();
        return held ? Narrow(value) : neutral;
    }
    // Not stored: the file changed after the record was taken, and is being read again.
    bool olderThanFile { false };
    // Not stored: asked of the media server for the first time and not answered yet. Its kind
    // is not known: it is not "Not Imported", and is counted under no kind.
    bool firstReadPending { false };

private:
    // Whether the volume names' table holds the item's: most items are never asked.
    bool m_volumeNameAsked { false };
    // Whether the captions' table holds the item's: most items of a large catalogue are never
    // shown. Set by the grid while other threads may read the item.
    std::atomic<bool> m_captioned { false };
    // What a search or a smart group reads of every item comes first, next to the object's
    // header, so that a test touches few cache lines of the item.
    std::atomic<int> m_urlID { -1 };
    MBMetadata* m_metadata { nullptr };
    static std::atomic<uint64_t> s_textRevision;
    static std::atomic<uint64_t> s_recordRevision;
    // The sort name's units where folding changes the display name, as many as the display
    // name's; most camera names are capitals and digits already, and their sort name is the
    // display name itself.
    std::unique_ptr<uint16_t[]> m_foldedName;

public:
    // Few entries on each of many items: flat maps, not trees, the user values packed in one
    // block; most items are in no hand-sorted group, and keep no positions.
    using UserValues = PackedFlatMap<int, long long>;
    using Positions = RareFlatMap<int, int>;
    // Values of the catalogue's user fields: field id -> interned value key.
    UserValues userMetadata;
    // Position in each hand-sorted group, keyed by the group's sorter id.
    const Positions& manualPositions() const;
    // The positions to change, made on first need: for the item's writers.
    Positions& changeManualPositions() { return seldom().manualPositions; }
    int32_t width { 0 };
    int32_t height { 0 };
    // Two of every item: one word each.
    CompactDate creationDate;
    CompactDate modifDate;
    int64_t fileSize { 0 };

public:
    // The kind the item is counted and summed under; -1 while its first read is under way.
    int countedMediaType() const;
    // Saved without its modification date, so that the next start reads the file again: the
    // record is older than the file, or not settled yet (by a save that did not wait for its
    // second).
    bool savesUndated() const;
    // The modification date as the catalogue file keeps it.
    Date storedModificationDate() const { return savesUndated() ? Date {} : modifDate.date(); }
    // The size as the item is shown: a quarter turn of its orientation exchanges the sides.
    int32_t displayedWidth() const;
    int32_t displayedHeight() const;
    // Caption texts cached by the preview grid's cells.
    struct Captions {
        String thumbnailName;
        String listName;
        String listType;
        String listFormat;
        String listSize;
        // Cell width the preview grid last cut the captions for; 0 makes it cut them again.
        int cutWidth { 0 };
    };
    // Made on first use by the grid, kept beside the items, not in them. The grid's thread alone
    // uses the texts; the item holds them until it goes.
    Captions& captions();
    // The grid cuts the captions again when it next shows the item.
    void recutCaptions();
    // The width the captions were last cut for; 0 when they were not or must be cut again.
    int captionCutWidth() const;

    // A movie's or a sound's codecs (a few distinct names among all items, shared), length in
    // seconds and frames per second; empty and 0 on stills, which keep none of them.
    const String& videoCodec() const { return m_seldom ? m_seldom->videoCodec.text() : noText(); }
    const String& soundCodec() const { return m_seldom ? m_seldom->soundCodec.text() : noText(); }
    double duration() const { return m_seldom ? m_seldom->duration : 0.0; }
    double fps() const { return m_seldom ? m_seldom->fps : 0.0; }
    void setVideoCodec(const String& codec);
    void setSoundCodec(const String& codec);
    void setDuration(double seconds);
    void setFps(double framesPerSecond);
    // Not stored: the look at the file that gave `modifDate` while its second may yet hide a
    // change (RacyFileTime), which the catalogue's saves settle. A look that is not racy tells
    // nothing more than the date: the item keeps none.
    RacyFileTime modificationLook() const { return m_seldom ? m_seldom->modificationLook : RacyFileTime(); }
    void setModificationLook(const RacyFileTime& look);
    // URL ids of other files shown as alternative pictures of the item; few items have any.
    const RareVector<int>& alternativeImages() const;
    void setAlternativeImages(const std::vector<int>& urlIDs);

private:
    MediaBrowserFile(const MediaBrowserFile&);
    // urlID for an item that no other thread reaches yet, which then shares the media server's
    // copy of its path in place of its own.
    int urlIDSharingServerCopy();
    bool readRecord(Stream& stream, MediaBrowserLibrarySerializeContext& context, PathScratch* scratch);
    // Under the volume names' lock.
    const String& foundVolumeName();
    // Takes the volume names' lock.
    void forgetVolumeName();

    // What few items carry: a movie's or a sound's properties, a racy look, alternative images,
    // positions in hand-sorted groups, the descriptor of an item that came from another
    // catalogue. Made by the item's writers alone, never while it is read, so that readers on
    // other threads meet it whole or not at all; what the writers set to nothing makes none.
    struct Seldom {
        SharedText videoCodec;
        SharedText soundCodec;
        double duration { 0.0 };
        double fps { 0.0 };
        RacyFileTime modificationLook;
        RareVector<int> alternativeImages;
        Positions manualPositions;
        Dictionary* metadataSourceDescriptor { nullptr };
    };
    Seldom& seldom();
    static const String& noText();

    std::unique_ptr<Seldom> m_seldom;
    ItemPath m_path;
    // Where the display name lies in the path.
    int32_t m_displayNameStart { 0 };
    int32_t m_displayNameLength { 0 };
};

} // namespace orvel
