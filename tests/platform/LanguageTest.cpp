/*
 * Checks how the interface language is picked at start: a code stored in the preferences wins,
 * otherwise the environment's language is taken and stored. The choice shows in two places, the
 * LANGUAGE preference and the global currentTextTable, which initLanguage sets. The fixture gives
 * each test its own home folder and a cleared locale, and restart imitates a new run, after which
 * the test calls initLanguage itself.
 */
#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/Language.h"
#include "resources/TextTables.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

class LanguageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folders are redirected before Preferences::init, so what it finds through these
        // variables is not the user's own.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        // Clears the machine's locale and whatever an earlier test in this process left set.
        for (const char* variable : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
            unsetenv(variable);
        setApplicationNames("Quillframe", "Tessaly");
        currentTextTable = englishTranslateTable;
        Preferences::init();
    }
    void TearDown() override
    {
        // Runs before the home member is destroyed, while the temporary folder still exists.
        Preferences::cleanup();
        currentTextTable = englishTranslateTable;
    }

    // A new run: the preferences written and read again, the table as at process start.
    void restart()
    {
        Preferences::cleanup();
        currentTextTable = englishTranslateTable;
        Preferences::init();
    }

    TemporaryFolder home;
};

TEST_F(LanguageTest, TheEnvironmentGivesTheLanguageSubtag)
{
    struct Case {
        const char* variable;
        const char* value;
        const char* language;
    } cases[] = {
        { "LANG", "fr_FR.UTF-8", "fr" },
        { "LC_MESSAGES", "de_CH.UTF-8@euro", "de" },
        { "LANGUAGE", "de:fr", "de" },
        { "LC_ALL", "C", "en" },
        { "LANG", "POSIX", "en" },
        { "LANG", "C.UTF-8", "en" },
        { "LANG", "pt_BR", "pt" },
    };
    for (const Case& test : cases) {
        setenv(test.variable, test.value, 1);
        EXPECT_EQ(environmentLanguage().asCString(), test.language) << test.variable << "=" << test.value;
        // Left set, this variable could decide the next case.
        unsetenv(test.variable);
    }
    EXPECT_EQ(environmentLanguage().asCString(), "en");
    // LANGUAGE comes before LANG.
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LANGUAGE", "fr", 1);
    EXPECT_EQ(environmentLanguage().asCString(), "fr");
}

TEST_F(LanguageTest, TheFirstStartStoresTheEnvironmentsLanguageAndLaterStartsKeepIt)
{
    setenv("LANG", "fr_FR.UTF-8", 1);
    initLanguage();
    EXPECT_EQ(currentTextTable, frenchTranslateTable);
    EXPECT_EQ(tableText(0).asCString(), "Métadonnées");
    EXPECT_EQ(Preferences::stringValue("LANGUAGE", "").asCString(), "fr");

    // The environment now says German, but the "fr" stored by the first start must win.
    setenv("LANG", "de_DE.UTF-8", 1);
    restart();
    initLanguage();
    EXPECT_EQ(currentTextTable, frenchTranslateTable);
}

TEST_F(LanguageTest, WithoutALanguageAnywhereEnglishIsChosenAndStored)
{
    initLanguage();
    EXPECT_EQ(currentTextTable, englishTranslateTable);
    EXPECT_EQ(Preferences::stringValue("LANGUAGE", "").asCString(), "en");
}

TEST_F(LanguageTest, StoredCodesWithoutATableKeepEnglish)
{
    struct Case {
        const char* stored;
        orvel_Language language;
    } cases[] = {
        { "sp", orvel_Spanish },
        { "pt", orvel_English },
        { "fr_FR", orvel_English },
        { "de", orvel_German },
    };
    for (const Case& test : cases) {
        // Resets the table so that a case can't pass on what the one before it left.
        currentTextTable = englishTranslateTable;
        Preferences::setStringValue("LANGUAGE", test.stored);
        initLanguage();
        EXPECT_EQ(currentTextTable, test.language == orvel_German ? germanTranslateTable : englishTranslateTable)
            << test.stored;
        EXPECT_EQ(defaultLanguage(), test.language) << test.stored;
    }
}

TEST_F(LanguageTest, AChoiceDuringARunAppliesAtTheNextStart)
{
    initLanguage();
    setDefaultLanguage(orvel_French);
    EXPECT_EQ(defaultLanguage(), orvel_French);
    EXPECT_EQ(currentTextTable, englishTranslateTable);
    // Values outside the enumeration are ignored, so "fr" stays stored.
    for (int outside : { 4, -1 })
        setDefaultLanguage(orvel_Language(outside));
    EXPECT_EQ(Preferences::stringValue("LANGUAGE", "").asCString(), "fr");

    restart();
    initLanguage();
    EXPECT_EQ(currentTextTable, frenchTranslateTable);
}

} // namespace
