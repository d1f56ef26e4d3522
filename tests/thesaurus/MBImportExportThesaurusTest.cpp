/*
 * Drives the thesaurus import and export dialogs as a user would, with scripted answers in place
 * of the file panels and real files in a temporary folder. Each test starts from the same small
 * tree in the shared default thesaurus. A panel's answer must be queued before the action button
 * is clicked, and tick() runs before the outcome is looked at. Tests concerned with a file's
 * contents call start() with a path and skip the panel. Outcomes are read from the tree, the
 * written files, the undo history and the message boxes under the root view.
 */
#include "thesaurus/ThesaurusTestSupport.h"

#include "core/UndoManager.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "platform/ScriptedPanels.h"
#include "platform/linux/SystemPanel.h"
#include "thesaurus/MBImportExportThesaurus.h"
#include "ui/Button.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::ScriptedPanels;

namespace {

// Calls the button's handlers directly with a press and a release at its middle, so it also works
// on a dialog that an earlier round has hidden.
void click(Button* button)
{
    Rectangle f = button->frame();
    Event event;
    event.localX = (f.right - f.left) / 2;
    event.localY = (f.bottom - f.top) / 2;
    event.type = LeftMouseDown;
    button->leftMouseDown(event);
    event.type = LeftMouseUp;
    button->leftMouseUp(event);
}

// Asia comes last here but first in the expected trees and exports, so the tests also see the
// terms sorted.
const char* const startingTree = "Europe\n\tFrance\n\t\tParis\nAsia\n";

class MBImportExportThesaurusTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The default thesaurus outlives a test, so its tree is loaded afresh each time.
        TextData text(startingTree);
        thesaurus()->tabDeserializeFromStream(text, false);
        UndoManager::setCurrentUndoManager(new UndoManager);
        SystemPanelRunner::install(&panels);
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 700 });
        importDialog = new MBImportExportThesaurus(root, true);
        exportDialog = new MBImportExportThesaurus(root, false);
    }
    void TearDown() override
    {
        // The first responder may be a view inside a dialog, so it is cleared before the subviews
        // go.
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
        // `panels` is a member of the fixture; the runner must let go of its address before it is
        // destroyed.
        SystemPanelRunner::install(nullptr);
        UndoManager::setCurrentUndoManager(nullptr);
    }

    static MBThesaurus* thesaurus() { return MBThesaurus::defaultThesaurus(); }
    static std::string tree() { return outline(thesaurus()->root()); }
    static void tick() { ApplicationService::mainThreadSpendTime(); }

    // Picks the form by its button, as a click on it does.
    static Button* form(MBImportExportThesaurus* dialog, int index)
    {
        Button* buttons[] = { dialog->tabButton, dialog->commaRootFirstButton, dialog->commaRootLastButton };
        return buttons[index];
    }

    // Boxes are recognised by type among the root's direct subviews and are not cleared during a
    // test, so the count adds up from one failure to the next.
    int messageBoxes() const
    {
        int count = 0;
        for (View* view : root->subViews())
            count += dynamic_cast<FloatingQuickMessageView*>(view) != nullptr;
        return count;
    }

    // Name of the step that undo would take back, empty when there is none. The release balances
    // the reference that currentUndoManager() hands out.
    static std::string undoName()
    {
        UndoManager* history = UndoManager::currentUndoManager();
        String name;
        history->canUndo(&name);
        history->release();
        return name.asCString();
    }

    ScriptedPanels panels;
    TemporaryFolder folder;
    RootView* root { nullptr };
    MBImportExportThesaurus* importDialog { nullptr };
    MBImportExportThesaurus* exportDialog { nullptr };
};

TEST_F(MBImportExportThesaurusTest, DialogsOfferTheFormsAndOnlyTheImportOffersMerging)
{
    for (MBImportExportThesaurus* dialog : { importDialog, exportDialog }) {
        // Centred in the 1000 x 700 root: (275 + 725) / 2 = 500 and (231.5 + 468.5) / 2 = 350.
        EXPECT_EQ(dialog->frame(), (Rectangle { 275, 231.5f, 725, 468.5f }));
        EXPECT_FALSE(dialog->resizable);
        EXPECT_EQ(dialog->actionButton->tag(), MBImportExportThesaurus::actionButtonTag);
        EXPECT_EQ(dialog->cancelButton->tag(), FloatingViewCloseButtonTag);
        EXPECT_TRUE(dialog->tabButton->isDown());
        click(dialog->commaRootLastButton);
        EXPECT_TRUE(dialog->commaRootLastButton->isDown());
        EXPECT_FALSE(dialog->tabButton->isDown()) << "one form at a time";
        EXPECT_FALSE(dialog->commaRootFirstButton->isDown());
    }
    EXPECT_TRUE(importDialog->commaRootLastButton->isDown()) << "the two dialogs' forms are apart";
    EXPECT_EQ(exportDialog->mergeButton, nullptr);
    ASSERT_NE(importDialog->mergeButton, nullptr);
    EXPECT_FALSE(importDialog->mergeButton->isDown());
    EXPECT_EQ(importDialog->actionButton->caption(), String("Import..."));
    EXPECT_EQ(exportDialog->actionButton->caption(), String("Export"));

    click(exportDialog->cancelButton);
    EXPECT_FALSE(exportDialog->isVisible());
    EXPECT_EQ(exportDialog->superView(), root) << "kept for the next command";
    EXPECT_TRUE(exportDialog->commaRootLastButton->isDown()) << "the choice stays";
}

TEST_F(MBImportExportThesaurusTest, EachFormIsWrittenAndReadBackThroughTheFilePanels)
{
    struct Case {
        int form;
        const char* written;
    };
    // The comma forms write one line per term with its ancestors: Paris is "Europe,France,Paris"
    // with the root first and "Paris,France,Europe" with the root last.
    const Case cases[] = {
        { 0, "Asia\nEurope\n\tFrance\n\t\tParis\n" },
        { 1, "Asia\nEurope\nEurope,France\nEurope,France,Paris\n" },
        { 2, "Asia\nEurope\nFrance,Europe\nParis,France,Europe\n" },
    };
    for (const Case& c : cases) {
        std::string path = folder / ("out" + std::to_string(c.form) + ".txt");
        click(form(exportDialog, c.form));
        panels.answers.push_back({ SystemPanelResult::confirmed, { String(path.c_str()) } });
        click(exportDialog->actionButton);
        tick();
        EXPECT_EQ(contentsOf(path), c.written) << c.form;
        EXPECT_FALSE(exportDialog->isVisible());

        // A different tree in between, so that the expected one can only have come from the file;
        // without merging, Oceania has to go.
        TextData other("Oceania\n");
        thesaurus()->tabDeserializeFromStream(other, false);
        click(form(importDialog, c.form));
        panels.answers.push_back({ SystemPanelResult::confirmed, { String(path.c_str()) } });
        click(importDialog->actionButton);
        tick();
        EXPECT_EQ(tree(), "Asia | Europe(France(Paris))") << c.form;
        EXPECT_FALSE(importDialog->isVisible());
        EXPECT_TRUE(thesaurus()->isDirty());
    }
    ASSERT_EQ(panels.savePanels.size(), 3u);
    EXPECT_EQ(panels.savePanels[0].title, String("Export Thesaurus"));
    EXPECT_EQ(panels.savePanels[0].fileTypes, std::vector<String> { String("txt") });
    ASSERT_EQ(panels.openPanels.size(), 3u);
    EXPECT_EQ(panels.openPanels[0].title, String("Import Thesaurus"));
    EXPECT_EQ(panels.openPanels[0].prompt, String("Import"));
    EXPECT_TRUE(panels.openPanels[0].canChooseFiles);
    EXPECT_FALSE(panels.openPanels[0].allowsMultipleSelection);
    EXPECT_EQ(messageBoxes(), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3)
        << "no temporary file is left beside the exports";
}

TEST_F(MBImportExportThesaurusTest, MergingKeepsTheTreeAndEveryImportEmptiesTheSharedUndoGroup)
{
    std::string path = folder / "more.txt";
    writeText(path, "Europe\n\tItaly\nOceania\n");
    // A step for the import to clear, without which the empty name below would prove nothing.
    UndoManager::addAction(String("_MediaLibrary_"), String("Rename Group"), 1, nullptr, nullptr);

    click(importDialog->mergeButton);
    importDialog->start(String(path.c_str()));
    EXPECT_EQ(tree(), "Asia | Europe(France(Paris) | Italy) | Oceania");
    EXPECT_EQ(undoName(), "") << "no step of the shared group survives an import";

    UndoManager::addAction(String("_MediaLibrary_"), String("Rename Group"), 1, nullptr, nullptr);
    // The button is a toggle: this second click turns merging off, and the file replaces the tree.
    click(importDialog->mergeButton);
    importDialog->start(String(path.c_str()));
    EXPECT_EQ(tree(), "Europe(Italy) | Oceania");
    EXPECT_EQ(undoName(), "");
}

TEST_F(MBImportExportThesaurusTest, CancelledPanelsChangeNothingAndLeaveTheDialogOpen)
{
    // No answer is queued, which stands for a cancelled panel; the second one is confirmed with no
    // file chosen and must count the same.
    click(importDialog->actionButton);
    tick();
    panels.answers.push_back({ SystemPanelResult::confirmed, {} });
    click(importDialog->actionButton);
    tick();
    EXPECT_EQ(panels.openPanels.size(), 2u);
    EXPECT_TRUE(importDialog->isVisible());
    EXPECT_EQ(tree(), "Asia | Europe(France(Paris))");
    EXPECT_EQ(messageBoxes(), 0);
}

TEST_F(MBImportExportThesaurusTest, UnreadableOrDamagedFilesAreReportedAndChangeNothing)
{
    std::string utf16 = std::string("\xFF\xFE", 2) + std::string("E\0u\0r\0\n\0", 8);
    // Empty bytes mean that the file is never written. In latin1.txt E9 announces two more bytes
    // but a line feed follows; cut.txt ends after the lead byte C3, and its sound first line must
    // not be imported either.
    const std::pair<const char*, std::string> files[] = {
        { "missing.txt", "" },
        { "picture.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) },
        { "utf16.txt", utf16 },
        { "latin1.txt", "Caf\xE9\n" },
        { "cut.txt", "Europe\n\tCaf\xC3" },
    };
    UndoManager::addAction(String("_MediaLibrary_"), String("Rename Group"), 1, nullptr, nullptr);
    int expectedBoxes = 0;
    for (const auto& [name, bytes] : files) {
        std::string path = folder / name;
        if (!bytes.empty())
            writeText(path, bytes);
        // The round before has hidden the dialog; shown again, its closing can be checked for each
        // file.
        importDialog->setVisible(true);
        importDialog->start(String(path.c_str()));
        EXPECT_EQ(tree(), "Asia | Europe(France(Paris))") << name;
        // Unlike an import that goes through, a refused one leaves the undo history alone.
        EXPECT_EQ(undoName(), "Rename Group") << name;
        EXPECT_FALSE(importDialog->isVisible()) << name;
        EXPECT_EQ(messageBoxes(), ++expectedBoxes) << name << " is reported";
    }

    // An export that cannot be written is reported too.
    exportDialog->start(String((folder / "no/such/folder.txt").c_str()));
    EXPECT_EQ(messageBoxes(), ++expectedBoxes);
}

TEST_F(MBImportExportThesaurusTest, ATabImportThatStoppedEarlyKeepsWhatItReadAndIsReported)
{
    std::string path = folder / "climbs.txt";
    // "Lost" climbs two levels from "Deep" and so past the top.
    writeText(path, "Top\n\t\t\tDeep\n\tLost\nAfter\n");
    importDialog->start(String(path.c_str()));
    // Deep, three tabs in, still lands one level below Top. Reading ends at Lost, so After is
    // missing too, and the starting tree is already gone.
    EXPECT_EQ(tree(), "Top(Deep)");
    EXPECT_EQ(messageBoxes(), 1);
}

TEST_F(MBImportExportThesaurusTest, AGoodTextWithAccentsIsTakenAsItStands)
{
    std::string path = folder / "accents.txt";
    // Braces and brackets are part of the terms and must survive. The first literal is split
    // because the 'c' of "cole" is a hex digit.
    writeText(path, "\xC3\x89" "cole\n\t{\xE6\x9D\xB1\xE4\xBA\xAC}\n[Lieux]\n");
    importDialog->start(String(path.c_str()));
    EXPECT_EQ(tree(), "[Lieux] | \xC3\x89" "cole({\xE6\x9D\xB1\xE4\xBA\xAC})");
    EXPECT_EQ(messageBoxes(), 0);
}

} // namespace
