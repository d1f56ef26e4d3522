/*
 * Writes small desktop entries into a temporary folder and checks which name is shown for each.
 * desktopEntryName is told the language outright, while applicationShownName follows the global
 * currentTextTable. A test that switches that table leaves it so, and the fixture puts the English
 * one back before the next test runs.
 */
#include "platform/TemporaryFolder.h"

#include "platform/linux/DesktopEntryName.h"
#include "platform/linux/Language.h"
#include "resources/TextTables.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvel;

namespace {

constexpr const char* viewerEntry = "[Desktop Entry]\n"
                                    "Type=Application\n"
                                    "Name=Picture Viewer\n"
                                    "Name[fr]=Visionneuse d'images\n"
                                    "Exec=viewer %F\n"
                                    "MimeType=image/jpeg;\n";

std::string nameOf(const std::string& path) { return applicationShownName(String(path.c_str())).asCString(); }

class DesktopEntryNameTest : public ::testing::Test {
protected:
    void TearDown() override { currentTextTable = englishTranslateTable; }

    TemporaryFolder folder;
};

TEST_F(DesktopEntryNameTest, AnEntryIsShownByItsNameInTheLanguageTheProgramRunsIn)
{
    std::string viewer = folder / "org.example.Viewer.desktop";
    writeText(viewer, viewerEntry);
    // The entry has no German name, so "de" falls back to the plain Name line, as "en" does.
    struct Case {
        const char* language;
        const char* name;
    } cases[] = { { "fr", "Visionneuse d'images" }, { "de", "Picture Viewer" }, { "en", "Picture Viewer" } };
    for (const Case& c : cases)
        EXPECT_EQ(desktopEntryName(String(viewer.c_str()), String(c.language)).asCString(), std::string(c.name))
            << c.language;

    EXPECT_EQ(nameOf(viewer), "Picture Viewer");
    // The file has not changed since the call before, so a name remembered from it must not
    // outlive a change of language.
    currentTextTable = frenchTranslateTable;
    EXPECT_EQ(nameOf(viewer), "Visionneuse d'images");
}

TEST_F(DesktopEntryNameTest, WithoutANameTheFileNameIsShown)
{
    std::string unnamed = folder / "org.example.Unnamed.desktop";
    writeText(unnamed, "[Desktop Entry]\nType=Application\nExec=unnamed\n");
    // The Name line stands outside a [Desktop Entry] group and does not count. The ending is
    // dropped in capitals too.
    std::string broken = folder / "org.example.Broken.DESKTOP";
    writeText(broken, "Name=Not in a group\n\x01\x02");
    std::string program = folder / "viewer";
    writeText(program, "[Desktop Entry]\nName=Not an entry\n");
    // Only the last ending goes, and neither a missing file nor a closing slash prevents a name.
    struct Case {
        std::string path;
        const char* name;
    } cases[] = {
        { unnamed, "org.example.Unnamed" },
        { broken, "org.example.Broken" },
        { folder / "org.example.Gone.desktop", "org.example.Gone" },
        { folder.path() + "/Preview.app/", "Preview" },
        // Only desktop entries are read: a program is known by its file name.
        { program, "viewer" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameOf(c.path), c.name) << c.path;
}

TEST_F(DesktopEntryNameTest, AnEntryChangedOnDiskIsReadAgain)
{
    std::string viewer = folder / "org.example.Viewer.desktop";
    writeText(viewer, viewerEntry);
    EXPECT_EQ(nameOf(viewer), "Picture Viewer");
    // The new text also differs in length from the first.
    writeText(viewer, "[Desktop Entry]\nType=Application\nName=Photo Viewer 2\nExec=viewer\n");
    EXPECT_EQ(nameOf(viewer), "Photo Viewer 2");
    std::filesystem::remove(viewer);
    EXPECT_EQ(nameOf(viewer), "org.example.Viewer");
}

} // namespace
