/*
 * Exports a catalogue full of awkward names and hostile texts, then checks the gallery on disk,
 * with an HTML5 parser and in headless Chromium. SetUp makes the media with outside tools, builds
 * groups and model around them and leaves the export to each test, which may first change the
 * model. exportGallery runs the export on the test's thread and leaves its results in
 * galleryFolder and folderSyncs. The GalleryFolderTest cases need no such catalogue: they check
 * which folder a run may claim and what a failed write does.
 */
#include "support/TestPrerequisite.h"
#include "GalleryChecks.h"
#include "WebExportTestSupport.h"

#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/FileSystemPath.h"
#include "core/FolderSyncBatch.h"
#include "media/FreeImageTestSupport.h"
#include "media/MediaServer.h"
#include "media/formats/QTMovieService.h"
#include "metadata/MetadataFieldID.h"
#include "webexport/GalleryFolderClaim.h"

#include <cstdlib>
#include <map>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::gallery;

namespace {

// Were this written unescaped, the picture x would fail to load and the handler would set the
// page's title to PWNED, which the browser test looks for.
const char* const hostileCaption = "<img src=x onerror=\"document.title='PWNED'\">";

// One language of the model, enabled so that it is published. "next" holds a ready-made entity and
// "previous" a bare "<", so the labels come in both forms, and "back to group" carries the hostile
// markup.
Dictionary* language(const char* code, const char* group, const char* element)
{
    auto* dictionary = new Dictionary;
    dictionary->setObject("__lang", new String(code));
    dictionary->setObject("__enabled", new Integer(1));
    for (const auto& [key, value] : { std::pair { "group", group }, std::pair { "groups", group },
             std::pair { "element", element }, std::pair { "elements", element }, std::pair { "next", "&gt;" },
             std::pair { "previous", "<" }, std::pair { "back to group", hostileCaption } })
        dictionary->setObject(key, new String(value));
    return dictionary;
}

List* fieldList(std::initializer_list<int> ids)
{
    auto* list = new List;
    for (int id : ids)
        list->add(new Integer(id));
    return list;
}

// Debian's python3, which python3-html5lib serves, even where another one comes first.
std::string python()
{
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

std::string checker()
{
    return std::string(WEBEXPORT_TEST_DIR) + "/html5check.py";
}

// Asks the same interpreter that later runs the checker, since another Python on the machine may
// have other modules.
bool hasHTML5Checker()
{
    return runCapturing({ python(), "-c", "import html5lib" }, "/dev/null") == 0;
}

struct Options {
    bool tabs;
    bool shop;
};

// The fixture is built anew for each test and each parameter, so a test can alter the model or
// launch a service on top of SetUp without touching the others' catalogue.
class GalleryExportTest : public testing::TestWithParam<Options> {
protected:
    void SetUp() override
    {
        images.start();
        fs::create_directories(media / "one");
        fs::create_directories(media / "two");
        // These names hold characters with a meaning in an attribute, in markup or in a URL: an
        // unescaped "#" or "?" would cut the link short, and a quote would end the attribute.
        for (const char* name : { "a\"b.jpg", "<i>x<i>.png", "x#y?.jpg", "été 1.jpg" })
            ASSERT_TRUE(runTool({ "convert", "-size", "64x48", "gradient:red-blue", (media / "one" / name).string() }));
        // The same file name in two folders gives two elements whose names would clash once the
        // export puts them side by side.
        for (const char* folder : { "one", "two" })
            ASSERT_TRUE(runTool({ "convert", "-size", "40x60", "plasma:", (media / folder / "same.jpg").string() }));
        ASSERT_TRUE(runTool({ "convert", "-size", "30x20", "xc:orange", (media / "logo.png").string() }));
        // A name that is not UTF-8 (Latin-1 "café"), and one stored decomposed (NFD "noël").
        const std::string latin1 = "caf\xe9.jpg";
        // The bytes cc 88 are U+0308, the combining diaeresis, after a plain "e". In the name
        // above, a lone e9 byte is not valid UTF-8.
        const std::string decomposed = "noe\xcc\x88l.jpg";
        for (const std::string& name : { latin1, decomposed })
            ASSERT_TRUE(runTool({ "convert", "-size", "32x32", "xc:teal", (media / "two" / name).string() }));
        ASSERT_TRUE(runTool({ "ffmpeg", "-v", "quiet", "-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=10",
            "-pix_fmt", "yuv420p", (media / "clip.mp4").string() }));

        // Each element claims 64x48 whatever its real size, and its codec is the hostile caption,
        // which the metadata lists set further down bring into the pages.
        auto item = [&](int id, int type, const fs::path& path) {
            MediaBrowserFile* file = f.item(id, type, path.string());
            file->width = 64;
            file->height = 48;
            file->setVideoCodec(hostileCaption);
            return file;
        };
        MediaBrowserFile* quote = item(1, 2, media / "one/a\"b.jpg");
        MediaBrowserFile* markup = item(2, 2, media / "one/<i>x<i>.png");
        MediaBrowserFile* query = item(3, 2, media / "one/x#y?.jpg");
        MediaBrowserFile* accent = item(4, 2, media / "one/été 1.jpg");
        MediaBrowserFile* sameOne = item(5, 2, media / "one/same.jpg");
        MediaBrowserFile* sameTwo = item(6, 2, media / "two/same.jpg");
        MediaBrowserFile* movie = item(7, 0, media / "clip.mp4");
        MediaBrowserFile* bytes = item(8, 2, media / "two");
        // The item starts out with the folder as its path and gets its real URL here, because the
        // file's name is not UTF-8 and has to pass through decodeFileSystemName.
        bytes->setURL(String(String((media / "two/").c_str()), decodeFileSystemName(latin1)), false);
        // The catalogue spells this name with a composed character, while the file on disk was
        // made with the decomposed one.
        MediaBrowserFile* composed = item(9, 2, media / "two/noël.jpg");
        // The 3 is the id of the element x#y?.jpg, so an alternative image also has a name that
        // needs encoding.
        quote->setAlternativeImages({ 3 });
        MediaBrowserGroup* day = f.group("Day 1", { quote, markup, movie });
        day->altName = "[en]Sea[fr]Mer";
        // "Day 1" and "day_1" come down to the same folder name, so one of the two has to be
        // numbered: the first test expects day_1 and day_1_2.
        f.group("day_1", { query, sameOne });
        MediaBrowserGroup* dots = f.group("...", { accent, sameTwo });
        dots->altName = hostileCaption;
        // This group has no elements of its own, only the group "inner" below it. sameOne is in
        // there as well as in day_1, so one element appears in two places.
        MediaBrowserGroup* nested = f.group("<i>x</i>", {});
        f.group("inner", { sameOne, bytes, composed }, nested);

        auto* languages = new List;
        languages->add(language("en", "group", "element"));
        languages->add(language("fr", "groupe", "élément"));
        f.model->setObject("languagesList", languages);
        f.model->setObject("useTabsForFirstLevel", new Integer(GetParam().tabs ? 1 : 0));
        f.model->setObject("exportOnlineShop", new Integer(GetParam().shop ? 1 : 0));
        f.model->setObject("shopPaypalProductName", new String(hostileCaption));
        f.model->setObject("shopPaypalPrice", new String("12"));
        f.model->setObject("shopPaypalOptionList", new String("S;M&L;<b>"));
        f.model->setObject("shopPaypalID", new String("me&you@example.com"));
        f.model->setObject("showLabelsForClipMetadata", new Integer(1));
        f.model->setObject("clipMetadataList", fieldList({ StaticMetadata_Codec, StaticMetadata_Name }));
        f.model->setObject("mediaMetadataList", fieldList({ StaticMetadata_Name, StaticMetadata_Codec }));
        f.model->setObject("leftBottomText", new String(hostileCaption));
        // A link target that would run script if it were written to a page; the first test allows
        // "javascript:" in none of them.
        f.model->setObject("leftBottomURL", new String("javascript:document.title='PWNED'"));
        f.model->setObject("rightBottomText", new String("Home"));
        f.model->setObject("rightBottomURL", new String("https://example.com/?a=1&b=\"2\""));
        f.model->setObject("logoFilePath", new String((media / "logo.png").c_str()));
        f.model->setObject("logoImageURL", new String("https://example.com/"));
        // Pictures are converted but movies are not, so clip.mp4 is taken over as it is unless a
        // test sets movieConvertOn.
        f.model->setObject("imageConvertOn", new Double(1));

        selection = new List;
        // The fixture's own reference, given back in TearDown, keeps the list alive from one
        // export to the next.
        selection->retain();
        selection->add(f.library);
    }
    void TearDown() override { selection->release(); }

    // Exports the catalogue into `destination` on the test's thread; the run's report.
    std::vector<std::string> exportGallery()
    {
        auto* run = new HTMLExportThread(f.model, f.library, selection);
        // The reference held here keeps the run alive after threadEntry, while its folder and
        // report are copied out; the release comes last.
        run->retain();
        run->galleryName = String("[en]Sea <script>document.title='PWNED'</script>[fr]Mer");
        run->destinationFolder = destination.c_str();
        run->previewWait = 2;
        // The callback captures this fixture, so it is set just before the run and taken away
        // right after it, before the fixture can go.
        FolderSyncBatch::watchSyncs([this](const std::string& folder) { ++folderSyncs[folder]; });
        run->threadEntry();
        FolderSyncBatch::watchSyncs(nullptr);
        galleryFolder = run->galleryFolder.asCString();
        std::vector<std::string> report;
        for (const String& line : run->report)
            report.push_back(line.asCString());
        run->release();
        return report;
    }

    FreeImageServerFixture images;
    // f has to stand before media and destination: members are initialised in the order of
    // declaration, and both paths are built from f.home.
    WebExportFixture f;
    fs::path media = f.home / "media";
    fs::path destination = f.home / "out";
    std::string galleryFolder;
    // How often each folder was synced during the export.
    std::map<std::string, int> folderSyncs;
    List* selection { nullptr };
};

} // namespace

TEST_P(GalleryExportTest, EveryReferenceResolvesAndEveryPageParses)
{
    fs::create_directories(destination);
    std::vector<std::string> report = exportGallery();
    ASSERT_TRUE(fs::is_directory(galleryFolder));
    // scripts/gallery-screenshots keeps the galleries to photograph them.
    if (const char* keep = getenv("GALLERY_KEEP")) {
        // The test's name ends in the parameter's name after a slash, so
        // "EveryReferenceResolvesAndEveryPageParses/NoTabsNoShop" is kept as "NoTabsNoShop".
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::path kept = fs::path(keep) / name.substr(name.rfind('/') + 1);
        // An earlier copy has to go first, since fs::copy without an overwrite option fails on
        // files that already exist.
        fs::remove_all(kept);
        fs::create_directories(kept.parent_path());
        fs::copy(galleryFolder, kept, fs::copy_options::recursive);
    }
    EXPECT_TRUE(fs::exists(galleryFolder + "/index.html"));
    EXPECT_TRUE(fs::exists(galleryFolder + "/fr/index.html"));
    // Its many files in a folder do not sync the folder once each: every folder once, at the end.
    for (const char* folder : { "", "/images", "/media", "/previews", "/en/day_1", "/fr" })
        EXPECT_EQ(folderSyncs[galleryFolder + folder], 1) << folder;
    for (const auto& [folder, count] : folderSyncs)
        EXPECT_EQ(count, 1) << folder;
    std::set<std::string> referenced;
    for (const std::string& reference : brokenReferences(galleryFolder, &referenced))
        ADD_FAILURE() << "broken reference " << reference;
    // Every converted medium and preview is the one a page names: none written under another
    // name (a name that is not UTF-8 keeps its bytes).
    for (const char* folder : { "media", "previews", "smallpreviews" }) {
        // brokenReferences stores canonical paths, so the entry is made canonical too before it is
        // looked up.
        for (const auto& entry : fs::directory_iterator(fs::path(galleryFolder) / folder))
            EXPECT_TRUE(referenced.count(fs::canonical(entry.path()).string())) << entry.path();
    }

    // Group folders: unique case aside, never empty.
    std::string groups = galleryFolder + "/en";
    EXPECT_TRUE(fs::is_directory(groups + "/day_1"));
    EXPECT_TRUE(fs::is_directory(groups + "/day_1_2"));
    EXPECT_TRUE(fs::is_directory(groups + "/group"));

    // The movie is the original file, and both the report and its page say so.
    EXPECT_EQ(contentOf(galleryFolder + "/media/clip.mp4"), contentOf(media / "clip.mp4"));
    bool reported = false;
    for (const std::string& line : report)
        reported = reported || line.find("clip.mp4") != std::string::npos;
    EXPECT_TRUE(reported);

    std::string pageText;
    for (const std::string& page : pagesBelow(galleryFolder)) {
        std::string text = contentOf(page);
        EXPECT_EQ(text.find("<QF_"), std::string::npos) << page;
        EXPECT_EQ(text.find("<img src=x"), std::string::npos) << page;
        EXPECT_EQ(text.find("<script>document"), std::string::npos) << page;
        EXPECT_EQ(text.find("javascript:"), std::string::npos) << page;
        EXPECT_EQ(text.find("http://"), std::string::npos) << page;
        // The pages are joined because the texts looked for below need to be in some page, not in
        // each one.
        pageText += text;
    }
    // The caption has to be there in escaped form. Without this, the searches above would also
    // pass if the export had simply dropped it.
    EXPECT_NE(pageText.find("&lt;img src=x onerror=&quot;document.title=&#39;PWNED&#39;&quot;&gt;"), std::string::npos);
    EXPECT_NE(pageText.find("Mer"), std::string::npos);

    // Asked for only here, so that the checks above have already run on a machine without
    // html5lib.
    REQUIRE_PREREQUISITE(hasHTML5Checker(), "python3-html5lib");
    std::vector<std::string> command { python(), checker() };
    for (const std::string& page : pagesBelow(galleryFolder))
        command.push_back(page);
    std::string errors = f.home / "html5.txt";
    EXPECT_EQ(runCapturing(command, errors), 0) << contentOf(errors);
}

TEST_P(GalleryExportTest, InABrowserNoInjectedScriptRunsAndTheLanguageRedirectWorks)
{
    REQUIRE_PREREQUISITE(hasProgram("chromium") && hasHTML5Checker(), "chromium or python3-html5lib");
    fs::create_directories(destination);
    exportGallery();
    std::string profile = f.home / "profile";
    struct Page {
        std::string file;
        std::string language;
        std::string expectedLanguage;
    };
    std::string clipPage;
    for (const std::string& page : pagesBelow(galleryFolder)) {
        // An element page of the movie in French, whose metadata shows the hostile codec. Several
        // pages may fit, and the last one found is used.
        if (fs::path(page).filename().string().rfind("clip_", 0) == 0 && page.find("/fr/") != std::string::npos)
            clipPage = page;
    }
    ASSERT_FALSE(clipPage.empty());
    // The entry page is opened twice with different browser languages and has to end on a
    // different page each time; the other two are opened directly and stay in French.
    const Page pages[] = {
        { galleryFolder + "/index.html", "fr-FR", "fr" },
        { galleryFolder + "/index.html", "en-GB", "en" },
        { clipPage, "fr", "fr" },
        { galleryFolder + "/fr/index.html", "fr", "fr" },
    };
    for (const Page& page : pages) {
        // A new profile for each visit, so that nothing stored by the previous one can sway the
        // choice of language.
        fs::remove_all(profile);
        std::vector<std::string> command = chromiumCommand(profile, page.language);
        // Virtual time lets the entry page's redirect finish before the page is dumped.
        command.push_back("--virtual-time-budget=5000");
        command.push_back("--dump-dom");
        command.push_back("file://" + page.file);
        std::string output = f.home / "dom.html";
        std::string log = f.home / "chromium.txt";
        ASSERT_EQ(runCapturing(command, output, log), 0) << contentOf(log);
        std::string dom = contentOf(output);
        if (const char* keep = getenv("GALLERY_TEST_DOM"))
            std::ofstream(std::string(keep) + "/" + page.language + fs::path(page.file).filename().string()) << dom;
        // Text that merely quotes the payload has a quote mark after PWNED and does not match; a
        // title that the script has set does.
        EXPECT_EQ(dom.find("PWNED</title>"), std::string::npos) << page.file;
        std::string found = f.home / "events.txt";
        EXPECT_EQ(runCapturing({ python(), checker(), "--event-attributes", output }, found), 0) << contentOf(found);
        EXPECT_NE(dom.find("<html lang=\"" + page.expectedLanguage + "\""), std::string::npos)
            << page.file << " in " << page.language;
        // Chromium logs to standard error, which runCapturing put into this file. A console
        // message of any kind fails the test, script errors included.
        EXPECT_EQ(contentOf(log).find(":CONSOLE("), std::string::npos) << page.file << "\n" << contentOf(log);
        // On the movie's page the caption has to be visible as text, still escaped after the
        // browser has parsed the page and written it out again.
        if (page.file == clipPage) {
            EXPECT_NE(dom.find("&lt;img src=x onerror="), std::string::npos);
        }
    }
}

TEST_P(GalleryExportTest, AConvertedMovieIsWrittenInItsFormatAndItsPageNamesIt)
{
    // The movie service and the conversion settings have to be in place before exportGallery,
    // which reads them during the run.
    MediaServer::server()->launchService(new QTMovieService);
    auto* codec = new Dictionary;
    codec->setObject("string", new String("MPEG-4"));
    f.model->setObject("movieCodec", codec);
    f.model->setObject("movieConvertOn", new Double(1));
    fs::create_directories(destination);
    std::vector<std::string> report = exportGallery();
    ASSERT_TRUE(fs::is_directory(galleryFolder));
    // The report names clip.mp4 when the original file is used, as the first test expects, so a
    // converted movie must not appear in it.
    for (const std::string& line : report)
        EXPECT_EQ(line.find("clip.mp4"), std::string::npos) << "not linked as its original file: " << line;
    std::string converted = galleryFolder + "/media/clip.mp4";
    ASSERT_TRUE(fs::exists(converted));
    EXPECT_NE(contentOf(converted), contentOf(media / "clip.mp4")) << "written by the converter, not copied";
    // Differing bytes could also be a damaged file, so ffprobe has to be able to open the result.
    EXPECT_TRUE(runTool({ "ffprobe", "-v", "error", converted }));
    for (const std::string& reference : brokenReferences(galleryFolder))
        ADD_FAILURE() << "broken reference " << reference;
}

// Two of the four combinations run: both options off and both on. The names may hold only letters,
// digits and underscores, as GoogleTest requires, and also name the folders kept for screenshots.
INSTANTIATE_TEST_SUITE_P(TabsAndShop, GalleryExportTest,
    testing::Values(Options { false, false }, Options { true, true }),
    [](const testing::TestParamInfo<Options>& info) {
        return std::string(info.param.tabs ? "Tabs" : "NoTabs") + (info.param.shop ? "Shop" : "NoShop");
    });

// An export never clears a folder it did not make, and two runs never share one.
TEST(GalleryFolderTest, OnlyMarkedFoldersAreClearedAndOnlyByOneRun)
{
    WebExportFixture f;
    fs::path chosen = f.home / "photos";
    fs::create_directories(chosen / "keep");
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the claim looks at the folder.
    std::ofstream(chosen / "keep" / "precious.jpg") << "x";
    GalleryFolderClaim first;
    EXPECT_EQ(first.claim(chosen.c_str()), GalleryFolderClaim::Result::NotAGallery);
    EXPECT_TRUE(fs::exists(chosen / "keep" / "precious.jpg"));

    HTMLExportThread* run = f.run({});
    run->prepareRun();
    // Preparing succeeds although the chosen folder is not a gallery, yet no css folder appears in
    // it: the run does not write its files among the user's own.
    EXPECT_TRUE(run->prepareFolders(chosen.c_str()));
    EXPECT_TRUE(fs::exists(chosen / "keep" / "precious.jpg"));
    EXPECT_FALSE(fs::exists(chosen / "css"));
    run->release();

    fs::path gallery = f.home / "gallery";
    {
        // The block limits the lifetime of the claims. While held exists a second claim gets
        // InUse, even in the same process; once it is destroyed the same folder can be claimed
        // again below.
        GalleryFolderClaim held;
        EXPECT_EQ(held.claim(gallery.c_str()), GalleryFolderClaim::Result::Claimed);
        EXPECT_TRUE(GalleryFolderClaim::isMarked(gallery.c_str()));
        GalleryFolderClaim second;
        EXPECT_EQ(second.claim(gallery.c_str()), GalleryFolderClaim::Result::InUse);
    }
    GalleryFolderClaim later;
    EXPECT_EQ(later.claim(gallery.c_str()), GalleryFolderClaim::Result::Claimed);
}

// A page that cannot be written ends the run, and its report names the file.
TEST(GalleryFolderTest, AFailedWriteEndsTheRunAndIsReported)
{
    WebExportFixture f;
    fs::path gallery = fs::path(f.home / "out") / "trip";
    fs::create_directories(gallery / "index.html"); // a folder where the entry page goes
    // The mark makes the folder count as a gallery. Without it the run would not take this folder,
    // and would not meet the blocked index.html.
    std::ofstream(gallery / GalleryFolderClaim::markName) << "";
    HTMLExportThread* run = f.tripRunToItsEnd();
    EXPECT_TRUE(run->writeFailed);
    bool named = false;
    for (const String& line : run->report)
        named = named || line.asCString().find((gallery / "index.html").string()) != std::string::npos;
    EXPECT_TRUE(named);
    // The missing style sheet shows that the run stopped at the failure and did not go on writing
    // the rest.
    EXPECT_FALSE(fs::exists(gallery / "css" / "standard.css"));
    run->release();
}
