/*
 * Checks how gallery settings, theme files and the stored models file are handled when their
 * content cannot be used as it stands. Codes that would share or take over a folder are refused,
 * numbers are brought into range, and a missing template or a damaged models file is made known.
 * The tests mostly call one checking function on data built in memory, while one lets a whole
 * export run to its end and looks at the folder it leaves. The models file test works on static
 * state of MBHTMLModel, so every init there is followed by a cleanup.
 */
#include "WebExportTestSupport.h"

#include "core/Double.h"
#include "media/FreeImageTestSupport.h"
#include "resources/EmbeddedResources.h"
#include "webexport/GalleryFolderClaim.h"
#include "webexport/GalleryLanguageCodes.h"
#include "webexport/GalleryModelBounds.h"
#include "webexport/HTMLSourcePage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace orvel;

namespace fs = std::filesystem;

namespace {

// The list comes back with no reference held for the caller, who either retains and releases it or
// hands it to a model. Every language starts enabled; a test that needs a disabled one changes the
// entry afterwards.
List* languagesOf(std::initializer_list<const char*> codes)
{
    auto* list = new List;
    for (const char* code : codes) {
        auto* language = new Dictionary;
        language->setObject("__lang", new String(code));
        language->setObject("__enabled", new Integer(1));
        list->add(language);
    }
    return list;
}

// A file that cannot be opened reads as an empty string, so a comparison with some text also
// proves that the file is there.
std::string contentOf(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An earlier gallery in `gallery`: its mark and a converted medium.
void earlierGallery(const fs::path& gallery)
{
    // Makes the gallery folder along with media. Both have to exist first, as an output stream
    // creates a file but no folder.
    fs::create_directories(gallery / "media");
    std::ofstream(gallery / GalleryFolderClaim::markName) << "";
    std::ofstream(gallery / "media" / "keep.jpg") << "converted before";
}

// Copies the lines into plain strings, which do not depend on the run once it is released.
std::vector<std::string> reportOf(HTMLExportThread* run)
{
    std::vector<std::string> lines;
    for (const String& line : run->report)
        lines.push_back(line.asCString());
    return lines;
}

} // namespace

TEST(GalleryLanguageCodesTest, CodesThatNameAGalleryFolderOrFoldTogetherAreRefused)
{
    // An empty refusal means that the codes are accepted; any other is a piece the message has to
    // contain. Codes are compared by the folder they lead to: "EN" folds to en, "p.t" loses its
    // dot and becomes pt, and "Media" is refused as the media folder in spite of its capital.
    struct Case {
        std::initializer_list<const char*> codes;
        std::string refusal;
    } cases[] = {
        { { "en", "fr", "de" }, "" },
        { { "en", "fr", "de", "pt", "" }, "" },
        { { "en", "css" }, "The language code \"css\" names a folder of the gallery" },
        { { "Media" }, "The language code \"Media\" names a folder of the gallery" },
        { { "images" }, "\"images\"" },
        { { "previews" }, "\"previews\"" },
        { { "smallpreviews" }, "\"smallpreviews\"" },
        { { "javascript" }, "\"javascript\"" },
        { { "en", "fr", "EN" }, "The language codes \"en\" and \"EN\" name the same folder" },
        { { "pt", "p.t" }, "The language codes \"pt\" and \"p.t\" name the same folder" },
        { { "xx", "xx" }, "The language codes \"xx\" and \"xx\" name the same folder" },
    };
    for (const Case& c : cases) {
        List* languages = languagesOf(c.codes);
        // Nothing else owns the list, so the test holds it while refusalOf reads it and gives it
        // up at the end of the pass.
        languages->retain();
        std::string refusal = GalleryLanguageCodes::refusalOf(languages).asCString();
        // An empty text is found in every string, so the accepted codes need an exact comparison
        // instead of a search.
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "") << *c.codes.begin();
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        languages->release();
    }
}

// Published or not, every language's folder is made again by an export: "media" would have
// taken the converted media of the earlier export with it.
TEST(GalleryLanguageCodesTest, AnExportWithSuchCodesEndsBeforeAnyFolderIsTouched)
{
    // The inner lists name their type because the outer braces cannot deduce one from nested
    // braces.
    for (std::initializer_list<const char*> codes :
        { std::initializer_list<const char*> { "en", "media" }, std::initializer_list<const char*> { "en", "EN" } }) {
        WebExportFixture f;
        List* languages = languagesOf(codes);
        auto* second = static_cast<Dictionary*>(languages->objectAtPosNoRetain(1));
        // The second code is the one that clashes. Switching it off shows that a disabled language
        // is checked just like a published one.
        second->setObject("__enabled", new Integer(0));
        f.model->setObject("languagesList", languages);
        fs::path gallery = fs::path(f.home / "out") / "trip";
        earlierGallery(gallery);
        HTMLExportThread* run = f.tripRunToItsEnd();
        std::vector<std::string> report = reportOf(run);
        // Asserted before the first line is read. A single line also shows that the run reported
        // nothing beyond the refusal.
        ASSERT_EQ(report.size(), 1u);
        EXPECT_NE(report[0].find("language code"), std::string::npos) << report[0];
        // The old picture still has its content and neither en nor index.html has appeared, so the
        // refusal came before the step that empties and makes folders.
        EXPECT_EQ(contentOf(gallery / "media" / "keep.jpg"), "converted before");
        EXPECT_FALSE(fs::exists(gallery / "en"));
        EXPECT_FALSE(fs::exists(gallery / "index.html"));
        run->release();
    }
}

TEST(GalleryThemeTest, AThemeMissingATemplateEndsTheExportWithAMessage)
{
    for (bool shop : { false, true }) {
        WebExportFixture f;
        f.model->setObject("exportOnlineShop", new Integer(shop ? 1 : 0));
        fs::path theme = f.home / "theme";
        // Holds what both kinds of gallery need apart from the single clip page, which is
        // singleclipshop.html with the shop on and singleclip.html without it. With shopmenu.html
        // present in both passes, the clip page is the one name left to report.
        for (const char* name : { "mainIndex.html", "tabIndex.html", "groups.html", "clips.html", "shopmenu.html",
                 "css/standard.css" }) {
            // Needed for css/standard.css, whose subfolder does not exist yet; for the other names
            // the parent is the theme folder itself.
            fs::create_directories((theme / name).parent_path());
            std::ofstream(theme / name) << "<html></html>";
        }
        // An empty selection will do, as missingTemplate is asked without any node having been
        // built.
        HTMLExportThread* run = f.run({});
        run->prepareRun();
        run->templateFolder = theme.c_str();
        EXPECT_EQ(run->missingTemplate().asCString(), std::string(shop ? "singleclipshop.html" : "singleclip.html"));
        std::ofstream(theme / (shop ? "singleclipshop.html" : "singleclip.html")) << "<html></html>";
        EXPECT_EQ(run->missingTemplate(), String());
        // The built-in theme has every template.
        run->templateFolder = String();
        EXPECT_EQ(run->missingTemplate(), String());
        run->release();
    }
}

TEST(GalleryModelBoundsTest, SizesScalesAndOffsetsAreBroughtIntoRange)
{
    WebExportFixture f;
    MBHTMLModel* model = f.model;
    // The values are given as text, Double and Integer, and the limits are tried from both sides.
    // "100000" comes down to 2048, "0" goes up to 1 and "-99999" to -8192, while "480" and 12 lie
    // within range and stay as they are.
    model->setObject("previewImageWidth", new String("100000"));
    model->setObject("previewImageHeight", new String("0"));
    model->setObject("imageScaleWidth", new String("1e12"));
    model->setObject("imageScaleHeight", new String("480"));
    model->setObject("movieScaleWidth", new Double(-5));
    model->setObject("imageWatermarkOffX", new String("-99999"));
    model->setObject("movieWatermarkOffY", new Integer(12));
    model->setObject("pageWidth", new Integer(2000000000));
    model->setObject("pageBorderSize", new List);
    // With this scale mode the movie height has a limit of its own: "5000" becomes 400, although
    // the image scale width may be as large as 8192.
    auto* percent = new Dictionary;
    percent->setObject("index", new Integer(0));
    model->setObject("movieScaleMode", percent);
    model->setObject("movieScaleHeight", new String("5000"));

    // True tells that at least one value was changed, which is why the second pass at the end has
    // to return false.
    EXPECT_TRUE(GalleryModelBounds::bound(model));
    // The 8192 expected for "1e12" shows that the exponent is read. Cut off at the letter, the
    // value would be 1 and would stay 1.
    const std::pair<const char*, const char*> texts[] = { { "previewImageWidth", "2048" }, { "previewImageHeight", "1" },
        { "imageScaleWidth", "8192" }, { "imageScaleHeight", "480" }, { "imageWatermarkOffX", "-8192" },
        { "movieScaleHeight", "400" } };
    for (const auto& [key, value] : texts)
        EXPECT_EQ(model->objectAsString(key, String()), value) << key;
    EXPECT_EQ(model->objectAsDouble("movieScaleWidth", 0), 1.0);
    EXPECT_EQ(model->objectAsInt("movieWatermarkOffY", 0), 12);
    EXPECT_EQ(model->objectAsInt("pageWidth", 0), GalleryModelBounds::largestPageWidth);
    EXPECT_FALSE(model->keyExists("pageBorderSize")) << "no number at all: its reader's default";
    EXPECT_FALSE(GalleryModelBounds::bound(model)) << "a second pass changes nothing";
}

TEST(GalleryModelBoundsTest, APictureIsUsableOnlyWhenItsHeaderStatesASizeWithinBounds)
{
    TemporaryFolder folder;
    std::string small = folder / "logo.png";
    std::string wide = folder / "wide.png";
    std::string text = folder / "notes.png";
    // Asserted, because a picture that was never made would be refused below as a missing file,
    // and the wide case would pass for the wrong reason.
    ASSERT_TRUE(runTool({ "convert", "-size", "30x20", "xc:orange", small }));
    // A proper picture of just 4 pixels in height: one side beyond the limit is enough to refuse
    // it.
    ASSERT_TRUE(runTool({ "convert", "-size", "9000x4", "xc:orange", wide }));
    // The name ends in .png but the content is text, so the extension alone must not decide.
    writeText(text, "not a picture");
    // Decomposed on disk, held composed.
    ASSERT_TRUE(runTool({ "convert", "-size", "30x20", "xc:orange", folder / "Cafe\xCC\x81.png" }));
    // Comparing bytes would miss this file: the path given has C3 A9 for the accented letter, the
    // name on disk an e followed by CC 81.
    EXPECT_TRUE(GalleryModelBounds::isUsablePicture(String((folder / "Caf\xC3\xA9.png").c_str())));
    EXPECT_TRUE(GalleryModelBounds::isUsablePicture(String(small.c_str())));
    EXPECT_FALSE(GalleryModelBounds::isUsablePicture(String(wide.c_str())));
    EXPECT_FALSE(GalleryModelBounds::isUsablePicture(String(text.c_str())));
    EXPECT_FALSE(GalleryModelBounds::isUsablePicture(String((folder / "missing.png").c_str())));
}

TEST(GalleryModelsFileTest, AModelsFileIsBoundedAndADamagedOneIsToldToTheUser)
{
    WebExportFixture f;
    fs::create_directories(fs::path(f.home / "data") / "Tessaly");
    std::string path = MBHTMLModel::modelsFilePath().asCString();
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before init reads it.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n<list>\n"
                           "<dictionary><key>modelName</key><string>Huge</string>"
                           "<key>previewImageWidth</key><string>900000</string></dictionary>\n"
                           "</list>\n</OrvelStruct>\n";
    MBHTMLModel::init();
    EXPECT_TRUE(MBHTMLModel::readProblem.message.isEmpty());
    // A file that can be read supplies all the models there are; the three built-in ones are not
    // added to it.
    ASSERT_EQ(MBHTMLModel::models->length(), 1);
    auto* model = static_cast<MBHTMLModel*>(MBHTMLModel::models->objectAtPosNoRetain(0));
    EXPECT_EQ(model->objectAsString("previewImageWidth", String()), "2048");
    // The flag is static like the list of models, so it would outlast this test if it were left
    // set.
    MBHTMLModel::dirty = false;
    MBHTMLModel::cleanup();

    // The text stops in the middle of a tag, so the list and the root element are never closed.
    std::ofstream(path, std::ios::trunc) << "<?xml version=\"1.0\"?>\n<OrvelStruct version=\"1.0\">\n<list>\n<dicti";
    MBHTMLModel::init();
    EXPECT_FALSE(MBHTMLModel::readProblem.message.isEmpty());
    std::string aside = MBHTMLModel::readProblem.path.asCString();
    // The problem names another path than that of the models file, and the cut-off text is found
    // there: it was put aside, not lost.
    EXPECT_NE(aside, path);
    EXPECT_NE(contentOf(aside).find("<dicti"), std::string::npos) << "the damaged file is kept, where the message says";
    EXPECT_EQ(MBHTMLModel::models->length(), 3) << "the built-in models";
    MBHTMLModel::dirty = false;
    MBHTMLModel::cleanup();
}

TEST(GalleryShopTest, OnlyTheDirectOrderFormCarriesTheNoteAboutItsHiddenPrice)
{
    for (const char* name : { "gallery/singleclipshop.html", "gallery/shopmenu.html" }) {
        SCOPED_TRACE(name);
        String direct(std::string(embeddedResource(name)).c_str());
        // Copied before the first cell is touched, since the two variants need opposite edits of
        // the same page: one keeps the direct cell and drops the hosted one, the other does the
        // reverse.
        String hosted = direct;
        HTMLSourcePage::unwrapCell(direct, "<QF_BEGIN_PAYPAL_DIRECT>", "<QF_END_PAYPAL_DIRECT>");
        HTMLSourcePage::dropCell(direct, "<QF_BEGIN_PAYPAL_HOSTED_ID>", "<QF_END_PAYPAL_HOSTED_ID>");
        HTMLSourcePage::dropCell(hosted, "<QF_BEGIN_PAYPAL_DIRECT>", "<QF_END_PAYPAL_DIRECT>");
        HTMLSourcePage::unwrapCell(hosted, "<QF_BEGIN_PAYPAL_HOSTED_ID>", "<QF_END_PAYPAL_HOSTED_ID>");
        std::string directText = direct.asCString();
        size_t note = directText.find("<!-- To the gallery owner:");
        // The searches below start at this position, so it has to be a real one.
        ASSERT_NE(note, std::string::npos);
        EXPECT_NE(directText.find("hidden form fields", note), std::string::npos);
        EXPECT_NE(directText.find("check the amount of every order on the merchant's side", note), std::string::npos);
        // The note has to stand ahead of the amount field it is about.
        EXPECT_LT(note, directText.find("name=\"amount\""));
        EXPECT_EQ(std::string(hosted.asCString()).find("To the gallery owner"), std::string::npos);
    }
}
