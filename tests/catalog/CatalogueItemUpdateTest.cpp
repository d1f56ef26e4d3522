/*
 * Feeds previews and metadata entries, as a read of a media file yields them, to a catalogue and
 * compares what becomes of its items, the metadata store, the text suggestions and the listener.
 * The main fixture builds a catalogue around one item with known properties and registers a
 * recording listener last, so that the record starts empty. Previews come in by two ways:
 * previewArrived updates an item the catalogue holds, while newPreviewCached and its helper with
 * entries also serve files it does not hold. The store announces its records in batches, so tests
 * wait for a running total of announced ids before they read the last record from the log.
 * Reference counts are kept by hand: a test releases what it retained or got from newPreview.
 */
#include "CatalogTestSupport.h"
#include "EndedCatalogue.h"

#include "catalog/MediaFileInfoText.h"
#include "core/NumberText.h"
#include "media/MediaPreview.h"
#include "media/MediaType.h"
#include "metadata/KeywordKeys.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataStoreSupport.h"
#include "metadata/ProgramFileWrites.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/File.h"
#include "render/SimpleRenderTransform.h"
#include "ui/TextField.h"

#include <functional>
#include <memory>

using namespace orvel;

namespace {

// Also writes down the arguments of the preview and metadata calls.
class DetailListener : public RecordingListener {
public:
    void notifyMBNewPreviewCached(String url, bool fieldsAdded) override
    {
        // Keeps appends whole if notifications come from more than one thread.
        std::lock_guard guard(m_detailLock);
        previewsCached.emplace_back(url.asCString(), fieldsAdded);
    }
    void notifyMBMetadataChanged(std::vector<int>& urlIDs, bool fieldsChanged) override
    {
        std::lock_guard guard(m_detailLock);
        // The ids come by reference but are copied into the pair, so a later change to the
        // caller's vector does not alter what was recorded.
        metadataChanges.emplace_back(urlIDs, fieldsChanged);
    }

    std::vector<std::pair<std::string, bool>> previewsCached;
    std::vector<std::pair<std::vector<int>, bool>> metadataChanges;

private:
    std::mutex m_detailLock;
};

// The arguments follow the member order of Date, with the seconds before the hour: dateOf(3, 4,
// 2008, 5, 6, 14) is 3 April 2008, 14:06:05. A component of -1 stands for one that is not known.
Date dateOf(int day, int month, int year, int second, int minute, int hour)
{
    return Date { day, month, year, second, minute, hour };
}

// Builds a preview that belongs to the caller, who must release it once. Properties not given as
// arguments are chosen to agree with the item of ItemUpdateTest::makeCatalogue.
MediaPreview* newPreview(int mediaType, const char* videoCodec, const char* soundCodec, double duration, double fps,
    int width, int height, int64_t fileSize)
{
    auto* preview = new MediaPreview;
    // The caller's own reference: tests go on reading the preview, or send it again, after the
    // catalogue has had it.
    preview->retain();
    preview->mediaType = mediaType;
    preview->videoCodec = String(videoCodec);
    preview->soundCodec = String(soundCodec);
    preview->duration = duration;
    preview->fps = fps;
    preview->width = width;
    preview->height = height;
    preview->fileSize = fileSize;
    // The same day and minute as the fixture item's creation, but with the hour 14 where the item
    // has -1. An otherwise equal preview must therefore count as equal although one side knows
    // more.
    preview->creationDate = dateOf(3, 4, 2008, 5, 6, 14);
    preview->modifDate = dateOf(4, 4, 2008, 0, 0, 9);
    return preview;
}

std::vector<std::string> suggestionsFor(int fieldID)
{
    std::vector<std::string> texts;
    // The suggestion lists are kept per field, under a key made of a fixed prefix and the field
    // number in decimal. The entries are returned in the order of the list, which some tests
    // compare.
    String key(String("_MB_MD_"), String(formatInteger(fieldID).c_str()));
    for (const String& entry : TextField::autoFillList(key))
        texts.push_back(entry.asCString());
    return texts;
}

// Floating, as the store takes it.
MBMetadata* newRecord(std::map<int, std::string> values, int orientation = 0)
{
    auto* record = new MBMetadata;
    // Writing into the fields directly, unlike setEdited, leaves no mark of an edit still to be
    // written, so values read from the file later may replace these.
    for (auto& [id, text] : values)
        record->fields[id] = MBMetadata::stringToKey(String(text.c_str()));
    record->orientation = orientation;
    return record;
}

// Turns the keys back into text so that a whole record can be compared with a literal map. A field
// too many then fails a test just as a missing one does.
std::map<int, std::string> textsOf(const MBMetadata& record)
{
    std::map<int, std::string> texts;
    for (auto& [field, key] : record.fields)
        texts[field] = MBMetadata::keyToString(key).asCString();
    return texts;
}

// Holds one catalogue at a time, made in SetUp and ended in TearDown. A test that needs a fresh
// one in between must pair dropCatalogue with makeCatalogue, so that TearDown finds one to end.
class ItemUpdateTest : public CatalogueListTest {
protected:
    void SetUp() override
    {
        // The suggestions are shared by the whole process. Without clearing them, entries offered
        // by an earlier test would show up in the lists compared here.
        TextField::clearAutoFillDictionary();
        makeCatalogue();
    }
    void TearDown() override
    {
        CatalogueListTest::TearDown();
        dropCatalogue();
        TextField::clearAutoFillDictionary();
    }

    // A catalogue whose item "/updates/a.mov" has known properties and a listener of its own.
    void makeCatalogue()
    {
        catalogue = EndedCatalogue::make("Updates");
        addGroup(catalogue, catalogue->rootGroup(), "G", { "/updates/a.mov", "/updates/b.jpg" });
        item = itemOf(catalogue, "/updates/a.mov");
        item->mediaType = MediaTypeMovie;
        item->setVideoCodec(String("H.264"));
        item->setSoundCodec(String("AAC"));
        // The stray 0.00001 is there on purpose: together with the preview's 120.00002 it shows
        // that durations are compared with a tolerance and not bit by bit.
        item->setDuration(120.00001);
        item->setFps(25.0);
        item->width = 640;
        item->height = 480;
        item->fileSize = 5000;
        // The unset hour matches any hour of a preview, and is filled in only when some other
        // property brings an update.
        item->creationDate = dateOf(3, 4, 2008, 5, 6, -1);
        item->modifDate = dateOf(4, 4, 2008, 0, 0, 9);
        // A mark other than 0, which shows whether an update reset the caption's cut width or left
        // the item alone.
        item->captions().cutWidth = 80;
        listenerOwned = std::make_unique<DetailListener>();
        // Registered after the group and the item are set up, so that calls made by the setup are
        // not recorded and tests can compare the whole list of calls.
        catalogue->registerChangeListener(listenerOwned.get());
    }
    void dropCatalogue()
    {
        // The catalogue was given a bare pointer to the listener, which the next makeCatalogue
        // destroys. It has to be unregistered while both still exist.
        catalogue->unregisterChangeListener(listenerOwned.get());
        ASSERT_TRUE(EndedCatalogue::endAndWait({ catalogue }));
    }

    // The media server's periodic check makes the store send what it has batched.
    bool waitForAnnouncements(size_t count)
    {
        metadataStore.store()->periodicalCheck();
        // The count is the total since the fixture began, not the number of new ids. A test that
        // has already seen two announcements and expects one more passes 3.
        return metadataStore.log.waitForIDs(count);
    }

    // A set, because the order of the codecs in the index does not matter. A media type without an
    // entry gives an empty set.
    std::set<std::string> codecsOf(int mediaType)
    {
        std::set<std::string> names;
        auto found = catalogue->codecIndex().find(MediaLibraryDisplayType { mediaType });
        if (found != catalogue->codecIndex().end())
            for (const MediaLibraryDisplayCodec& codec : found->second)
                names.insert(codec.name.asCString());
        return names;
    }

    // Declared before the listener, so it is destroyed after it, and in any case after TearDown
    // has ended the catalogue that uses the store.
    MetadataStoreFixture metadataStore;
    MediaBrowserLibrary* catalogue { nullptr };
    // Belongs to the catalogue. It must not be used between dropCatalogue and the next
    // makeCatalogue, which sets it anew.
    MediaBrowserFile* item { nullptr };
    std::unique_ptr<DetailListener> listenerOwned;
    DetailListener& listener() { return *listenerOwned; }
};

// One deviation from a preview that otherwise equals the fixture item, and whether it is enough to
// bring an update.
struct ArrivalCase {
    const char* name;
    std::function<void(MediaPreview&)> adjust;
    bool changes;
};

} // namespace

// The comparison decides for the preview as a whole. One differing property has all of them
// copied, even those within tolerance, and without one not even a slightly different frame rate is
// taken over.
TEST_F(ItemUpdateTest, AnArrivedPreviewReplacesTheItemsPropertiesOnlyWhenOneDiffers)
{
    // An unset component matches whatever stands on the other side: the item's creation hour in
    // the first case, the preview's day of modification in the sixth.
    const ArrivalCase cases[] = {
        { "equal within the tolerances, an unset hour matching", [](MediaPreview&) { }, false },
        { "durations 0.0002 apart", [](MediaPreview& p) { p.duration = 120.00021; }, true },
        { "file size one byte more", [](MediaPreview& p) { p.fileSize = 5001; }, true },
        { "another sound codec", [](MediaPreview& p) { p.soundCodec = String("MP3"); }, true },
        { "another minute of modification", [](MediaPreview& p) { p.modifDate.minute = 1; }, true },
        { "an unset day on the preview", [](MediaPreview& p) { p.modifDate.day = -1; }, false },
        { "another type", [](MediaPreview& p) { p.mediaType = MediaTypeDocument; }, true },
    };
    // SetUp has already made a catalogue. It is ended here because each case needs an item that no
    // earlier case has updated.
    dropCatalogue();
    for (const ArrivalCase& test : cases) {
        SCOPED_TRACE(test.name);
        makeCatalogue();
        // Differs from the item by 0.00001 in duration and 0.00005 in frame rate, both taken as
        // equal. The second case raises the difference in duration to 0.0002, which is not.
        MediaPreview* preview = newPreview(MediaTypeMovie, "H.264", "AAC", 120.00002, 25.00005, 640, 480, 5000);
        test.adjust(*preview);

        catalogue->previewArrived(String("/updates/a.mov"), preview);

        // Read from the file, not changed by the user: saved unasked, never asked about.
        EXPECT_FALSE(catalogue->isDirty());
        // The new values are still worth keeping, so these two flags follow the change although
        // the catalogue does not count as dirty.
        EXPECT_EQ(catalogue->hasUnsavedDerivedData(), test.changes);
        EXPECT_EQ(catalogue->isRecoveryDirty(), test.changes);
        EXPECT_EQ(listener().calls(),
            test.changes ? std::vector<std::string> { "fileChanged:/updates/a.mov" } : std::vector<std::string> { });
        // An update resets the cut width to 0, while an equal preview must leave the 80 in place.
        EXPECT_EQ(item->captionCutWidth(), test.changes ? 0 : 80);
        if (test.changes) {
            EXPECT_EQ(item->mediaType, preview->mediaType);
            EXPECT_EQ(item->soundCodec(), preview->soundCodec);
            EXPECT_EQ(item->duration(), preview->duration);
            EXPECT_EQ(item->fps(), 25.00005);
            EXPECT_EQ(item->fileSize, preview->fileSize);
            // Every component is copied: the unset hour gets the preview's, an unset one of
            // the preview overwrites a known one.
            EXPECT_EQ(item->creationDate.date().hour, 14);
            EXPECT_EQ(item->modifDate, preview->modifDate);
            // The codec is indexed under the type the preview brings. In the last case that is the
            // document type, not the movie type the item had before.
            EXPECT_EQ(codecsOf(preview->mediaType), std::set<std::string> { "H.264" });
        } else {
            EXPECT_EQ(item->creationDate.date().hour, -1);
            // Setting the codecs in makeCatalogue indexes nothing, so an empty index proves that
            // the equal preview added nothing either.
            EXPECT_TRUE(catalogue->codecIndex().empty());
        }
        preview->release();
        dropCatalogue();
    }
    // TearDown ends a catalogue, and the loop has ended its last one.
    makeCatalogue();
}

TEST_F(ItemUpdateTest, AnItemKeepsItsCreationWhenItsFileIsBornAnew)
{
    // A write of metadata replaces the file by a new one, born at the write.
    item->creationDate = dateOf(3, 4, 2008, 5, 6, 14);
    // The size of 5100 against 5000 makes this a real update, so that the kept creation date is a
    // choice and not the result of an ignored preview.
    MediaPreview* rewritten = newPreview(MediaTypeMovie, "H.264", "AAC", 120.0, 25.0, 640, 480, 5100);
    rewritten->creationDate = dateOf(29, 12, 2026, 1, 2, 3);
    catalogue->previewArrived(String("/updates/a.mov"), rewritten);
    EXPECT_EQ(item->creationDate, dateOf(3, 4, 2008, 5, 6, 14));
    EXPECT_EQ(item->fileSize, 5100);
    EXPECT_EQ(listener().calls().size(), 1u);

    // Arriving again, the same preview brings nothing new.
    catalogue->previewArrived(String("/updates/a.mov"), rewritten);
    // The preview's creation of 2026 still differs from the item's of 2008. That difference alone
    // must not count as a change, or each arrival would announce the item again.
    EXPECT_EQ(listener().calls().size(), 1u);

    // A creation known to be earlier is the file's.
    rewritten->creationDate = dateOf(1, 1, 2001, 0, 0, 12);
    catalogue->previewArrived(String("/updates/a.mov"), rewritten);
    EXPECT_EQ(item->creationDate, dateOf(1, 1, 2001, 0, 0, 12));
    rewritten->release();
}

TEST_F(ItemUpdateTest, AnArrivalForAnotherFileOrWithoutPreviewChangesNothing)
{
    MediaPreview* preview = newPreview(MediaTypeSound, "", "MP3", 3.0, 0.0, 0, 0, 10);
    // The first call names a file the catalogue does not hold, the second an item it holds but
    // without a preview. Neither may touch the item.
    catalogue->previewArrived(String("/elsewhere/a.mov"), preview);
    catalogue->previewArrived(String("/updates/a.mov"), nullptr);
    EXPECT_FALSE(catalogue->isDirty());
    EXPECT_TRUE(listener().calls().empty());
    EXPECT_EQ(item->fileSize, 5000);

    // A sound is indexed by its sound codec.
    catalogue->previewArrived(String("/updates/b.jpg"), preview);
    EXPECT_EQ(codecsOf(MediaTypeSound), std::set<std::string> { "MP3" });
    preview->release();
}

TEST_F(ItemUpdateTest, AnErrorPreviewLeavesTheItemAsItKnewIt)
{
    // "/updates/a.mov" names no file; a file that is there but does not load any more keeps
    // its item too, which tells why.
    TemporaryFolder folder;
    std::string damaged = folder / "damaged.mov";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the file is looked at below.
    std::ofstream(damaged) << "not a movie";
    addGroup(catalogue, catalogue->rootGroup(), "H", { damaged.c_str() });
    MediaBrowserFile* damagedItem = itemOf(catalogue, damaged.c_str());
    damagedItem->mediaType = MediaTypeMovie;
    // The length of the text "not a movie", so the item knows the size the damaged file really
    // has.
    damagedItem->fileSize = 11;
    MediaPreview* error = new MediaPreview;
    error->retain();
    error->mediaType = MediaTypeUnknown;
    // Stored by the failed read just now, which looked at the file.
    Date modified;
    // Gives the preview the look at the file as it stands now, the state a failed read would have
    // seen. The date itself is not used further.
    File::dates(String(damaged.c_str()), nullptr, &modified, &error->modificationLook);

    catalogue->previewArrived(String("/updates/a.mov"), error);
    // One error preview serves all three arrivals. Here it comes for a URL that no item of the
    // catalogue has.
    catalogue->previewArrived(String("/updates/seq/(* IMAGE SEQUENCE)"), error);
    EXPECT_EQ(item->mediaType, MediaTypeMovie);
    EXPECT_EQ(item->fileSize, 5000);
    EXPECT_EQ(item->width, 640);
    EXPECT_EQ(item->captionCutWidth(), 80);
    // An error for a file that does not exist is passed over in silence, unlike the one for the
    // damaged file that follows.
    EXPECT_TRUE(listener().calls().empty());

    catalogue->previewArrived(String(damaged.c_str()), error);
    EXPECT_EQ(damagedItem->mediaType, MediaTypeMovie);
    EXPECT_EQ(damagedItem->fileSize, 11);
    // The properties stay, but the listener is told twice and in this order: that the item
    // changed, then why its file cannot be read.
    EXPECT_EQ(listener().calls(), (std::vector<std::string> { "fileChanged:" + damaged,
                                      "unreadable:" + damaged + " damaged, or not a movie or sound of its kind" }));
    error->release();
}

// An item whose first read is under way is counted under no kind; the read's answer ends that,
// with the kind it brings, or, for a file gone meanwhile, as not imported.
TEST_F(ItemUpdateTest, TheFirstReadsAnswerGivesAPendingItemItsKind)
{
    struct Case {
        const char* name;
        const char* url;
        int previewType;
        int counted;
    };
    const Case cases[] = {
        { "read", "/updates/a.mov", MediaTypeImage, MediaTypeImage },
        { "gone meanwhile", "/updates/a.mov", MediaTypeUnknown, MediaTypeNotImported },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same item, so it is put back into the pending state each time,
        // including the type the first case gave it.
        item->mediaType = MediaTypeNotImported;
        item->firstReadPending = true;
        // No kind at all, which is different from being counted as not imported.
        EXPECT_EQ(item->countedMediaType(), -1);
        // The recorded calls are not cleared between the cases, so each one counts from here.
        size_t told = listener().calls().size();
        MediaPreview* preview = newPreview(c.previewType, "TIFF", "", 0.0, 0.0, 640, 480, 614658);
        catalogue->previewArrived(String(c.url), preview);
        preview->release();
        EXPECT_FALSE(item->firstReadPending);
        // In the second case the type does not change. What changes is the count, because an item
        // no longer pending is counted under the type it has.
        EXPECT_EQ(item->countedMediaType(), c.counted);
        auto calls = listener().calls();
        // One call in both cases: the end of the pending state is announced even if the preview
        // brought no properties.
        ASSERT_EQ(calls.size(), told + 1) << "the panels count the item again";
        EXPECT_EQ(calls.back(), std::string("fileChanged:") + c.url);
    }
}

TEST_F(ItemUpdateTest, ANewPreviewOffersItsPropertiesAndIndexesItsCodecForAnyFile)
{
    MediaPreview* preview = newPreview(MediaTypeImage, "JPEG", "", 3725.9, 29.97, 1500, 1000, 1500);
    std::vector<PreviewMetadata> none;
    // The catalogue holds no such file. The suggestions and the codec index take in the preview
    // all the same.
    catalogue->newPreviewCached(String("/not/held.jpg"), preview, false);

    EXPECT_EQ(suggestionsFor(StaticMetadata_Type), std::vector<std::string> { "Image" });
    EXPECT_EQ(suggestionsFor(StaticMetadata_Codec), std::vector<std::string> { "JPEG" });
    EXPECT_EQ(suggestionsFor(StaticMetadata_Width), std::vector<std::string> { "1500" });
    // 1500 bytes are shown in units of 1000, with two decimals.
    EXPECT_EQ(suggestionsFor(StaticMetadata_FileSize), std::vector<std::string> { "1.50 KB" });
    // Width times height: 1500 * 1000.
    EXPECT_EQ(suggestionsFor(StaticMetadata_SurfaceSize), std::vector<std::string> { "1500000" });
    // 3725.9 seconds are 3600 + 2 * 60 + 5 and a fraction, which is dropped and not rounded up to
    // 06.
    EXPECT_EQ(suggestionsFor(StaticMetadata_Duration), std::vector<std::string> { "01:02:05" });
    // Cut off as well: 29.97 becomes 29, not 30.
    EXPECT_EQ(suggestionsFor(StaticMetadata_FPS), std::vector<std::string> { "29" });
    EXPECT_EQ(codecsOf(MediaTypeImage), std::set<std::string> { "JPEG" });
    EXPECT_EQ(listener().previewsCached, (std::vector<std::pair<std::string, bool>> { { "/not/held.jpg", false } }));
    // Nothing is stored without metadata, and a null preview is told all the same.
    catalogue->newPreviewCached(String("/not/held.jpg"), nullptr, false);
    EXPECT_EQ(listener().previewsCached.size(), 2u);
    EXPECT_EQ(metadataStore.log.idCount(), 0u);
    preview->release();
}

TEST_F(ItemUpdateTest, TheEntriesOfANewPreviewBecomeTheFilesStoredRecord)
{
    // A field id has the kind of the entry in its top byte and the entry's own number below: IPTC
    // 0x219 gives 0x02000219, EXIF 0x112 gives 0x06000112, GPS 0x2 gives 0x07000002.
    const int keywords = 0x02000219;
    const int unknownDataset = 0x020002FE;
    const int orientationField = 0x06000112;
    // Numbered entries find their field by kind and number, XMP entries by name with the case
    // respected. Five of them reach the record as distinct fields. The unknown dataset, the
    // unmapped owner, the kind 5 and the lower-case name are left out, and of the two titles the
    // later one wins.
    std::vector<PreviewMetadata> entries = {
        { PreviewMetadata_EXIF, 0x112, String("Orientation"), String("right side, top") },
        { PreviewMetadata_GPS, 0x2, String("GPSLatitude"), String("48.1") },
        { PreviewMetadata_IPTC, 0x219, String("Keywords"), String("sea;sand") },
        { PreviewMetadata_IPTC, 0x2FE, String("Mystery"), String("kept out") },
        { PreviewMetadata_DublinCore, 0, String("dc:title"), String("First") },
        { PreviewMetadata_DublinCore, 0, String("dc:title"), String("Second") },
        { PreviewMetadata_XMPRights, 0, String("xmp:Rating"), String("4") },
        { PreviewMetadata_XMPRights, 0, String("xmpRights:Owner"), String("skipped") },
        { 5, 0x112, String("Orientation"), String("skipped") },
        { PreviewMetadata_IPTCCore, 0, String("iptc4xmpcore:location"), String("wrong case") },
    };
    // Both files carry the same orientation text and it is stored for both. Only the rotation
    // derived from it differs: a quarter turn for the plain image, none for the camera raw.
    struct RawCase {
        const char* path;
        bool cameraRaw;
        int orientation;
    };
    for (const RawCase& test : { RawCase { "/new/plain.jpg", false, TransformRotate90 },
             RawCase { "/new/raw.cr2", true, TransformNone } }) {
        SCOPED_TRACE(test.path);
        MediaPreview* preview = newPreview(MediaTypeImage, "JPEG", "", 0, 0, 10, 10, 10);
        preview->keywordsFromMetadata = test.cameraRaw;
        size_t before = metadataStore.log.idCount();
        // Asked before the call, which can itself add these fields to the store. Afterwards the
        // answer would no longer tell whether this call brought them.
        bool newField = !metadataStore.store()->metadataFieldExists(orientationField)
            || !metadataStore.store()->metadataFieldExists(0x07000002);

        previewCachedWithEntries(catalogue, String(test.path), preview, entries);

        // The file's stored record is loaded (and announced, empty) to be merged into first.
        ASSERT_TRUE(waitForAnnouncements(before + 2));
        int urlID = MetadataStoreFixture::idOf(test.path);
        // A reference into the log. An id that was never announced makes at() throw, so the test
        // fails instead of comparing an empty record.
        const MBMetadata& stored = metadataStore.log.lastRecord.at(urlID);
        EXPECT_EQ(textsOf(stored),
            (std::map<int, std::string> { { orientationField, "right side, top" }, { 0x07000002, "48.1" },
                { keywords, "sea;sand" }, { StaticMetadata_DCTITLE, "Second" },
                { StaticMetadata_IPTCXapRating, "4" } }));
        // The single text "sea;sand" is split at the semicolon into two keywords.
        EXPECT_EQ(stored.keywords.size(), 2u);
        EXPECT_EQ(stored.orientation, test.orientation);
        // The store learns the field's name from the entry that brought it.
        EXPECT_EQ(metadataStore.store()->metadataFieldToString(0x07000002), String("GPSLatitude"));
        EXPECT_EQ(listener().previewsCached.back(), std::make_pair(std::string(test.path), newField));
        preview->release();
    }
    // A field the store does not know still gives its suggestion.
    EXPECT_FALSE(metadataStore.store()->metadataFieldExists(unknownDataset));
    EXPECT_EQ(suggestionsFor(unknownDataset), std::vector<std::string> { "kept out" });
    // Both titles are offered although only the second was stored, and the one added last comes
    // first.
    EXPECT_EQ(suggestionsFor(StaticMetadata_DCTITLE), (std::vector<std::string> { "Second", "First" }));
}

TEST_F(ItemUpdateTest, TheIPTCBlocksOwnValuesWinOverTheXMPCopiesOfTheSameDatum)
{
    const int iptcKeywords = 0x02000219;
    const int iptcTitle = 0x02000205;
    // An entry as it comes from the file's own IPTC block, without an XMP property of the same
    // name before it.
    auto iim = [](int dataset, const char* value) {
        return PreviewMetadata { PreviewMetadata_IPTC, dataset, String("IPTC"), String(value) };
    };
    // What the XMP reader gives for a property with an IPTC-IIM twin: the property, then the twin.
    auto xmp = [](const char* name, int twin, const char* value) {
        return std::vector<PreviewMetadata> { { PreviewMetadata_DublinCore, 0, String(name), String(value) },
            { PreviewMetadata_IPTC, twin, String(name), String(value) } };
    };
    // Strings the parts together in the order given. The order matters, since among XMP packets
    // the later one wins.
    auto join = [](std::vector<std::vector<PreviewMetadata>> parts) {
        std::vector<PreviewMetadata> all;
        for (auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The expected keywords are the record's combined word list, drawn from the subject as well as
    // from the IPTC keywords.
    struct Case {
        const char* path;
        std::vector<PreviewMetadata> entries;
        std::map<int, std::string> texts;
        std::set<std::string> keywords;
    };
    // In the first case the XMP twins come after the block's entries and lose nevertheless.
    // Between a block's value and a twin it is the origin that decides, not the position.
    Case cases[] = {
        { "/blocks/both.jpg",
            join({ { iim(0x219, "one"), iim(0x205, "Block title") }, xmp("dc:subject", iptcKeywords, "alpha;beta"),
                xmp("dc:title", iptcTitle, "Packet title") }),
            { { iptcKeywords, "one" }, { StaticMetadata_DCSUBJECT, "alpha;beta" }, { iptcTitle, "Block title" },
                { StaticMetadata_DCTITLE, "Packet title" } },
            { "alpha", "beta", "one" } },
        // The packet's keywords are no IPTC keywords: a keyword edit would write them into a
        // block the file lacks. Other data fill their IPTC twin.
        { "/blocks/xmp-only.jpg",
            join({ xmp("dc:subject", iptcKeywords, "alpha;beta"), xmp("dc:title", iptcTitle, "Packet title") }),
            { { StaticMetadata_DCSUBJECT, "alpha;beta" }, { iptcTitle, "Packet title" },
                { StaticMetadata_DCTITLE, "Packet title" } },
            { "alpha", "beta" } },
        { "/blocks/iptc-only.jpg", { iim(0x219, "one") }, { { iptcKeywords, "one" } }, { "one" } },
        // A sidecar's entries, then the packet's: the packet's win.
        { "/blocks/sidecar.jpg",
            join({ xmp("dc:subject", iptcKeywords, "side"), xmp("dc:subject", iptcKeywords, "packet") }),
            { { StaticMetadata_DCSUBJECT, "packet" } }, { "packet" } },
    };
    for (Case& test : cases) {
        SCOPED_TRACE(test.path);
        MediaPreview* preview = newPreview(MediaTypeImage, "JPEG", "", 0, 0, 10, 10, 10);
        size_t before = metadataStore.log.idCount();
        previewCachedWithEntries(catalogue, String(test.path), preview, test.entries);
        ASSERT_TRUE(waitForAnnouncements(before + 2));
        const MBMetadata& stored = metadataStore.log.lastRecord.at(MetadataStoreFixture::idOf(test.path));
        EXPECT_EQ(textsOf(stored), test.texts);
        // The record holds keywords as keys. They are turned into words and put in a set, so their
        // order does not matter.
        std::set<std::string> words;
        for (int key : stored.keywords)
            words.insert(KeywordKeys::keyToString(key).asCString());
        EXPECT_EQ(words, test.keywords);
        preview->release();
    }
}

TEST_F(ItemUpdateTest, ANewPreviewMergesIntoTheStoredRecordKeepingTheUsersFields)
{
    int urlID = MetadataStoreFixture::idOf("/new/edited.jpg");
    // Both fields are set without a mark as edited. The city survives because the file says
    // nothing about it, not because it is protected.
    metadataStore.store()->setMetadataForURL(urlID,
        newRecord({ { StaticMetadata_IPTCCity, "Riga" }, { StaticMetadata_DCTITLE, "Old title" } }));
    ASSERT_TRUE(waitForAnnouncements(1));
    // The file changed on disk: its entries replace theirs, the user's city stays.
    std::vector<PreviewMetadata> entries = { { PreviewMetadata_DublinCore, 0, String("dc:title"), String("New title") } };
    previewCachedWithEntries(catalogue, String("/new/edited.jpg"), nullptr, entries);
    // One more announcement, not two as for a file without a record: the store already holds this
    // one and need not load it first.
    ASSERT_TRUE(waitForAnnouncements(2));
    EXPECT_EQ(textsOf(metadataStore.log.lastRecord.at(urlID)),
        (std::map<int, std::string> { { StaticMetadata_IPTCCity, "Riga" }, { StaticMetadata_DCTITLE, "New title" } }));

    std::vector<PreviewMetadata> none;
    // Without entries the record is announced once more, but nothing is taken out of it.
    previewCachedWithEntries(catalogue, String("/new/edited.jpg"), nullptr, none);
    ASSERT_TRUE(waitForAnnouncements(3));
    EXPECT_EQ(textsOf(metadataStore.log.lastRecord.at(urlID)).count(StaticMetadata_IPTCCity), 1u);
}

TEST_F(ItemUpdateTest, ANewPreviewLeavesTheEditsNotYetWrittenIntoTheFile)
{
    int urlID = MetadataStoreFixture::idOf("/new/pending.jpg");
    MBMetadata* record = newRecord({ { StaticMetadata_DCTITLE, "Old title" } });
    // setEdited stores the value and also lists the field among those not yet written into the
    // file. The title above is not listed, so it is the one field the file may replace.
    record->setEdited(StaticMetadata_IPTCCity, MBMetadata::stringToKey("Rīga"));
    record->setEdited(StaticMetadata_IPTCKeywords, MBMetadata::stringToKey("mine;ours"));
    record->setEdited(StaticMetadata_DCSUBJECT, MBMetadata::stringToKey("mine;ours"));
    metadataStore.store()->setMetadataForURL(urlID, record);
    ASSERT_TRUE(waitForAnnouncements(1));
    // The file still holds what it held before the edits.
    std::vector<PreviewMetadata> entries = {
        { PreviewMetadata_IPTC, 0x25A, String("City"), String("Riga") },
        { PreviewMetadata_IPTC, 0x219, String("Keywords"), String("theirs") },
        { PreviewMetadata_DublinCore, 0, String("dc:subject"), String("theirs") },
        { PreviewMetadata_DublinCore, 0, String("dc:title"), String("New title") },
    };
    previewCachedWithEntries(catalogue, String("/new/pending.jpg"), nullptr, entries);
    ASSERT_TRUE(waitForAnnouncements(2));
    // Refers to the record announced last. After further announcements the checks below look it up
    // again and do not rely on this reference.
    const MBMetadata& merged = metadataStore.log.lastRecord.at(urlID);
    EXPECT_EQ(textsOf(merged),
        (std::map<int, std::string> { { StaticMetadata_IPTCCity, "Rīga" }, { StaticMetadata_IPTCKeywords, "mine;ours" },
            { StaticMetadata_DCSUBJECT, "mine;ours" }, { StaticMetadata_DCTITLE, "New title" } }));
    // The merge must not clear the marks, or the next read of the file would undo the edits.
    EXPECT_EQ(merged.unwrittenFields,
        (std::set<int> { StaticMetadata_IPTCCity, StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT }));
    // "mine;ours" stands in two fields, but each word counts once.
    EXPECT_EQ(merged.keywords.size(), 2u);

    // Once written, the file's values count again.
    MetadataFields written;
    // Only the city is reported as written. The keywords and the subject stay protected, which the
    // last check of the test relies on.
    written[StaticMetadata_IPTCCity] = MBMetadata::stringToKey("Rīga");
    metadataStore.store()->markWritten(urlID, written);
    ASSERT_TRUE(waitForAnnouncements(3));
    previewCachedWithEntries(catalogue, String("/new/pending.jpg"), nullptr, entries);
    ASSERT_TRUE(waitForAnnouncements(4));
    EXPECT_EQ(textsOf(metadataStore.log.lastRecord.at(urlID)).at(StaticMetadata_IPTCCity), "Riga");
    EXPECT_EQ(textsOf(metadataStore.log.lastRecord.at(urlID)).at(StaticMetadata_DCSUBJECT), "mine;ours");
}

// A read of the file held while the program writes a rating into it, then let go: what the read
// found is older than the write and must not replace the written rating, while a read begun
// after the write is the file's word again.
TEST_F(ItemUpdateTest, ValuesReadBeforeTheProgramWroteTheFileNeverReplaceWhatItWrote)
{
    const char* path = "/race/written.jpg";
    int urlID = MetadataStoreFixture::idOf(path);
    MBMetadata* record = newRecord({});
    record->setEdited(StaticMetadata_IPTCXapRating, MBMetadata::stringToKey("4"));
    metadataStore.store()->setMetadataForURL(urlID, record);
    ASSERT_TRUE(waitForAnnouncements(1));
    // Asks the store directly, not the log. The record comes with a reference that has to be
    // released, and -2 stands for no record, so it cannot pass for one of the ratings expected
    // below.
    auto storedRating = [&] {
        MBMetadata* current = nullptr;
        EXPECT_TRUE(metadataStore.store()->requireMetadataNow(&current, urlID));
        int rating = current ? current->findRateFromMetadata() : -2;
        if (current)
            current->release();
        return rating;
    };
    // Plays one read of the file: the start decides whether its findings are older or newer than
    // the program's last write.
    auto readFinding = [&](uint64_t start, const char* rating) {
        MediaPreview* preview = newPreview(MediaTypeImage, "JPEG", "", 0, 0, 320, 240, 1000);
        preview->readStart = start;
        std::vector<PreviewMetadata> entries = { { PreviewMetadata_XMPRights, 0, String("xmp:Rating"), String(rating) } };
        previewCachedWithEntries(catalogue, String(path), preview, entries);
        preview->release();
    };

    // Taken before the write is noted in the next line. Swapped, the held read would count as
    // begun after the write and its rating of 3 would be accepted.
    uint64_t heldReadStart = ProgramFileWrites::now();
    ProgramFileWrites::fileWritten(String(path));
    MetadataFields written;
    written[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey("4");
    // Takes the mark of an unwritten edit off the rating. From here only the comparison of the
    // read's start with the time of the write protects the 4.
    metadataStore.store()->markWritten(urlID, written);
    ASSERT_TRUE(waitForAnnouncements(2));
    readFinding(heldReadStart, "3");
    EXPECT_EQ(storedRating(), 4) << "a read begun before the write";

    // Another program rates the file later; the next read finds that.
    readFinding(ProgramFileWrites::now(), "5");
    ASSERT_TRUE(waitForAnnouncements(3));
    EXPECT_EQ(storedRating(), 5) << "a read begun after the write";
}

// A store that never answers in time, as when its shard is stuck on a slow disk.
class LateStore : public MBMetadataDatabase {
public:
    // Makes itself the main database on construction, so the items ask this store without being
    // handed it.
    LateStore() { setMainDatabase(this); }
    // Counts the request and reports failure without touching the caller's pointer.
    bool requireMetadataNow(MBMetadata**, int) override
    {
        ++asked;
        return false;
    }
    void setMetadataForURL(int, MBMetadata*) override { ++stored; }
    int asked { 0 };
    int stored { 0 };
};

// Uses the base fixture, because ItemUpdateTest brings a metadata store of its own where this test
// needs the late one.
TEST_F(CatalogueListTest, ARecordNotReadInTimeIsNeitherMadeUpNorStoredOver)
{
    auto* store = new LateStore;
    MediaBrowserLibrary* catalogue = EndedCatalogue::make("Late");
    addGroup(catalogue, catalogue->rootGroup(), "G", { "/late/a.jpg" });
    MediaBrowserFile* file = itemOf(catalogue, "/late/a.jpg");
    // An item never imported would be given an empty record without a question to the store, and
    // the counter below would stay at 0.
    file->mediaType = MediaTypeImage;
    // Null and not an empty record: an empty one would claim that the file has no metadata, when
    // the answer is merely not known yet.
    EXPECT_EQ(file->getFileMetadata(), nullptr);
    EXPECT_EQ(file->metadata(), nullptr);
    // Asked again: the record may have come meanwhile.
    EXPECT_EQ(file->getFileMetadata(), nullptr);
    // One request for each getFileMetadata. The failure is not remembered, and metadata() asks
    // nothing.
    EXPECT_EQ(store->asked, 2);

    std::vector<PreviewMetadata> entries = { { PreviewMetadata_DublinCore, 0, String("dc:title"), String("Title") } };
    previewCachedWithEntries(catalogue, String("/late/a.jpg"), nullptr, entries);
    // A record made from the title alone would replace the stored one, whose other fields could
    // not be read.
    EXPECT_EQ(store->stored, 0);
    ASSERT_TRUE(EndedCatalogue::endAndWait({ catalogue }));
    // Comes last, after the catalogue has ended and the counters have been read.
    MBMetadataDatabase::cleanup();
}

TEST_F(ItemUpdateTest, AnnouncedRecordsGiveTheItemsTheirOrientationAndRating)
{
    MediaBrowserFile* other = itemOf(catalogue, "/updates/b.jpg");
    other->rate = 2;
    // The stored rating of 9 is beyond the highest one and reaches the item as 5.
    MBMetadata* record = newRecord({ { StaticMetadata_IPTCXapRating, "9" } }, TransformRotate180);
    // The test's own reference, as it compares the pointer and sends the message again until its
    // end.
    record->retain();
    auto* message = new MBMetadataMessage;
    // An id that no item of the catalogue has. It must do no harm when the records are handed out.
    int notHeld = MetadataStoreFixture::idOf("/not/held.jpg");
    message->add(item->urlID(), record);
    message->add(notHeld, record);
    // An id past the end of the records has none.
    message->urlIDs.push_back(other->urlID());
    // Made in memory, it counts as loaded: made current unloaded, it would be loaded from its
    // file, and the loaded copy, current in its place, would be told instead.
    catalogue->setLoadState(LibraryLoaded);

    struct CurrentCase {
        bool current;
        bool told;
    };
    // The items take their records whether the catalogue is current or not, but the listener hears
    // of it only from the current one.
    for (CurrentCase test : { CurrentCase { false, false }, CurrentCase { true, true } }) {
        SCOPED_TRACE(test.current);
        MediaBrowserLibrary::setCurrentLibrary(test.current ? catalogue : nullptr);
        catalogue->receiveMetadata(message);
        EXPECT_EQ(item->metadata(), record);
        EXPECT_EQ(item->orientation, TransformRotate180);
        EXPECT_EQ(item->rate, 5);
        // Without a record for its id the item stays as it was, including the rating it had.
        EXPECT_EQ(other->metadata(), nullptr);
        EXPECT_EQ(other->rate, 2);
        EXPECT_EQ(listener().metadataChanges.size(), test.told ? 1u : 0u);
    }
    // The orientation changed the first time only: read from the record, it is derived data.
    EXPECT_FALSE(catalogue->isDirty());
    EXPECT_TRUE(catalogue->hasUnsavedDerivedData());
    ASSERT_EQ(listener().metadataChanges.size(), 1u);
    // The ids are passed on as the message lists them, with the one no item has and the one
    // without a record.
    EXPECT_EQ(listener().metadataChanges[0].first, (std::vector<int> { item->urlID(), notHeld, other->urlID() }));
    EXPECT_FALSE(listener().metadataChanges[0].second);

    // The item's own record again changes nothing, even a rating set since.
    item->rate = 1;
    catalogue->receiveMetadata(message);
    EXPECT_EQ(item->rate, 1);
    // Receiving a message does not take it over, which is why the same one could be sent three
    // times.
    delete message;
    record->release();
}

TEST_F(ItemUpdateTest, AnItemFetchesItsRecordOnDemandOrMakesAnEmptyOne)
{
    int urlID = item->urlID();
    metadataStore.store()->setMetadataForURL(urlID,
        newRecord({ { StaticMetadata_EXIFOrientation, "bottom, right side" }, { StaticMetadata_IPTCCity, "Riga" } }));
    ASSERT_TRUE(waitForAnnouncements(1));
    // The item is a movie, so it has been imported and its record is looked up in the store.
    MBMetadata* record = item->getFileMetadata();
    ASSERT_NE(record, nullptr);
    // The record found stays with the item, so a second request gives the same object.
    EXPECT_EQ(item->getFileMetadata(), record);
    EXPECT_EQ(item->metadataIDAsString(StaticMetadata_IPTCCity), String("Riga"));
    EXPECT_EQ(item->metadataIDAsString(StaticMetadata_IPTCHeadline), String());
    // No media of the file is loaded: the record's orientation changes, the item's does not.
    EXPECT_FALSE(item->findOrientationFromMetadata());
    EXPECT_EQ(item->orientation, 0);

    // A file never imported is not looked for in the store.
    MediaBrowserFile* notImported = itemOf(catalogue, "/updates/b.jpg");
    metadataStore.store()->setMetadataForURL(notImported->urlID(), newRecord({ { StaticMetadata_IPTCCity, "Oslo" } }));
    ASSERT_TRUE(waitForAnnouncements(2));
    // The store does hold a record with a city for this file, yet the item makes an empty one,
    // because it has not been imported.
    MBMetadata* empty = notImported->getFileMetadata();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmpty());
    // The empty record is kept like a found one and not made anew for each request.
    EXPECT_EQ(notImported->getFileMetadata(), empty);
}

// A catalogue read from its file gives its items the store's records: a record taken while the
// item was read brought no rating, and its announcement passes over the item that holds it.
TEST_F(ItemUpdateTest, ItemsAskedForTheirRecordsTakeTheStoredRatingsAndTheCurrentCatalogueTells)
{
    MediaBrowserFile* other = itemOf(catalogue, "/updates/b.jpg");
    other->mediaType = MediaTypeImage;
    item->rate = 2;
    other->rate = 2;
    // The store and the item are given the very same object, and the test retains it to compare
    // the pointer later.
    MBMetadata* held = newRecord({ { StaticMetadata_IPTCXapRating, "4" } });
    held->retain();
    metadataStore.store()->setMetadataForURL(item->urlID(), held);
    // Setting the record directly does not carry over its rating. The item keeps the 2 until the
    // store's records are asked for.
    item->setMetadata(held);
    metadataStore.store()->setMetadataForURL(other->urlID(), newRecord({ { StaticMetadata_IPTCXapRating, "4" } }));
    ASSERT_TRUE(waitForAnnouncements(2));
    catalogue->setLoadState(LibraryLoaded);
    MediaBrowserLibrary::setCurrentLibrary(catalogue);
    // Counted after the catalogue became current, so that anything told before does not enter the
    // comparison.
    size_t toldBefore = listener().metadataChanges.size();

    catalogue->askStoredRecords();
    // The record the item holds is the store's already, and still its rating has to be taken over.
    EXPECT_EQ(item->rate, 4);
    EXPECT_EQ(item->metadata(), held);
    EXPECT_EQ(other->rate, 4);
    ASSERT_NE(other->metadata(), nullptr);
    ASSERT_EQ(listener().metadataChanges.size(), toldBefore + 1);
    std::vector<int> told = listener().metadataChanges.back().first;
    // The order in which the items are told is not part of the rule, so both lists are sorted
    // before they are compared.
    std::sort(told.begin(), told.end());
    std::vector<int> expected { item->urlID(), other->urlID() };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(told, expected);

    // Asked again, nothing changes and no one is told.
    catalogue->askStoredRecords();
    EXPECT_EQ(listener().metadataChanges.size(), toldBefore + 1);

    // The file read anew while the catalogue was being read, not listed yet: the store's new
    // record was announced elsewhere, and is taken when asked.
    MBMetadata* reread = newRecord({ { StaticMetadata_IPTCXapRating, "5" } });
    // A new object takes the place of the stored record, so the item now holds one the store no
    // longer has.
    metadataStore.store()->setMetadataForURL(other->urlID(), reread);
    ASSERT_TRUE(waitForAnnouncements(3));
    catalogue->askStoredRecords();
    EXPECT_EQ(other->metadata(), reread);
    EXPECT_EQ(other->rate, 5);
    EXPECT_EQ(item->metadata(), held);
    ASSERT_EQ(listener().metadataChanges.size(), toldBefore + 2);
    // Only the item whose record was replaced is told, not the one that still holds the store's.
    EXPECT_EQ(listener().metadataChanges.back().first, std::vector<int> { other->urlID() });
    held->release();
}

// A preview the cache held gives an item its kind without a read of the file, and so without an
// announced record: the item takes the store's, also in place of the empty one it made when
// asked for its record before it was read (a search, a smart group).
TEST_F(ItemUpdateTest, AnItemReadFromACachedPreviewTakesItsStoredRecord)
{
    struct Case {
        const char* path;
        bool askedBeforeItsRead;
    };
    const Case cases[] = { { "/updates/c.jpg", false }, { "/updates/d.jpg", true } };
    addGroup(catalogue, catalogue->rootGroup(), "H", { "/updates/c.jpg", "/updates/d.jpg" });
    catalogue->setLoadState(LibraryLoaded);
    MediaBrowserLibrary::setCurrentLibrary(catalogue);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        MediaBrowserFile* pending = itemOf(catalogue, test.path);
        int urlID = pending->urlID();
        // The total grows with each case, so the wait below is for one more than what the log
        // holds now.
        size_t announced = metadataStore.log.idCount();
        metadataStore.store()->setMetadataForURL(urlID, newRecord({ { StaticMetadata_IPTCXapRating, "4" } }, TransformRotate180));
        ASSERT_TRUE(waitForAnnouncements(announced + 1));
        pending->firstReadPending = true;
        if (test.askedBeforeItsRead) {
            // The item still has no type, so it makes an empty record of its own although the
            // store has one with a rating.
            ASSERT_NE(pending->getFileMetadata(), nullptr);
            EXPECT_TRUE(pending->metadata()->isEmpty());
        }
        size_t told = listener().metadataChanges.size();

        MediaPreview* preview = newPreview(MediaTypeImage, "JPEG", "", 0.0, 0.0, 320, 240, 6000);
        catalogue->previewArrived(String(test.path), preview);
        preview->release();

        EXPECT_EQ(pending->mediaType, MediaTypeImage);
        EXPECT_EQ(pending->rate, 4);
        EXPECT_EQ(pending->orientation, TransformRotate180);
        ASSERT_NE(pending->metadata(), nullptr);
        // The whole record is compared, to show that the empty one was replaced and not just its
        // rating copied to the item.
        EXPECT_EQ(textsOf(*pending->metadata()), (std::map<int, std::string> { { StaticMetadata_IPTCXapRating, "4" } }));
        ASSERT_EQ(listener().metadataChanges.size(), told + 1) << "the grid draws the stars";
        EXPECT_EQ(listener().metadataChanges.back().first, std::vector<int> { urlID });

        // The same preview again brings nothing new.
        MBMetadata* taken = pending->metadata();
        // A new object with equal contents: what counts is what the preview says, not which object
        // it is.
        preview = newPreview(MediaTypeImage, "JPEG", "", 0.0, 0.0, 320, 240, 6000);
        catalogue->previewArrived(String(test.path), preview);
        preview->release();
        EXPECT_EQ(pending->metadata(), taken);
        EXPECT_EQ(listener().metadataChanges.size(), told + 1);
    }
}
