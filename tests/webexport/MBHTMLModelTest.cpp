/*
 * Tests how the shared list of gallery models is made, completed, saved and read back, with each
 * test working in a temporary data folder. The fixture points the environment and application
 * names at that folder and then starts the preferences. A test chooses the default language and
 * calls init, which fills the static list either from HTMLModels.xml or with three built-in
 * models. The static dirty flag links the steps: cleanup writes the list when the flag is set and
 * then drops it, so a cleanup followed by another init is a full round trip through the file.
 */
#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "core/Dictionary.h"
#include "core/FileFaults.h"
#include "core/Integer.h"
#include "core/List.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/Language.h"
#include "webexport/MBHTMLModel.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace fs = std::filesystem;

namespace {

class MBHTMLModelTest : public testing::Test {
protected:
    void SetUp() override { useDataFolder(home / "data"); }

    // Runs before the temporary folder member is destroyed, so a list still marked dirty is
    // written there. Many tests have already called cleanup themselves, so it has to accept a list
    // that is gone.
    void TearDown() override
    {
        MBHTMLModel::cleanup();
        Preferences::cleanup();
    }

    // Environment and names are set before Preferences::init, so that whatever it derives from
    // them lies in the test's folder. Calling this a second time needs a Preferences::cleanup
    // first, as the small file system test does.
    void useDataFolder(const std::string& folder)
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        file = folder + "/Tessaly/HTMLModels.xml";
    }

    // Returns a borrowed pointer: the list keeps the reference, so the result must not be released
    // or used after cleanup. The cast is unchecked and relies on init keeping dictionaries only.
    static Dictionary* modelAt(int index)
    {
        return static_cast<Dictionary*>(MBHTMLModel::models->objectAtPosNoRetain(index));
    }

    // The "__enabled" flags of a model's languages, as "en=0 fr=1 de=0".
    static std::string enabledLanguages(Dictionary* model)
    {
        // object() hands over a reference, hence the release below, while the elements read in the
        // loop are borrowed. A model without the key gives a null list and an empty text.
        auto* languages = static_cast<List*>(model->object("languagesList"));
        std::string text;
        for (int index = 0; languages && index < languages->length(); ++index) {
            auto* language = static_cast<Dictionary*>(languages->objectAtPosNoRetain(index));
            text += (index ? " " : "") + language->objectAsString("__lang", "?").asCString() + "="
                + std::to_string(language->objectAsInt("__enabled", 0));
        }
        if (languages)
            languages->release();
        return text;
    }

    // Directory iteration has no defined order, so the names are sorted to be comparable with a
    // fixed list.
    static std::vector<std::string> folderNames(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder home;
    std::string file;
};

TEST_F(MBHTMLModelTest, FirstStartGivesTheBuiltInModelsAndWritesNothingWithoutAChange)
{
    // The language must be set before init, which chooses the enabled language while it builds the
    // models.
    setDefaultLanguage(orvel_German);
    MBHTMLModel::init();
    ASSERT_EQ(MBHTMLModel::models->length(), 3);
    const char* names[] = { "Black (Outlined)", "White (Outlined)", "Grey (Solid)" };
    for (int index = 0; index < 3; ++index) {
        Dictionary* model = modelAt(index);
        EXPECT_NE(dynamic_cast<MBHTMLModel*>(model), nullptr);
        EXPECT_EQ(model->asString().asCString(), names[index]);
        // The full key count of a built-in model; the round-trip test removes one key and expects
        // 65.
        EXPECT_EQ(model->length(), 66);
        EXPECT_EQ(model->objectAsString("previewImageWidth", "").asCString(), "160");
        EXPECT_EQ(model->objectAsString("imageScaleMode", "").asCString(), "{index->2, string->Largeur/Hauteur max. }");
        // The built-in languages publish in the UI language, not always in French.
        EXPECT_EQ(enabledLanguages(model), "en=0 fr=0 de=1");
    }
    // An exact comparison of doubles: the colour must come through without any rounding.
    EXPECT_EQ(modelAt(2)->objectAsDouble("pageBackgroundColor_g", 0), 0.403921574354172);
    // Adapting the languages to the UI does not count as a change. With the flag clear, cleanup
    // writes no file, which is what the last check relies on.
    EXPECT_FALSE(MBHTMLModel::dirty);
    MBHTMLModel::cleanup();
    EXPECT_EQ(MBHTMLModel::models, nullptr);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(MBHTMLModelTest, TheBuiltInModelsPublishInTheProgramsLanguage)
{
    struct Case {
        orvel_Language language;
        const char* enabled;
    } cases[] = {
        { orvel_English, "en=1 fr=0 de=0" },
        { orvel_French, "en=0 fr=1 de=0" },
        { orvel_German, "en=0 fr=0 de=1" },
        // No pages for it: the built-in French stays.
        { orvel_Spanish, "en=0 fr=1 de=0" },
    };
    // The flag stays clear in these passes, so no file appears and each init starts from the
    // built-in models again.
    for (const Case& test : cases) {
        setDefaultLanguage(test.language);
        MBHTMLModel::init();
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(enabledLanguages(modelAt(index)), test.enabled) << test.language;
        MBHTMLModel::cleanup();
    }
    // A stored model keeps the languages it was saved with.
    setDefaultLanguage(orvel_English);
    MBHTMLModel::init();
    // Forces a save of the English state. The German init below then reads the file instead of
    // building the models, so en=1 survives.
    MBHTMLModel::dirty = true;
    MBHTMLModel::cleanup();
    setDefaultLanguage(orvel_German);
    MBHTMLModel::init();
    EXPECT_EQ(enabledLanguages(modelAt(0)), "en=1 fr=0 de=0");
    MBHTMLModel::cleanup();
}

TEST_F(MBHTMLModelTest, ANewModelHasTheConstructorsKeysAndTheUILanguageEnabled)
{
    struct Case {
        orvel_Language language;
        const char* enabled;
    } cases[] = {
        { orvel_English, "en=1 fr=0 de=0" },
        { orvel_German, "en=0 fr=0 de=1" },
        { orvel_Spanish, "en=0 fr=0 de=0" },
    };
    for (const Case& test : cases) {
        setDefaultLanguage(test.language);
        auto* model = new MBHTMLModel;
        model->retain();
        std::vector<String> keys;
        model->keyList(keys);
        std::string joined;
        for (const String& key : keys)
            joined += key.asCString() + " ";
        EXPECT_EQ(joined, "imageDestImageFormat imageQuality languagesList modelName previewImageHeight previewImageWidth ");
        EXPECT_EQ(enabledLanguages(model), test.enabled);
        // Without a stored name, asString falls back to a fixed title.
        model->remove("modelName");
        EXPECT_EQ(model->asString().asCString(), "Untitled");
        model->release();
    }
}

TEST_F(MBHTMLModelTest, TheDefaultLanguagesCarryEveryTermInTheirLanguage)
{
    auto* model = new MBHTMLModel;
    model->retain();
    auto* languages = static_cast<List*>(model->object("languagesList"));
    ASSERT_EQ(languages->length(), 3);
    // The positions follow the order en, fr, de, so 2 is German and 1 is French.
    auto* german = static_cast<Dictionary*>(languages->objectAtPosNoRetain(2));
    EXPECT_EQ(german->length(), 15);
    EXPECT_EQ(german->objectAsString("back to group", "").asCString(), "zurück zur Gruppe");
    auto* french = static_cast<Dictionary*>(languages->objectAtPosNoRetain(1));
    EXPECT_EQ(french->objectAsString("elements", "").asCString(), "éléments");
    languages->release();
    model->release();
}

TEST_F(MBHTMLModelTest, AChangedListIsWrittenSafelyAndReadBackAsItWas)
{
    EXPECT_TRUE(MBHTMLModel::writeModels()) << "nothing to write before the list is read";
    EXPECT_FALSE(fs::exists(file));

    MBHTMLModel::init();
    modelAt(0)->setObject("modelName", new String("Mine / 2"));
    modelAt(0)->remove("pageWidth");
    auto* fields = new List;
    // 0x01000003 is 16777216 + 3, read back below as the decimal 16777219.
    fields->add(new Integer(0x01000003));
    modelAt(1)->setObject("mediaMetadataList", fields);
    MBHTMLModel::models->remove(2);
    MBHTMLModel::dirty = true;
    MBHTMLModel::cleanup();
    EXPECT_EQ(folderNames(home / "data/Tessaly"), (std::vector<std::string> { "HTMLModels.xml" }))
        << "no temporary file is left behind";
    std::string written = contentsOf(file);
    EXPECT_EQ(written.rfind("<?xml", 0), 0u);
    // The slash is escaped in the file and must be a slash again after reading.
    EXPECT_NE(written.find("<string>Mine %2f 2</string>"), std::string::npos);

    MBHTMLModel::init();
    ASSERT_EQ(MBHTMLModel::models->length(), 2);
    EXPECT_EQ(modelAt(0)->asString().asCString(), "Mine / 2");
    // A key the file lacks keeps no value of its own; the constructor's keys come back.
    EXPECT_FALSE(modelAt(0)->keyExists("pageWidth"));
    // 66 keys less pageWidth, which is not among the keys the constructor sets and so is not
    // refilled.
    EXPECT_EQ(modelAt(0)->length(), 65);
    EXPECT_EQ(modelAt(1)->objectAsString("mediaMetadataList", "").asCString(), "[16777219]");
    // As the first start gave it, in the UI language of the test.
    EXPECT_EQ(enabledLanguages(modelAt(1)), "en=1 fr=0 de=0");
    // Rewriting an unchanged list gives the same bytes.
    MBHTMLModel::dirty = true;
    MBHTMLModel::cleanup();
    EXPECT_EQ(contentsOf(file), written);
}

TEST_F(MBHTMLModelTest, StoredModelsGetTheConstructorsKeysTheyLackAndAnEmptyListStaysEmpty)
{
    // No save has made the folder yet, so the test makes it before writing the file by hand.
    fs::create_directories(home / "data/Tessaly");
    writeText(file,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n<list>\n"
        "<dictionary><key>modelName</key><string>Old</string><key>pageWidth</key><string>720</string></dictionary>\n"
        "<integer>5</integer>\n"
        "</list>\n</OrvelStruct>\n");
    setDefaultLanguage(orvel_English);
    MBHTMLModel::init();
    ASSERT_EQ(MBHTMLModel::models->length(), 1) << "an element that is no dictionary is no model";
    EXPECT_EQ(modelAt(0)->asString().asCString(), "Old");
    // The width is stored as a string and still reads as a number.
    EXPECT_EQ(modelAt(0)->objectAsInt("pageWidth", 0), 720);
    EXPECT_EQ(modelAt(0)->objectAsString("previewImageHeight", "").asCString(), "120");
    EXPECT_EQ(enabledLanguages(modelAt(0)), "en=1 fr=0 de=0");
    MBHTMLModel::cleanup();

    writeText(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n<list>\n</list>\n</OrvelStruct>\n");
    MBHTMLModel::init();
    // A readable but empty list is a valid choice of the user's, so the three built-in models must
    // not replace it.
    EXPECT_EQ(MBHTMLModel::models->length(), 0);
}

TEST_F(MBHTMLModelTest, ADamagedFileIsReportedAndKeptAsideWhileTheBuiltInModelsStart)
{
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "empty", "" },
        { "cut short", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n<list>\n<dictionary><key>mo" },
        { "no list", "<?xml version=\"1.0\"?>\n<OrvelStruct version=\"1.0\">\n<string>x</string>\n</OrvelStruct>\n" },
        { "not the form", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17) },
    };
    fs::create_directories(home / "data/Tessaly");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        writeText(file, test.bytes);
        // Capturing starts before init, since the report is printed while the file is read.
        testing::internal::CaptureStderr();
        MBHTMLModel::init();
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("cannot read \"" + file + "\"; kept it as \"" + file + ".unreadable\""), std::string::npos)
            << report;
        EXPECT_EQ(MBHTMLModel::models->length(), 3);
        EXPECT_EQ(contentsOf(file + ".unreadable"), test.bytes);
        // Saving afterwards writes a new file and leaves the damaged one alone.
        MBHTMLModel::dirty = true;
        MBHTMLModel::cleanup();
        EXPECT_EQ(contentsOf(file + ".unreadable"), test.bytes);
        EXPECT_NE(contentsOf(file).find("Grey (Solid)"), std::string::npos);
        // Removed so that the next case has to produce its own kept copy.
        fs::remove(file + ".unreadable");
    }
}

TEST_F(MBHTMLModelTest, AWriteFailingAtAnyStepKeepsTheFileAndTheListToBeSaved)
{
    MBHTMLModel::init();
    MBHTMLModel::dirty = true;
    // A first good save provides the content that each failed save must leave untouched.
    ASSERT_TRUE(MBHTMLModel::writeModels());
    std::string before = contentsOf(file);
    for (FileStep step : { FileStep::create, FileStep::write, FileStep::sync, FileStep::rename }) {
        // Set anew in each pass, because the expectations below do not stop the loop and a flag
        // lost at one step would otherwise spoil the check of the next.
        MBHTMLModel::dirty = true;
        FileFaults::failNext(step, 1, ENOSPC, "HTMLModels.xml");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(MBHTMLModel::writeModels()) << int(step);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Gallery models: not saved"), std::string::npos);
        EXPECT_TRUE(MBHTMLModel::dirty) << int(step);
        EXPECT_EQ(contentsOf(file), before) << int(step);
    }
}

TEST_F(MBHTMLModelTest, AFailedWriteIsReportedAndLeavesTheListToBeSavedAgain)
{
    // Ends the preferences started by SetUp, so that useDataFolder can start them again for the
    // mounted folder.
    Preferences::cleanup();
    // Eight kilobytes are too few for the built-in models, so the write fails for real here,
    // without an injected fault. Mounting may need rights the process lacks, in which case the
    // test is skipped.
    if (!home.mountSmallFileSystem("small", "8k"))
        GTEST_SKIP() << "this process may not mount a small file system";
    useDataFolder(home / "small");
    MBHTMLModel::init();
    MBHTMLModel::dirty = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MBHTMLModel::writeModels());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Gallery models: not saved"), std::string::npos);
    EXPECT_TRUE(MBHTMLModel::dirty);
    // There was no earlier file, so a failed save must not leave a partial one under the final
    // name.
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
