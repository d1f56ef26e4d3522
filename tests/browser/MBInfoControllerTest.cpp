/*
 * Checks what the information pane says about groups, files and codecs, first through
 * MBInfoSummary alone, then through the pane with its thread, check boxes and grid. A small
 * catalogue of nested groups is made the current one; the summary walks it under the catalogue's
 * lock and yields label and value rows and a table of formats, which the tests compare as text.
 * The pane does this work in passes on a thread of its own, so the view tests wait on its pass
 * counter before they read captions. The last test records in which order that thread reads the
 * folder selection and locks the folders.
 */
#include "browser/PaneTestSupport.h"
#include "browser/panes/MBInfoController.h"
#include "browser/panes/MBInfoSummary.h"
#include "catalog/CatalogTestSupport.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/File.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// What a file is given after it was added to its groups. The type is a plain int so that a number
// outside the known media types fits as well.
struct Properties {
    const char* path;
    int type;
    int64_t size;
    const char* codec;
};

std::string text(const String& s) { return s.asCString(); }

// Flattens rows to "label=value|label=value", or to the labels alone, so one comparison checks the
// number of rows, their order and their text, and a failure prints them together.
std::string joined(const std::vector<MBInfoRow>& rows, bool withValues = true)
{
    std::string out;
    for (const MBInfoRow& row : rows)
        out.append(out.empty() ? "" : "|").append(text(row.label)).append(withValues ? "=" + text(row.value) : "");
    return out;
}

// root
//   Trips: a.jpg, clip.mov
//     Sub: song.mp3
//   Family: a.jpg, odd.bin (a media type the pane does not know)
//   Smart (smart group): clip.mov
class InfoPaneTest : public testing::Test {
protected:
    void SetUp() override
    {
        MediaServer::cleanup();
        catalogue = newCatalogue("Fixture");
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        root = catalogue->rootGroup();
        // The order in which the groups are added to the root gives the row numbers used by the
        // tests: Trips 0, Family 1, Smart 2. Sub lies inside Trips and has no row of its own.
        MediaBrowserGroup* trips = addGroup(catalogue, root, "Trips", { "/m/a.jpg", "/m/clip.mov" });
        addGroup(catalogue, trips, "Sub", { "/m/song.mp3" });
        addGroup(catalogue, root, "Family", { "/m/a.jpg", "/m/odd.bin" });
        MediaBrowserGroup* smart = addGroup(catalogue, root, "Smart", { "/m/clip.mov" }, SMARTGROUP);
        smart->conditions.emplace_back();
        const Properties properties[] = {
            { "/m/a.jpg", MediaTypeImage, 500, "jpeg" },
            { "/m/clip.mov", MediaTypeMovie, 9000, "h264" },
            { "/m/song.mp3", MediaTypeSound, 3000, "mp3" },
            { "/m/odd.bin", 9, 70, "x" },
        };
        for (const Properties& p : properties) {
            // Items are found by path, and a.jpg is one item in two groups, so its properties are
            // set once for both.
            MediaBrowserFile* item = itemOf(catalogue, p.path);
            ASSERT_NE(item, nullptr) << p.path;
            item->mediaType = p.type;
            item->fileSize = p.size;
            // A sound keeps its codec in a field of its own; the other kinds, pictures included,
            // use the video codec.
            if (p.type == MediaTypeSound)
                item->setSoundCodec(String(p.codec));
            else
                item->setVideoCodec(String(p.codec));
        }
        // Fills the member with the volume of a.jpg. The expected texts use this value, so they do
        // not depend on how the host names its volume.
        itemOf(catalogue, "/m/a.jpg")->volume(volume);
        sources.level = root;
    }
    void TearDown() override
    {
        // No longer current before it is terminated and released, so nothing can reach it through
        // the current library meanwhile.
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        catalogue->terminate();
        catalogue->release();
    }

    // Summarises the given rows of the root, or the root itself when the set is empty. The filter
    // is copied first, so that codecs it already knows keep their shown state. The walk runs under
    // the catalogue's lock, and registerNewFormats, which adds entries to the catalogue's filter,
    // follows after the unlock.
    MBInfoSummary summarised(std::set<int> rows)
    {
        MBInfoSummary summary;
        catalogue->lock(false);
        summary.copyFilter(catalogue);
        summary.summariseGroups(catalogue, root, rows, true);
        catalogue->unlock(false);
        summary.registerNewFormats(catalogue);
        return summary;
    }

    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* root { nullptr };
    PaneFolderSources sources;
    String volume;
};

TEST_F(InfoPaneTest, GroupRowsCountEachFileOnceAndSkipUnknownKinds)
{
    std::string volumes = "|Volumes:=" + text(volume);
    // Sizes count 1000 bytes to the KB: for the root 9000 + 3000 + 500 = 12500 bytes are 12.50 KB.
    // The 70 bytes of odd.bin are in no total. Trips brings the song of its subgroup along, so
    // rows 0 and 1 together reach the same sum. The heading of rows 1, 7 and 8 says three groups,
    // the number selected, though just row 1 exists.
    struct Case {
        std::set<int> rows;
        std::string expected;
    } cases[] = {
        { { }, "Selected Group=" + text(root->name)
                + "|Movies=1 File(s) / 9.00 KB|Sounds=1 File(s) / 3.00 KB|Images=1 File(s) / 500 Bytes"
                  "|Total=3 File(s) / 12.50 KB" + volumes },
        // a.jpg lies in both groups; odd.bin has no kind of the table.
        { { 0, 1 }, "Multiple Selection=2 Groups|Movies=1 File(s) / 9.00 KB|Sounds=1 File(s) / 3.00 KB"
                    "|Images=1 File(s) / 500 Bytes|Total=3 File(s) / 12.50 KB" + volumes },
        { { 2 }, "Selected Group=Smart|Conditions=" + text(MediaBrowserFile::conditionListToString(
                     root->subgroups[2]->conditions, catalogue))
                + "|Movies=1 File(s) / 9.00 KB|Total=1 File(s) / 9.00 KB" + volumes },
        // One row out of range: no heading, no walk; several: counted, not walked.
        { { 7 }, "Total=0 File(s) / 0 Bytes" },
        { { 1, 7, 8 }, "Multiple Selection=3 Groups|Images=1 File(s) / 500 Bytes|Total=1 File(s) / 500 Bytes"
                       + volumes },
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(summarised(c.rows).rows), c.expected);
}

TEST_F(InfoPaneTest, NewFormatsEnterTheFilterAndHiddenOnesStayHidden)
{
    // Put in before the walk: jpeg is hidden and has a file, png is shown and has none. The
    // summary must keep both states and count the hidden codec all the same.
    catalogue->displayFilter()[MediaLibraryDisplayType { MediaTypeImage, true }]
        = { MediaLibraryDisplayCodec { String("jpeg"), false }, MediaLibraryDisplayCodec { String("png"), true } };
    MBInfoSummary summary = summarised({ 0, 1 });
    // odd.bin lies in the selected Family, yet its type 9 must not get an entry.
    ASSERT_EQ(summary.formats.count(9), 0u);
    const MBInfoFormatType& images = summary.formats.at(MediaTypeImage);
    // One file, although a.jpg lies in both selected groups.
    EXPECT_EQ(images.count.fileCount, 1);
    EXPECT_FALSE(images.codecs.at(String("jpeg")).shown);
    EXPECT_EQ(images.codecs.at(String("jpeg")).totalSize, 500);
    EXPECT_EQ(images.codecs.at(String("png")).fileCount, 0);
    EXPECT_EQ(text(MBInfoSummary::formatCaption(String("png"), images.codecs.at(String("png")))), "png (0 / 0 Bytes)");

    // Writes the filter as type number, codec name and + for shown or - for hidden. h264 and mp3
    // were not in it and enter as shown; jpeg stays hidden and png stays although no file uses it.
    std::string filter;
    for (auto& [type, codecs] : catalogue->displayFilter())
        for (const MediaLibraryDisplayCodec& codec : codecs)
            filter += std::to_string(type.mediaType) + text(codec.name) + (codec.shown ? "+ " : "- ");
    EXPECT_EQ(filter, "0h264+ 1mp3+ 2jpeg- 2png+ ");
}

TEST_F(InfoPaneTest, FileRowsByKind)
{
    // The same file is given one type after another, so a difference in the labels can come from
    // the type alone. 42 is a number the pane does not know, and it gets the short list of the
    // unknown kinds.
    MediaBrowserFile* named = itemOf(catalogue, "/m/a.jpg");
    struct Case {
        const char* path;
        int type;
        std::string labels;
    } cases[] = {
        { "/m/a.jpg", MediaTypeImage,
            "Name|Path|Type|Codec|Width|Height|File Size|Creation Date|Modif. Date|Rate|Volume:" },
        { "/m/a.jpg", MediaTypeSound, "Name|Path|Type|Codec|Duration|File Size|Creation Date|Modif. Date|Rate|Volume:" },
        { "/m/a.jpg", MediaTypeDocument,
            "Name|Path|Type|Codec|Duration|File Size|Creation Date|Modif. Date|Rate|Volume:" },
        { "/m/a.jpg", MediaTypeMovie,
            "Name|Path|Type|Codec|Duration|Width|Height|FPS|File Size|Creation Date|Modif. Date|Rate|Volume:" },
        { "/m/a.jpg", MediaTypeUnknown, "Name|Path|Type|Volume:" },
        { "/m/a.jpg", MediaTypeNotImported, "Name|Path|Type|Volume:" },
        { "/m/a.jpg", 42, "Name|Path|Type|Volume:" },
    };
    for (const Case& c : cases) {
        named->mediaType = c.type;
        MBInfoSummary summary;
        summary.summariseFiles({ named });
        EXPECT_EQ(joined(summary.rows, false), c.labels) << c.type;
    }

    // A colon in a file name is shown as a slash and the extension is dropped, so a:b.jpg reads
    // a/b.
    MediaBrowserFile* colon = newItem("/m/a:b.jpg");
    colon->retain();
    // 3725.9 seconds are 1 hour, 2 minutes and 5.9 seconds; the fraction is cut off, not rounded.
    // For a sound, row 4 is the duration, after name, path, type and codec.
    colon->setDuration(3725.9);
    colon->mediaType = MediaTypeSound;
    MBInfoSummary one;
    one.summariseFiles({ colon });
    EXPECT_EQ(text(one.rows[0].value), "a/b");
    EXPECT_EQ(text(one.rows[4].value), "01:02:05");
    colon->release();

    // A picture turned a quarter by its orientation shows its turned size; dates show two-digit
    // minutes and seconds.
    MediaBrowserFile* turned = newItem("/m/turned.jpg");
    turned->retain();
    turned->mediaType = MediaTypeImage;
    turned->width = 120;
    turned->height = 80;
    // The stored 120 x 80 is shown as width 80 in row 4 and height 120 in row 5; the creation date
    // follows the file size in row 7.
    turned->orientation = 1;
    // The last three fields run second, minute, hour: 1, 20, 11 reads 11:20:01.
    turned->creationDate = Date { 28, 12, 2026, 1, 20, 11 };
    MBInfoSummary shown;
    shown.summariseFiles({ turned });
    EXPECT_EQ(text(shown.rows[4].value), "80");
    EXPECT_EQ(text(shown.rows[5].value), "120");
    EXPECT_EQ(text(shown.rows[7].value), "28.12.2026 11:20:01");
    turned->release();

    MBInfoSummary none;
    none.summariseFiles({ });
    EXPECT_EQ(joined(none.rows), "No Selection=");
    // The loop above left the type at 42, which would keep the file out of the totals.
    named->mediaType = MediaTypeImage;
    MBInfoSummary two;
    // Several files give counts by kind instead of details. odd.bin is selected but not counted,
    // so the total is two files and 500 + 3000 = 3500 bytes.
    two.summariseFiles({ named, itemOf(catalogue, "/m/odd.bin"), itemOf(catalogue, "/m/song.mp3") });
    EXPECT_EQ(joined(two.rows),
        "Sounds=1 File(s) / 3.00 KB|Images=1 File(s) / 500 Bytes|Total=2 File(s) / 3.50 KB|Volumes:=" + text(volume));
}

// The pane itself: its thread, its views and its check boxes against a real grid.
class InfoPaneViewTest : public InfoPaneTest {
protected:
    void SetUp() override
    {
        InfoPaneTest::SetUp();
        sources.rows = { 0, 1 };
        // Called after the rows are set, so that the grid lists the files of Trips and Family.
        grid.calibrate(false, false);
    }
    void TearDown() override
    {
        // Goes before the base class releases the catalogue that the pane's thread reads. Deleting
        // null does nothing, which suits tests that have deleted the pane themselves and cleared
        // the pointer.
        delete pane;
        InfoPaneTest::TearDown();
    }

    // Waits for the pass after `done` passes.
    void waitForPass(int done)
    {
        // The count must be read before buildFields is called; read afterwards, it could already
        // include the pass that is waited for. A failed ASSERT leaves this helper, not the test
        // that called it.
        ASSERT_TRUE(eventually([&] { return pane->passCount.load() > done; }));
    }
    std::vector<Button*> boxes()
    {
        std::vector<Button*> found;
        for (View* view : pane->contentView->subViews())
            if (auto* box = dynamic_cast<Button*>(view))
                found.push_back(box);
        return found;
    }
    std::vector<std::string> captions()
    {
        std::vector<std::string> found;
        for (View* view : pane->contentView->subViews())
            if (auto* caption = dynamic_cast<Caption*>(view))
                found.push_back(text(caption->caption()));
        return found;
    }
    // Finds a check box by the media type in its tag and the codec in its string id; null when
    // there is no such box.
    Button* box(int type, const char* codec)
    {
        for (Button* b : boxes())
            if (b->tag() == type && b->stringID() == String(codec))
                return b;
        return nullptr;
    }
    std::string shown() { return panes.shown(); }

    // Must stay ahead of zone and grid, which are initialised from it: members are built in the
    // order of their declaration. The sources it points to belong to the base class and exist by
    // then.
    PaneWindow panes { &sources };
    View* zone { panes.zone };
    MBPreviewController& grid { panes.grid };
    MBInfoController* pane { nullptr };
};

TEST_F(InfoPaneViewTest, FirstPassShowsTheFormatsAndTheBoxesFilterTheGrid)
{
    pane = new MBInfoController(zone, &sources, &grid);
    waitForPass(0);
    // Three kinds, with a box for the kind and one for its single codec, make six. odd.bin adds
    // none.
    ASSERT_EQ(boxes().size(), 6u);
    Button* images = box(MediaTypeImage, "");
    Button* jpeg = box(MediaTypeImage, "jpeg");
    ASSERT_TRUE(images && jpeg && box(MediaTypeMovie, "h264") && box(MediaTypeSound, "mp3"));
    EXPECT_EQ(text(jpeg->caption()), "jpeg (1 / 500 Bytes)");
    EXPECT_TRUE(jpeg->isDown());
    EXPECT_EQ(jpeg->skin, int(ButtonSkinTextColorCheckBox));
    // A kind with one codec takes 20 + 22 + 10 pixels.
    EXPECT_EQ(box(MediaTypeSound, "")->frame().top - box(MediaTypeMovie, "")->frame().top, 52);
    std::vector<std::string> texts = captions();
    EXPECT_EQ(texts.front(), "File Formats");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Multiple Selection"), texts.end());
    EXPECT_EQ(shown(), "a clip odd song");

    // The second argument makes the box act as if clicked, so the filter changes and the grid
    // follows at once.
    jpeg->setDown(false, true);
    EXPECT_EQ(shown(), "clip odd song");
    jpeg->setDown(true, true);
    // The box of a whole kind hides its files without a touch on the codec's own box. odd.bin
    // stays visible, as its kind has no box.
    box(MediaTypeMovie, "")->setDown(false, true);
    EXPECT_EQ(shown(), "a odd song");

    // A box whose entry went changes nothing, and the grid is rebuilt all the same.
    catalogue->displayFilter().erase(MediaLibraryDisplayType { MediaTypeSound, true });
    box(MediaTypeSound, "mp3")->setDown(false, true);
    EXPECT_EQ(shown(), "a odd song");

    // The grid's selection: one file.
    int done = pane->passCount.load();
    // Index 0 is a.jpg, the first file in the grid at this point.
    grid.listView()->setMultiSelection({ 0 });
    pane->summaryMode = MBInfoController::SummaryFiles;
    pane->buildFields();
    waitForPass(done);
    texts = captions();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "a"), texts.end());
}

// A selected file that the catalogue knew but could not read when it was read again (cut short
// after its import) shows what was known of it and, under its path, why it no longer reads.
TEST_F(InfoPaneViewTest, ASelectedFileThatCouldNotBeReadSaysWhy)
{
    TemporaryFolder folder;
    std::string path = folder / "cut.jpg";
    // A real file on disk, since its modification dates are read from it further down.
    std::ofstream(path, std::ios::binary) << "\xFF\xD8\xFF\xE0 cut short";
    // Adding a group changes the catalogue, so the lock is taken with true here, where the
    // summary's walk takes it with false.
    catalogue->lock(true);
    addGroup(catalogue, root, "Cut", { path.c_str() });
    catalogue->unlock(true);
    MediaBrowserFile* cut = itemOf(catalogue, path.c_str());
    cut->mediaType = MediaTypeImage;
    cut->setVideoCodec(String("jpeg"));
    // Cut is the fourth group added to the root, hence row 3.
    sources.rows = { 3 };
    grid.calibrate(false, false);
    ASSERT_EQ(shown(), "cut");
    pane = new MBInfoController(zone, &sources, &grid);
    // The pane's own first pass, in the groups' mode, must end before a pass is counted as ours.
    waitForPass(0);
    pane->summaryMode = MBInfoController::SummaryFiles;
    grid.listView()->setMultiSelection({ 0 });
    // Runs one pass and returns the captions from "Path" on: 0 is that label, 1 its value, 2 the
    // next label, 3 its value. Without a "Path" the result is empty, which the size checks after
    // the calls catch before an index is used.
    auto selectionCaptions = [&] {
        int done = pane->passCount.load();
        pane->buildFields();
        waitForPass(done);
        std::vector<std::string> texts = captions();
        auto path = std::find(texts.begin(), texts.end(), "Path");
        return std::vector<std::string>(path, texts.end());
    };
    std::vector<std::string> whole = selectionCaptions();
    ASSERT_GE(whole.size(), 4u);
    EXPECT_EQ(whole[2], "Type") << "a file that reads shows no reason";

    // Its next read fails, as the preview of a failed load tells.
    auto* failed = new MediaPreview;
    failed->retain();
    failed->mediaType = MediaTypeUnknown;
    Date modified;
    File::dates(String(path.c_str()), nullptr, &modified, &failed->modificationLook);
    catalogue->previewArrived(String(path.c_str()), failed);
    failed->release();
    ASSERT_FALSE(catalogue->unreadableReason(cut->urlID()).isEmpty());

    std::vector<std::string> damaged = selectionCaptions();
    // Six captions are needed, as the last index read below is 5: the reason and its label push
    // "Type" from 2 to 4.
    ASSERT_GE(damaged.size(), 6u);
    EXPECT_EQ(damaged[2], "Unreadable");
    EXPECT_EQ(damaged[3], catalogue->unreadableReason(cut->urlID()).asCString());
    EXPECT_EQ(damaged[3], "damaged, or not a picture of its kind");
    EXPECT_EQ(damaged[4], "Type");
    EXPECT_EQ(damaged[5], "Image") << "the kind the catalogue knew stays";
}

TEST_F(InfoPaneViewTest, WithoutACurrentCatalogueThePaneIsEmpty)
{
    // Cleared before the pane is built, so that its very first pass already finds no catalogue.
    // The fixture keeps its own pointer and still releases the catalogue.
    MediaBrowserLibrary::setCurrentLibrary(nullptr);
    pane = new MBInfoController(zone, &sources, &grid);
    waitForPass(0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(captions(), (std::vector<std::string> { "File Formats", "Selection", "No Selection", "" }));
}

TEST_F(InfoPaneViewTest, DeletingThePaneWaitsForThePassInProgress)
{
    for (int i = 0; i < 5; ++i) {
        pane = new MBInfoController(zone, &sources, &grid);
        // Ten requests in a row make it likely that a pass is running when the delete comes, and
        // five rounds vary the moment. There is no expectation: the test passes if the deletes
        // return and the thread touches nothing that is gone.
        for (int k = 0; k < 10; ++k)
            pane->buildFields();
        delete pane;
        // TearDown deletes the pointer again, so it must not keep the old address.
        pane = nullptr;
        zone->deleteAllSubViews();
    }
}


// The folders panel's list is locked before its source, the catalogue: the pane's thread reads
// the list's selection before it locks the folders, or a drop onto the list deadlocks with it.
class LockOrderSources : public PaneFolderSources {
public:
    void folderSelection(std::set<int>& selected) override
    {
        // Called on the pane's thread, while the test reads the result on its own; hence the
        // atomic flags. The wrong order is noted here and judged after the pass.
        if (foldersLocked.load())
            selectionReadUnderLock.store(true);
        PaneFolderSources::folderSelection(selected);
    }
    // Sets a flag and takes no lock, so a wrong order shows up as a failed expectation and not as
    // a test that hangs.
    void lockFolders() override { foldersLocked.store(true); }
    void unlockFolders() override { foldersLocked.store(false); }

    std::atomic<bool> foldersLocked { false };
    std::atomic<bool> selectionReadUnderLock { false };
};

TEST_F(InfoPaneViewTest, TheFolderSelectionIsReadBeforeTheFoldersAreLocked)
{
    LockOrderSources ordered;
    // The grid goes on using the fixture's sources; the pane gets these, with the same rows and
    // level, so that its first pass has groups to read.
    ordered.rows = sources.rows;
    ordered.level = sources.level;
    pane = new MBInfoController(zone, &ordered, &grid);
    waitForPass(0);
    EXPECT_FALSE(ordered.selectionReadUnderLock.load());
    // Deleted here and not in TearDown: ordered is a local that ends with the test, and the pane's
    // thread may still call it until the pane is gone.
    delete pane;
    pane = nullptr;
}

} // namespace
