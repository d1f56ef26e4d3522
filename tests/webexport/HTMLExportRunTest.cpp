/*
 * Takes an export through its steps by direct calls and checks the names, folders and pages each
 * step leaves. A subclass of the export thread records group and clip pages instead of writing
 * them, so the choice of pages can be tested apart from their content. The fixture sets up three
 * languages, one of them disabled, and can write a small theme made of the markers under test. A
 * run is first made and prepared, then fields such as its gallery folder are overwritten, and then
 * the step in question is called; the test releases the run when it is done.
 */
#include "WebExportTestSupport.h"

#include "core/Double.h"
#include "webexport/HTMLSourcePage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace orvel;

namespace fs = std::filesystem;

namespace {

// Gives an empty string when the file cannot be opened, so a page that was not written shows up as
// a failed comparison.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the parent folders first, because a stream cannot create a file in a folder that is not
// there. An existing file is replaced.
void write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// Returned floating: a list that adds it takes it over.
Dictionary* language(const char* code, bool enabled)
{
    auto* dictionary = new Dictionary;
    dictionary->setObject("__lang", new String(code));
    dictionary->setObject("__enabled", new Integer(enabled ? 1 : 0));
    return dictionary;
}

// A language's dictionary held for one call that only reads it.
struct HeldLanguage {
    HeldLanguage(const char* code, bool enabled)
        : dictionary(language(code, enabled))
    {
        // The new dictionary is floating, so this takes the reference that the destructor gives
        // back.
        dictionary->retain();
    }
    // For a temporary this runs at the end of the full expression, after the call that was given
    // the dictionary has returned.
    ~HeldLanguage() { dictionary->release(); }
    Dictionary* dictionary;
};

// Records the pages the page kinds would write.
class RecordingRun : public HTMLExportThread {
public:
    using HTMLExportThread::HTMLExportThread;
    void generateClipPage(String path, HTMLNode& node, int level) override
    {
        // The record is text made during the call, so later changes to pathNames do not reach it.
        pages.push_back("clip " + path.asCString() + " " + std::to_string(level) + " " + names(node));
    }
    void generateGroupPage(String path, HTMLNode& node, int level) override
    {
        pages.push_back("group " + path.asCString() + " " + std::to_string(level) + " " + names(node));
    }
    // Ignores the node and reads the run's pathNames, putting a slash before each: one name gives
    // "/My <Gallery>", none gives an empty text. That is why some expected records end in a blank
    // after the level.
    std::string names(HTMLNode&)
    {
        std::string text;
        for (const String& name : pathNames)
            text.append(1, '/').append(name.asCString());
        return text;
    }
    std::vector<std::string> pages;
};

class HTMLExportRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Covers a plain code, a code that differs from its folder ("f.r" is published as fr), and
        // a language that is switched off.
        auto* list = new List;
        list->add(language("en", true));
        list->add(language("f.r", true));
        list->add(language("de", false));
        f.model->setObject("languagesList", list);
    }

    // The caller owns the run that comes back and has to release it. Its templateFolder is set
    // after prepareRun and names a folder that does not exist until writeTemplates is called,
    // which is enough for tests that read no template.
    RecordingRun* recordingRun(std::initializer_list<Object*> selected)
    {
        auto* selection = new List;
        for (Object* object : selected)
            selection->add(object);
        auto* run = new RecordingRun(f.model, f.library, selection);
        run->retain();
        run->prepareRun();
        run->templateFolder = templates.c_str();
        return run;
    }

    void writeTemplates()
    {
        // singleclipshop.html and shopmenu.html are not in this theme; the shop case of the page
        // set test depends on that.
        for (const char* name : { "tabIndex.html", "groups.html", "clips.html", "singleclip.html" })
            write(templates + "/" + name, std::string("<html>") + name + "</html>");
        // The letters and slashes between the markers keep the values apart, so one comparison of
        // the whole text shows each value in its place.
        write(templates + "/css/standard.css",
            "w<QF_PAGE_MINWIDTH> b<QF_BORDER_SIZE> <QF_BEGIN_BACKGRADIENT>grad<QF_END_BACKGRADIENT> "
            "<QF_CLIP_IMAGE_WIDTH>/<QF_CLIP_IMAGE_WIDTH_MIN100>/<QF_MAX_WIDTH_BOTTOM_SINGLECLIPDESC>/"
            "<QF_CLIP_IMAGE_WIDTH_PLUS10> h<QF_HEADER_HEIGHT> l<QF_LOGO_IMAGE_WIDTH>x<QF_LOGO_IMAGE_HEIGHT> "
            "#<QF_COLOR_BORDER> #<QF_COLOR_TEXT>");
        write(templates + "/mainIndex.html", "<script><QF_REDIRECT_SCRIPT></script>");
    }

    WebExportFixture f;
    // Declared after the fixture object because it is built from its home folder, and members are
    // initialised in the order of their declaration.
    std::string templates = f.home / "templates";
};

} // namespace

TEST_F(HTMLExportRunTest, TheGalleryFolderIsNamedAfterTheSanitisedName)
{
    struct Case {
        const char* name;
        std::string destination;
        std::string expected;
    };
    std::string out = f.home / "out";
    // A name of which nothing usable remains falls back to the default: "../.." loses its dots and
    // slash and ends up like the empty name. In the last case the destination already ends in
    // my_trip, so no second folder of that name is added below it.
    const Case cases[] = {
        { "Mon été: 2009 [final].mov", out, out + "/mon_ete_2009_finalmov" },
        { "", out, out + "/quillframe_web_export" },
        { "../..", out, out + "/quillframe_web_export" },
        { "My Trip", out + "/my_trip", out + "/my_trip" },
    };
    for (const Case& c : cases) {
        RecordingRun* run = recordingRun({});
        run->galleryName = c.name;
        run->destinationFolder = c.destination.c_str();
        // recordingRun has prepared the run once already. This second call works out galleryFolder
        // again from the name and destination just set.
        run->prepareRun();
        EXPECT_EQ(run->galleryFolder.asCString(), c.expected) << c.name;
        run->release();
    }
}

TEST_F(HTMLExportRunTest, ReExportWithoutMediaKeepsTheMediaFolders)
{
    RecordingRun* run = recordingRun({});
    std::string gallery = f.home / "gallery";
    // False stands for success; the last check of this test shows the true that a failure gives.
    ASSERT_FALSE(run->prepareFolders(gallery.c_str()));
    for (const char* name : { "previews", "smallpreviews", "media", "css", "images", "javascript", "en", "fr" })
        EXPECT_TRUE(fs::is_directory(gallery + "/" + name)) << name;
    EXPECT_FALSE(fs::exists(gallery + "/de"));

    // One old file each in a media folder, a folder that is rebuilt, an enabled language, a
    // disabled language and the gallery itself. Those still there after the next call tell which
    // folders were emptied.
    for (const char* name : { "media/clip.jpg", "css/old.css", "en/index.html", "de/index.html", "index.html" })
        write(gallery + "/" + name, "old");
    // A run without media converts nothing, so emptying the media folder would lose files that it
    // does not make again.
    run->exportMedia = false;
    ASSERT_FALSE(run->prepareFolders(gallery.c_str()));
    EXPECT_TRUE(fs::exists(gallery + "/media/clip.jpg"));
    EXPECT_TRUE(fs::exists(gallery + "/index.html"));
    EXPECT_FALSE(fs::exists(gallery + "/css/old.css"));
    EXPECT_FALSE(fs::exists(gallery + "/en/index.html"));
    EXPECT_TRUE(fs::is_directory(gallery + "/en"));
    EXPECT_FALSE(fs::exists(gallery + "/de")); // disabled: erased and not made again

    // With media exported again the same call empties the media folder too.
    run->exportMedia = true;
    ASSERT_FALSE(run->prepareFolders(gallery.c_str()));
    EXPECT_FALSE(fs::exists(gallery + "/media/clip.jpg"));

    // A plain file stands where a parent folder would be needed, so the gallery folder cannot be
    // made.
    write(f.home / "file", "x");
    EXPECT_TRUE(run->prepareFolders((f.home / "file/gallery").c_str()));
    run->release();
}

TEST_F(HTMLExportRunTest, PageSetOfEachLanguage)
{
    writeTemplates();
    MediaBrowserFile* clip = f.item(1, 2, "/p/a.jpg");
    MediaBrowserGroup* group = f.group("Trip", { clip });
    {
        RecordingRun* run = recordingRun({ group });
        run->galleryFolder = (f.home / "g").c_str();
        run->galleryName = "My <Gallery>";
        ASSERT_FALSE(run->buildHTMLNodes());
        run->generateHTMLPages(run->galleryFolder, "en", HeldLanguage("en", true).dictionary);
        // Changed between two calls on the same run, so the setting takes effect with the next
        // language. Without tabs the index page is recorded under the gallery's name, with tabs it
        // has no path names.
        f.model->setObject("useTabsForFirstLevel", new Integer(1));
        run->generateHTMLPages(run->galleryFolder, "fr", HeldLanguage("fr", true).dictionary);
        std::string g = f.home / "g";
        EXPECT_EQ(run->pages,
            (std::vector<std::string> { "group " + g + "/en/index.html 1 /My <Gallery>", "group " + g + "/fr/index.html 1 " }));
        EXPECT_EQ(run->currentLanguageFolder, "fr");
        run->release();
    }
    {
        // Media at the top: a clip page, never tabs.
        RecordingRun* run = recordingRun({ clip });
        // The tab setting is still 1 from the block above, since both blocks share the model, and
        // yet a clip at the top switches tabs off for this run.
        run->galleryFolder = (f.home / "g").c_str();
        ASSERT_FALSE(run->buildHTMLNodes());
        run->generateHTMLPages(run->galleryFolder, "en", HeldLanguage("en", true).dictionary);
        EXPECT_EQ(run->pages, (std::vector<std::string> { "clip " + (f.home / "g") + "/en/index.html 1 " }));
        EXPECT_FALSE(run->useTabs);
        // The shop pages are missing from the theme: nothing for the language.
        run->pages.clear();
        run->onlineShop = true;
        run->generateHTMLPages(run->galleryFolder, "en", HeldLanguage("en", true).dictionary);
        EXPECT_TRUE(run->pages.empty());
        run->release();
    }
}

TEST_F(HTMLExportRunTest, StyleSheetAndEntryPage)
{
    writeTemplates();
    struct Case {
        int previewWidth;
        bool solid;
        int logoWidth, logoHeight;
        std::string expected;
    };
    // The four numbers with slashes follow from the preview width. Above 100 the second is the
    // width less 100, so 101 gives 1 and 257 gives 157, while 100 stays 100; the third is at least
    // 256; the fourth is the width plus 10. The header takes the logo's height of 30 only if the
    // logo has a width, otherwise it is 100. Without the solid look the border is 0 and the
    // gradient part is gone.
    const Case cases[] = {
        { 100, true, 0, 0, "w980 b10 grad 100/100/256/110 h100 l0x0 #ff7f00 #cccccc" },
        { 101, true, 40, 30, "w980 b10 grad 101/1/256/111 h30 l40x30 #ff7f00 #cccccc" },
        { 257, false, 0, 30, "w980 b0  257/157/257/267 h100 l0x30 #ff7f00 #cccccc" },
    };
    // Colour parts run from 0 to 1 and are cut down to whole bytes: 1.0 gives ff, and 0.5 gives
    // 127.5 and so 7f.
    f.model->setObject("pageBorderColor_r", new Double(1.0));
    f.model->setObject("pageBorderColor_g", new Double(0.5));
    for (const Case& c : cases) {
        f.model->setObject("previewImageWidth", new Integer(c.previewWidth));
        RecordingRun* run = recordingRun({});
        run->solidLook = c.solid;
        run->galleryFolder = (f.home / "g").c_str();
        // generateCSS is called here without prepareFolders, so the test makes the folder it
        // writes to.
        fs::create_directories(f.home / "g/css");
        run->prepareColors();
        run->logoWidth = c.logoWidth;
        run->logoHeight = c.logoHeight;
        run->styleSheetPage = std::make_unique<HTMLSourcePage>(String((templates + "/css/standard.css").c_str()));
        run->generateCSS();
        EXPECT_EQ(contentOf(f.home / "g/css/standard.css"), c.expected) << c.previewWidth;
        run->release();
    }

    RecordingRun* run = recordingRun({});
    run->galleryFolder = (f.home / "g").c_str();
    run->generateMainIndex();
    // The published languages in the model's order, "f.r" by its folder; "de" is not published.
    std::string page = contentOf(f.home / "g/index.html");
    // A search backwards from position 0 can match at the very start alone, so this checks how the
    // page begins.
    EXPECT_EQ(page.rfind("<script>\tvar codes = [\"en\", \"fr\"], links = [\"en\", \"fr\"];\n", 0), 0u) << page;
    // The closing tag is 9 characters long; finding it last shows that the template's text after
    // the marker is kept.
    EXPECT_EQ(page.substr(page.size() - 9), "</script>");
    EXPECT_NE(page.find("this.location.href = links[chosen] + \"/index.html\";"), std::string::npos);
    EXPECT_EQ(page.find("\"de\""), std::string::npos);
    run->release();
}

// Language codes reach the entry page's script as escaped string text; with no published
// language there is no redirect at all, and the page stays whole.
TEST_F(HTMLExportRunTest, EntryPageScriptEscapesCodesAndNeedsALanguage)
{
    auto* list = new List;
    list->add(language("x\"</script><b>", true));
    f.model->setObject("languagesList", list);
    RecordingRun* run = recordingRun({});
    std::string script = run->redirectScript().asCString();
    EXPECT_EQ(script.find('<'), std::string::npos) << script;
    EXPECT_EQ(script.find("x\""), std::string::npos) << script;
    // The quote and the angle brackets appear as escapes and the slash of the closing tag is
    // dropped, so the code cannot end the string or the script element.
    EXPECT_NE(script.find("x\\u0022\\u003Cscript\\u003E\\u003Cb\\u003E"), std::string::npos) << script;
    run->release();

    auto* none = new List;
    none->add(language("en", false));
    f.model->setObject("languagesList", none);
    run = recordingRun({});
    EXPECT_TRUE(run->redirectScript().isEmpty());
    run->galleryFolder = (f.home / "g").c_str();
    fs::create_directories(f.home / "g");
    // Goes back to the built-in theme, as this test writes no templates of its own.
    run->templateFolder = String();
    run->generateMainIndex();
    std::string page = contentOf(f.home / "g/index.html");
    // Proves that a whole page was written; the missing redirect below would otherwise also be
    // true of an empty text.
    EXPECT_NE(page.find("</html>"), std::string::npos);
    EXPECT_EQ(page.find("location.href"), std::string::npos);
    // An export without a published language leaves a line in the report.
    ASSERT_FALSE(run->report.empty());
    run->release();
}
