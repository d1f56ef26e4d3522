/*
 * Checks in a real browser which language a visitor of an exported gallery gets. The fixture makes
 * a catalogue of two pictures; a test picks a model, exports it with exportWith and then asks
 * languageReached where the entry page leads for given browser languages. Both work through
 * galleryFolder, so an export has to come before any visit or search of the pages. The program's
 * language is shared by the whole process, so TearDown puts it back to English.
 */
#include "support/TestPrerequisite.h"
#include "GalleryChecks.h"
#include "WebExportTestSupport.h"

#include "core/Preferences.h"
#include "media/FreeImageTestSupport.h"
#include "platform/linux/Language.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::gallery;

namespace {

// A catalogue of two pictures in one group, exported with a model whose languages the test
// chooses, then opened in headless Chromium.
class GalleryLanguageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The program's language is a preference.
        Preferences::init();
        images.start();
        fs::create_directories(media);
        for (const char* name : { "a.jpg", "b.jpg" })
            ASSERT_TRUE(runTool({ "convert", "-size", "64x48", "gradient:red-blue", (media / name).string() }));
        MediaBrowserFile* first = f.item(1, 2, (media / "a.jpg").string());
        MediaBrowserFile* second = f.item(2, 2, (media / "b.jpg").string());
        for (MediaBrowserFile* file : { first, second }) {
            file->width = 64;
            file->height = 48;
        }
        f.group("Day", { first, second });
        selection = new List;
        selection->retain();
        selection->add(f.library);
    }
    void TearDown() override
    {
        // The language is reset while the preferences still exist, since it is stored there, and
        // only then are they cleaned up.
        selection->release();
        setDefaultLanguage(orvel_English);
        Preferences::cleanup();
    }

    // Exports into an emptied destination, so a file found afterwards comes from this export and
    // not from the one before. The model stays the caller's, which has to hold a reference across
    // the call.
    void exportWith(MBHTMLModel* model)
    {
        fs::remove_all(destination);
        fs::create_directories(destination);
        auto* run = new HTMLExportThread(model, f.library, selection);
        run->retain();
        run->galleryName = "Trip";
        run->destinationFolder = destination.c_str();
        run->previewWait = 2;
        run->threadEntry();
        galleryFolder = run->galleryFolder.asCString();
        run->release();
    }

    // The language of the page that Chromium ends on after opening the entry page with the
    // browser's languages.
    std::string languageReached(const std::string& browserLanguages)
    {
        std::string profile = f.home / "profile";
        fs::remove_all(profile);
        std::vector<std::string> command = chromiumCommand(profile, browserLanguages);
        command.push_back("--virtual-time-budget=5000");
        command.push_back("--dump-dom");
        command.push_back("file://" + galleryFolder + "/index.html");
        std::string output = f.home / "dom.html";
        std::string log = f.home / "chromium.txt";
        // A failure comes back as text in place of a language code, so the caller's comparison
        // fails and prints Chromium's log.
        if (runCapturing(command, output, log) != 0)
            return "chromium failed: " + contentOf(log);
        std::string dom = contentOf(output);
        size_t at = dom.find("<html lang=\"");
        // The searched text is 12 characters long, so at + 12 is the first character of the code:
        // for <html lang="de"> the next quote is two further on and "de" is returned. A page
        // without the attribute gives its first 200 characters, to show what was reached.
        return at == std::string::npos ? dom.substr(0, 200) : dom.substr(at + 12, dom.find('"', at + 12) - at - 12);
    }

    // The pages come in no particular order, so the joined text is good for searching but not for
    // comparing.
    std::string allPages()
    {
        std::string text;
        for (const std::string& page : pagesBelow(galleryFolder))
            text += contentOf(page);
        return text;
    }

    // Enables the languages named in codes and disables the model's others. Codes the model does
    // not have are ignored, and the order of the codes has no effect: the model's own order stays.
    static void publish(MBHTMLModel* model, std::initializer_list<const char*> codes)
    {
        List* languages = model->languages();
        for (int i = 0; i < languages->length(); ++i) {
            auto* language = static_cast<Dictionary*>(languages->objectAtPosNoRetain(i));
            std::string code = language->objectAsString("__lang", String()).asCString();
            // Comparing with a std::string compares the characters; two const char pointers would
            // compare addresses.
            bool on = std::find_if(codes.begin(), codes.end(), [&](const char* c) { return code == c; }) != codes.end();
            language->setObject("__enabled", new Integer(on ? 1 : 0));
        }
        // The list is the caller's to release, while the dictionaries in it are only borrowed and
        // are not released one by one.
        languages->release();
    }

    FreeImageServerFixture images;
    WebExportFixture f;
    fs::path media = f.home / "media";
    fs::path destination = f.home / "out";
    std::string galleryFolder;
    List* selection { nullptr };
};

} // namespace

// The program in English, then in German: the first built-in model, as a first start gives
// it, and a new model publish in the program's language, and every browser reaches it.
TEST_F(GalleryLanguageTest, TheProgramsLanguageIsTheGallerysWhateverTheBrowsers)
{
    REQUIRE_PREREQUISITE(hasProgram("chromium"), "chromium");
    struct Case {
        orvel_Language program;
        const char* code;
        const char* previous;
    } cases[] = { { orvel_English, "en", "previous" }, { orvel_German, "de", "zurück" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The language has to be set before init and before the new model is made, because both
        // take their published language from it.
        setDefaultLanguage(c.program);
        MBHTMLModel::init();
        auto* builtIn = static_cast<MBHTMLModel*>(MBHTMLModel::models->objectAtPosNoRetain(0));
        auto* fresh = new MBHTMLModel;
        fresh->retain();
        // With two program languages, two models and three browsers, the test visits the gallery
        // 12 times.
        for (MBHTMLModel* model : { builtIn, fresh }) {
            exportWith(model);
            EXPECT_TRUE(fs::is_directory(galleryFolder + "/" + c.code));
            EXPECT_FALSE(fs::exists(galleryFolder + "/fr"));
            std::string pages = allPages();
            // A French label would show that a language other than the program's was published,
            // even without a folder of its own.
            EXPECT_EQ(pages.find("précédent"), std::string::npos);
            EXPECT_NE(pages.find(c.previous), std::string::npos);
            for (const char* browser : { "fr-FR", "en-US", "de-DE" })
                EXPECT_EQ(languageReached(browser), c.code) << browser;
        }
        fresh->release();
        MBHTMLModel::dirty = false;
        // Undoes this pass's init, so that the next one builds its models afresh in German.
        MBHTMLModel::cleanup();
    }
}

// With several published languages the visitor's own order of preference chooses.
TEST_F(GalleryLanguageTest, TheVisitorsPreferredLanguageChoosesAmongThePublishedOnes)
{
    REQUIRE_PREREQUISITE(hasProgram("chromium"), "chromium");
    auto* model = new MBHTMLModel;
    model->retain();
    publish(model, { "en", "fr", "de" });
    exportWith(model);
    // The browser's list is tried in order, and a region falls back to its language: "pt-BR,fr"
    // finds no Portuguese and goes on to "fr", and "de-CH" reaches "de".
    const std::pair<const char*, const char*> visits[] = {
        { "de-DE,en", "de" }, // the model's order would have given "en"
        { "en-GB,de", "en" },
        { "fr-CA", "fr" },
        { "de-CH", "de" },
        { "pt-BR,fr", "fr" },
        { "pt-BR", "en" }, // none published: the first published language
    };
    for (const auto& [browser, reached] : visits)
        EXPECT_EQ(languageReached(browser), reached) << browser;
    model->release();
}

// Without a logo in the model, no page or style sheet names the logo's picture.
TEST_F(GalleryLanguageTest, EveryFileAPageNamesExists)
{
    auto* model = new MBHTMLModel;
    model->retain();
    exportWith(model);
    EXPECT_FALSE(fs::exists(galleryFolder + "/images/logo.png"));
    for (const std::string& broken : brokenReferences(galleryFolder))
        ADD_FAILURE() << "broken reference " << broken;
    EXPECT_EQ(contentOf(galleryFolder + "/css/standard.css").find("logo.png"), std::string::npos);

    ASSERT_TRUE(runTool({ "convert", "-size", "30x20", "xc:orange", (media / "logo.png").string() }));
    model->setObject("logoFilePath", new String((media / "logo.png").c_str()));
    // The same model is exported again, now with a logo, and the expectations turn round: picture
    // and style rule both have to be there. This shows that their absence before came from the
    // missing logo.
    exportWith(model);
    EXPECT_TRUE(fs::exists(galleryFolder + "/images/logo.png"));
    EXPECT_NE(contentOf(galleryFolder + "/css/standard.css").find("logo.png"), std::string::npos);
    for (const std::string& broken : brokenReferences(galleryFolder))
        ADD_FAILURE() << "broken reference " << broken;
    model->release();
}
