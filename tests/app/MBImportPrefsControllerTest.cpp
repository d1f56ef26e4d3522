/*
 * Checks the import settings: the list of extensions, the box for files without one, the two clear
 * modes and the time position slider. Some tests store preferences, build the controller and look
 * at the controls; others work a control or edit the list and read the preferences back. Changing
 * one option stores all the settings together. A list edit puts a new list into the preferences
 * and leaves the old one as it was, so a reader that holds the old list is not disturbed.
 */
#include "PreferencePaneFixture.h"

#include "app/MBImportPrefsController.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/Slider.h"

using namespace orvel;
using namespace orvel::test;

namespace {

class MBImportPrefsControllerTest : public PreferencePaneFixture {
protected:
    void TearDown() override
    {
        delete controller;
        PreferencePaneFixture::TearDown();
    }

    // Preferences a test wants to see in the controls must be stored before this call, because the
    // controls take their state when the controller is built.
    MBImportPrefsController* make()
    {
        controller = new MBImportPrefsController(nullptr, pane);
        return controller;
    }

    std::vector<std::string> shown()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < controller->nObjects(nullptr); ++i) {
            Object* entry = controller->object(nullptr, i);
            texts.push_back(entry->asString().asCString());
            entry->release();
        }
        return texts;
    }

    void rename(int index, const char* text)
    {
        // The reference from object() keeps the entry alive through renameObject(), even if the
        // controller drops it from its list meanwhile.
        Object* entry = controller->object(nullptr, index);
        controller->renameObject(controller->extensionList(), entry, String(text));
        entry->release();
    }

    std::string timeCaption() { return controller->timePositionCaption()->caption().asCString(); }

    MBImportPrefsController* controller { nullptr };
};

using Strings = std::vector<std::string>;

TEST_F(MBImportPrefsControllerTest, ControlsShowTheStoredSettings)
{
    storeStrings("MBImportFilterExt", { "psd", "txt" });
    Preferences::setIntegerValue("QTImportFileWithoutExtension", 1);
    Preferences::setDoubleValue("MediaMovieImportTimePos", 0.25);
    make();
    EXPECT_EQ(shown(), (Strings { "psd", "txt" }));
    EXPECT_TRUE(controller->withoutExtensionBox()->isDown());
    EXPECT_DOUBLE_EQ(controller->timePositionSlider()->doubleValue(0), 0.25);
    // The two trailing blanks are part of the caption, so the comparison has to include them.
    EXPECT_EQ(timeCaption(), "25 %  ");
}

TEST_F(MBImportPrefsControllerTest, DefaultsWithNothingStored)
{
    make();
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(controller->withoutExtensionBox()->isDown());
    EXPECT_TRUE(controller->automaticRadio()->isDown());
    EXPECT_FALSE(controller->manualRadio()->isDown());
    EXPECT_EQ(timeCaption(), "10 %  ");
}

TEST_F(MBImportPrefsControllerTest, OnlyTheExactAutoModeClearsForEachImport)
{
    struct Case {
        const char* stored;
        bool automatic;
    };
    // The comparison is exact, so "Auto" means manual. An empty stored value also means manual,
    // whereas a missing one means automatic, as the defaults test shows.
    for (const Case& c : { Case { "auto", true }, Case { "manual", false }, Case { "", false }, Case { "Auto", false } }) {
        SCOPED_TRACE(c.stored);
        Preferences::setStringValue("MBLastImportClearMode", c.stored);
        make();
        EXPECT_EQ(controller->automaticRadio()->isDown(), c.automatic);
        EXPECT_EQ(controller->manualRadio()->isDown(), !c.automatic);
        // Clicking an unrelated box makes the pane store its options, which writes the mode back
        // as the radios show it: "" and "Auto" both turn into "manual".
        click(controller->withoutExtensionBox());
        EXPECT_EQ(Preferences::stringValue("MBLastImportClearMode", "?").asCString(),
            std::string(c.automatic ? "auto" : "manual"));
        delete controller;
        controller = nullptr;
    }
}

TEST_F(MBImportPrefsControllerTest, EveryOptionChangeStoresAllFourSettings)
{
    make();
    controller->withoutExtensionBox()->setDown(true, true);
    EXPECT_EQ(Preferences::integerValue("QTImportFileWithoutExtension", -1), 1);
    // Only the box was touched, yet the other keys now exist too, holding the defaults: "auto",
    // 0.1 and the extension list.
    EXPECT_EQ(Preferences::stringValue("MBLastImportClearMode", "?").asCString(), std::string("auto"));
    EXPECT_DOUBLE_EQ(Preferences::doubleValue("MediaMovieImportTimePos", -1), 0.1);
    EXPECT_TRUE(Preferences::valueExists("MBImportFilterExt"));

    controller->manualRadio()->setDown(true, true);
    EXPECT_EQ(Preferences::stringValue("MBLastImportClearMode", "?").asCString(), std::string("manual"));

    controller->timePositionSlider()->setDoubleValue(0.999, 0, true);
    EXPECT_DOUBLE_EQ(Preferences::doubleValue("MediaMovieImportTimePos", -1), 0.999);
    // The percentage is cut off, not rounded: 0.999 shows as 99, while the preference keeps the
    // full value. This caption has no trailing blanks, unlike "25 %  ".
    EXPECT_EQ(timeCaption(), "99 %");
}

TEST_F(MBImportPrefsControllerTest, TypedExtensionsAreLowerCasedWithoutDots)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Dots go wherever they stand, not just in front, so "tar.gz" becomes "targz". An entry of
    // dots alone ends up empty but keeps its row.
    const Case cases[] = {
        { ".MOV", "mov" },
        { "Mov.Avi", "movavi" },
        { "tar.gz", "targz" },
        // Only A to Z fold; blanks stay.
        { "\xc3\x89T\xc3\x89", "\xc3\x89t\xc3\x89" },
        { " j pg ", " j pg " },
        { "...", "" },
    };
    make();
    Strings expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        click(controller->addExtensionButton());
        // Taken after the click, so it is the row just added.
        int last = controller->nObjects(nullptr) - 1;
        // The new row is stored at once as an empty string, before a name is typed.
        EXPECT_EQ(storedStrings("MBImportFilterExt").back(), "");
        // The click left the new row in editing; that is ended first, and rename() then delivers
        // the typed text directly.
        controller->extensionList()->endFieldEdit();
        rename(last, c.typed);
        expected.push_back(c.stored);
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(storedStrings("MBImportFilterExt"), expected);
    }
}

TEST_F(MBImportPrefsControllerTest, DeletingRemovesExactlyTheSelectedRows)
{
    storeStrings("MBImportFilterExt", { "jpg", "tif", "jpg", "psd", "txt" });
    make();
    // The set sorts the rows to 0, 2, 4. Removing them upwards without allowing for the shift
    // would go wrong: once row 0 is gone, row 2 is "psd" instead of the second "jpg".
    controller->extensionList()->setMultiSelection(std::set<int> { 4, 0, 2 });
    controller->objectsDeleteSelection(controller->extensionList(), nullptr);
    EXPECT_EQ(shown(), (Strings { "tif", "psd" }));
    EXPECT_EQ(storedStrings("MBImportFilterExt"), (Strings { "tif", "psd" }));
    // The selection is emptied as well, since its row numbers would now point at other entries or
    // past the end.
    EXPECT_EQ(controller->extensionList()->nSelected(), 0);
}

// An import thread may read the stored list while the user edits an entry.
TEST_F(MBImportPrefsControllerTest, EditingNeverChangesAStoredList)
{
    storeStrings("MBImportFilterExt", { "jpg" });
    make();
    // This reference keeps the old list alive after the edit has put another in its place, as an
    // import thread's reference would.
    Object* before = Preferences::object("MBImportFilterExt");
    rename(0, "PNG");
    auto* list = dynamic_cast<List*>(before);
    ASSERT_NE(list, nullptr);
    // The entry in the old list still reads "jpg"; the new text went into a different list.
    EXPECT_EQ(list->objectAtPosNoRetain(0)->asString().asCString(), std::string("jpg"));
    before->release();
    EXPECT_EQ(storedStrings("MBImportFilterExt"), (Strings { "png" }));
}

} // namespace
