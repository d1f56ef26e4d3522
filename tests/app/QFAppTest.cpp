/*
 * Runs the real application object inside a host, each run in a child process, and drives it with
 * a script that is called at every main tick. Scripts send menu commands, key events and dialog
 * answers, then look at the result some ticks later, because queued events and quitting need turns
 * of the main loop. They write what they see into local variables, and the expectations check
 * these once launchApplication has returned. What an earlier run would have left behind, such as
 * preferences, damaged files or a running marker, is put into the environment before the launch.
 * The menu and user guide tests need no running application and call static functions directly.
 */
#include "platform/HostTestApplication.h"

#include "app/AboutBox.h"
#include "app/CatalogueProblemReporter.h"
#include "app/MBPreferencesController.h"
#include "app/QFApp.h"
#include "app/QFImportErrorController.h"
#include "app/BrowserGallerySources.h"
#include "batch/FileListMessageController.h"
#include "batch/MetadataWriteFailures.h"
#include "browser/MBFoldersController.h"
#include "browser/MBPreviewController.h"
#include "browser/MediaBrowser.h"
#include "catalog/MediaBrowserFile.h"
#include "browser/SaveDocumentsMessageView.h"
#include "browser/Workspace.h"
#include "browser/WorkspaceEditView.h"
#include "browser/WorkspaceManager.h"
#include "browser/WorkspaceSuperView.h"
#include "catalog/CatalogTestSupport.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/FileFaults.h"
#include "core/List.h"
#include "core/Message.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MBMetadata.h"
#include "media/MediaServer.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuKeyEquivalents.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/Window.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/DialogButtons.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingView.h"
#include "ui/ListView.h"
#include "ui/MenuBar.h"
#include "ui/PullDownMenu.h"
#include "ui/PullDownView.h"
#include "ui/RootView.h"
#include "webexport/MBHTMLModel.h"
#include "thesaurus/MBThesaurusFloatingView.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "webexport/MBHTMLModelExportController.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// A file that cannot be opened gives an empty string, so a search for an entry that must be there
// then fails in the test.
std::string readText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The application object itself, run by the real host, with a script called at each main tick.
class ScriptedApp : public QFApp, public ApplicationMainThreadPeriodical {
public:
    // 20 s of ticks: a run that never ends fails instead of hanging.
    static constexpr int tickLimit = 600;

    explicit ScriptedApp(std::function<void(ScriptedApp&, int)> script)
        : m_script(std::move(script))
    {
    }
    // Taken off the tick list before the members are destroyed; a tick coming later would call a
    // script that is gone.
    ~ScriptedApp() override { ApplicationService::unregisterMainThreadPeriodical(this, true); }

    void didFinishLaunching() override
    {
        // The base class finishes the start first, so a script finds the main window and the
        // stores in place at tick 1.
        QFApp::didFinishLaunching();
        ApplicationService::registerMainThreadPeriodical(this);
    }

    void mainThreadSpendTime() override
    {
        // Ticks count from 1, and the numbers in the scripts are these.
        int tick = ++m_ticks;
        if (tick == tickLimit) {
            ADD_FAILURE() << "the run did not end";
            // An open save dialog is waiting for an answer, so it gets one that saves nothing
            // before the end is forced.
            if (saveDialog)
                answer(SaveDocumentsMessageView::dontSaveAnswerID);
            quitRequested = true;
        }
        // From the limit on the script is no longer called, so it cannot undo the forced end.
        if (tick < tickLimit && m_script)
            m_script(*this, tick);
    }

    // As the save dialog's buttons answer.
    void answer(int id, Object* catalogues = nullptr)
    {
        // No button is involved: the message carries the answer's id and the chosen catalogues as
        // its object, and goes straight to the application's own handler.
        Message message(id, catalogues);
        handle(&message);
    }

    void pushKey(SDL_Keycode key, Uint16 modifiers)
    {
        // The key goes into the event queue, so its effect is not there when this returns; scripts
        // look for it some ticks later.
        pushKeyDown(SDL_GetWindowID(mainWindow->nativeWindow()->sdlWindow()), key, modifiers);
    }

private:
    std::function<void(ScriptedApp&, int)> m_script;
    int m_ticks { 0 };
};

// A fresh home whose preferences keep the program off the network.
class AppEnvironment : public HostEnvironment {
public:
    // More preference entries in the XML form may be given.
    explicit AppEnvironment(const std::string& entries = "")
    {
        std::filesystem::create_directories(dataFolder());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before anything is launched. Extra entries stand after the two addresses, which lets a
        // test give CrashServerAddress again, with a later value.
        std::ofstream(preferencesFile()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n"
                                            "<dictionary>\n<key>UpdateServerAddress</key><string></string>\n"
                                            "<key>CrashServerAddress</key><string></string>\n"
                                         << entries << "</dictionary>\n</OrvelStruct>\n";
    }
    std::string preferencesFile() const { return dataFolder() + "/QuillframePrefs.xml"; }
    std::string catalogueFolder() const { return dataFolder() + "/Catalogs"; }

    // Catalogue files proper; their recovery copies are written in the background.
    int catalogueFiles() const
    {
        // The catalogue folder has to exist, since the directory iterator throws on a missing one;
        // scripts therefore call this from tick 1 on, and tests after the run.
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(catalogueFolder()))
            count += entry.path().extension() == ".tyd" ? 1 : 0;
        return count;
    }
};

std::vector<std::string> titlesOf(const std::vector<Menu>& menus)
{
    std::vector<std::string> titles;
    for (const Menu& menu : menus)
        titles.push_back(menu.title.asCString());
    return titles;
}

std::vector<std::string> workspaceNames()
{
    // The application is running when scripts ask, so the list is read under its lock.
    std::lock_guard<Lock> hold(WorkspaceManager::lock);
    std::vector<std::string> names;
    for (Workspace* workspace : WorkspaceManager::allWorkspaces)
        names.push_back(workspace->name().asCString());
    return names;
}

// Fills the process-wide list with workspaces named W0, W1 and so on. It takes no lock, so it is
// for tests without a running application; a count of 0 empties the list for the tests that
// follow.
void setWorkspaces(int count)
{
    for (Workspace* workspace : WorkspaceManager::allWorkspaces)
        workspace->release();
    WorkspaceManager::allWorkspaces.clear();
    for (int i = 0; i < count; ++i) {
        auto* workspace = new Workspace;
        // The list holds plain pointers; this is the reference that the loop above releases on the
        // next call.
        workspace->retain();
        workspace->setName(String(("W" + std::to_string(i)).c_str()));
        WorkspaceManager::allWorkspaces.push_back(workspace);
    }
}

// The result points into the given menus and is good only while they live unchanged. An id that is
// not found gives null, and id 0 would find the first separator.
const MenuItem* itemWithID(const std::vector<Menu>& menus, int id)
{
    for (const Menu& menu : menus)
        for (const MenuItem& item : menu.items)
            if (item.menuID == id)
                return &item;
    return nullptr;
}

TEST(QFAppMenuBar, HoldsEveryCommandWithItsKeyAndMask)
{
    // The View menu gets one item for each workspace, so the counts below hold for none: View has
    // 6 items here and would have 18 with twelve workspaces.
    setWorkspaces(0);
    std::vector<Menu> menus = QFApp::menuBarMenus();
    EXPECT_EQ(titlesOf(menus), (std::vector<std::string> { "File", "Edit", "Group", "Clip", "View", "Window", "Help" }));
    std::vector<size_t> counts;
    for (const Menu& menu : menus)
        counts.push_back(menu.items.size());
    EXPECT_EQ(counts, (std::vector<size_t> { 23, 14, 11, 31, 6, 4, 6 }));

    // The mask names just the modifiers beyond Ctrl: 's' with mask 0 is shown as CTRL + S, with
    // the shift bit as CTRL + SHIFT + S. The plain number 8 is the backspace character, shown as
    // DEL, and not the digit '8' of the rotation. Key 0 means no shortcut.
    struct Row {
        int id;
        const char* title;
        unsigned short key;
        int mask;
        const char* label;
    } rows[] = {
        { -4, "Save Catalog", 's', 0, "CTRL + S" },
        { -13, "Save All Catalogs", 's', MenuItem::shiftModifier, "CTRL + SHIFT + S" },
        { -116, "HTML Export...", 'x', MenuItem::optionModifier, "CTRL + ALT + X" },
        { -101, "Cut", 'x', 0, "CTRL + X" },
        { -109, "Redo", 'z', MenuItem::shiftModifier, "CTRL + SHIFT + Z" },
        { -105, "Delete", 8, 0, "CTRL + DEL" },
        { -123, "Copy As Image", 'c', MenuItem::optionModifier, "CTRL + ALT + C" },
        { -236, "Do Not Reject", 'j', MenuItem::shiftModifier, "CTRL + SHIFT + J" },
        { -217, "Rotate 180", '8', 0, "CTRL + 8" },
        { -300, "Minimize", 'm', 0, "CTRL + M" },
        { -250, "Set HTML Export Options...", 0, 0, "" },
        { -251, "Set HTML Export Options...", 0, 0, "" },
        { -303, "Tooltips Enabled", 0, 0, "" },
        { QFApp::thesaurusWindowCommand, "Thesaurus...", 0, 0, "" },
    };
    for (const Row& row : rows) {
        const MenuItem* item = itemWithID(menus, row.id);
        // A missing item has to end the test here, since the lines below read through the pointer.
        ASSERT_NE(item, nullptr) << row.id;
        EXPECT_EQ(item->titles[0].asCString(), row.title) << row.id;
        EXPECT_EQ(item->key, row.key) << row.id;
        EXPECT_EQ(item->modifiers, row.mask) << row.id;
        EXPECT_TRUE(item->enabled && !item->checked) << row.id;
        // Rows without a key have no label to compare.
        if (row.key) {
            EXPECT_EQ(PullDownView::shortcutLabel(*item).asCString(), row.label) << row.id;
        }
    }

    // Every command once; separators are id 0 with no title.
    std::set<int> seen;
    for (const Menu& menu : menus) {
        for (const MenuItem& item : menu.items) {
            // Separators share the id 0 and so are left out of the check for repeated ids.
            if (item.menuID == 0) {
                EXPECT_TRUE(item.isSeparator());
                continue;
            }
            // insert reports false in second when the id was there already, which is how a command
            // listed twice is found.
            EXPECT_TRUE(seen.insert(item.menuID).second) << item.menuID;
        }
    }
    // No workspace: the View menu's two separators meet.
    std::vector<int> view;
    for (const MenuItem& item : menus[4].items)
        view.push_back(item.menuID);
    // The two zeros are the separators between which the workspaces are listed.
    EXPECT_EQ(view, (std::vector<int> { -225, -226, 0, 0, -242, -243 }));
}

TEST(QFAppMenuBar, ListsTheWorkspacesWithCtrlDigitsForTheFirstNine)
{
    // Twelve, so that three workspaces lie beyond the digits 1 to 9.
    setWorkspaces(12);
    std::vector<Menu> menus = QFApp::menuBarMenus();
    const std::vector<MenuItem>& view = menus[4].items;
    // The six fixed items and twelve workspaces.
    ASSERT_EQ(view.size(), 18u);
    for (int i = 0; i < 12; ++i) {
        // The workspaces start at index 3, after two commands and the first separator.
        const MenuItem& item = view[size_t(3 + i)];
        EXPECT_EQ(item.menuID, QFApp::workspaceCommandBase + i);
        EXPECT_EQ(item.titles[0].asCString(), "W" + std::to_string(i));
        // The first workspace gets '1' and the ninth, at i = 8, gets '9'; from i = 9 on the key is
        // 0.
        EXPECT_EQ(item.key, i < 9 ? '1' + i : 0) << i;
    }
    // Ctrl+8 names the rotation first and the eighth workspace after it.
    std::vector<int> found;
    // Matches come in the order of the menus, and Group stands before View. The caller can
    // therefore pass over the rotation when it is disabled and take the workspace, whose index is
    // 7.
    for (const MenuItem* item : MenuKeyEquivalents::findAll(menus, '8', CommandModifiers))
        found.push_back(item->menuID);
    EXPECT_EQ(found, (std::vector<int> { -217, QFApp::workspaceCommandBase + 7 }));
    // The list is static and would otherwise lengthen the View menu of later tests in this
    // process.
    setWorkspaces(0);
}

TEST(QFAppTest, TheUserGuideIsTheInstalledOneElseTheSourceTreesOne)
{
    // Laid out like an installation, with the program in bin and the guide in share beside it.
    TemporaryFolder prefix;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/quillframe/guide");
    writeText(prefix / "share/quillframe/guide/index.html", "<html></html>");
    std::string sourceGuide = std::string(QUILLFRAME_SOURCE_DATA_FOLDER) + "/guide/index.html";
    // Checked first, because three of the cases below expect this very path.
    ASSERT_TRUE(std::filesystem::exists(sourceGuide));
    struct Case {
        std::string program;
        std::string guide;
    } cases[] = {
        { prefix / "bin/Quillframe", prefix / "share/quillframe/guide/index.html" },
        // A program in its build folder has no share/quillframe beside it.
        { prefix / "build/Sources/app/Quillframe", sourceGuide },
        { "/nowhere/bin/Quillframe", sourceGuide },
        { "", sourceGuide },
    };
    // A program in prefix/bin leads to prefix/share, where the guide exists. From
    // prefix/build/Sources/app no such neighbour is found, and the same goes for an unknown folder
    // and an empty program path, so these fall back to the source tree.
    for (const Case& test : cases)
        EXPECT_EQ(QFApp::userGuidePath(String(test.program.c_str())).asCString(), test.guide) << test.program;
}

TEST(QFAppTest, TheUserGuideNamesTheMainRoadsAndOnlyItsOwnSections)
{
    std::string guide = readText(std::string(QUILLFRAME_SOURCE_DATA_FOLDER) + "/guide/index.html");
    // Each section is looked for twice: the id shows that it exists, the href that a link within
    // the guide leads to it.
    for (const char* section : { "import", "browse", "rate", "metadata", "fullscreen", "batch", "gallery" }) {
        EXPECT_NE(guide.find(std::string("id=\"") + section + "\""), std::string::npos) << section;
        EXPECT_NE(guide.find(std::string("href=\"#") + section + "\""), std::string::npos) << section;
    }
    // A guide that works offline: it names nothing outside itself.
    EXPECT_EQ(guide.find("src="), std::string::npos);
    // This covers https as well. The check before it forbids even pictures lying beside the guide.
    EXPECT_EQ(guide.find("http"), std::string::npos);
}

TEST(QFAppTest, InstallationIdentifierIsRandomAndKeptInThePreferences)
{
    // The preferences and the application's names are process-wide, so a child process keeps this
    // run apart from the other tests.
    inChildProcess([] {
        AppEnvironment environment;
        // The preference path depends on the names, so they have to be set before init.
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        String first = QFApp::installationID();
        // 32 hexadecimal digits in lower case stand for 128 bits.
        EXPECT_EQ(first.length(), 32);
        EXPECT_EQ(first.asCString().find_first_not_of("0123456789abcdef"), std::string::npos);
        // The second call must return the stored identifier instead of drawing a new one.
        EXPECT_EQ(QFApp::installationID(), first);
        EXPECT_EQ(Preferences::stringValue("InstallationID", String()), first);
        Preferences::cleanup();
    });
}

TEST(QFAppTest, StartsIntoTheMainWindowAndKeepsItsFrameAndWorkspace)
{
    inChildProcess([] {
        AppEnvironment environment;
        std::vector<std::string> barTitles;
        std::vector<std::string> applicationMenu;
        std::vector<std::string> names;
        size_t standardTabViews = 0;
        size_t metadataTabViews = 0;
        bool windowShown = false;
        bool splashHidden = false;
        bool storesOpen = false;
        double splashSeconds = 0;
        // The script captures the locals by reference. That is sound because it runs inside
        // launchApplication, which returns before they go out of scope.
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            if (tick == 1) {
                // Taken before anything else at the first tick, so the work of the script does not
                // add to the measured time.
                splashSeconds = app.startupTimer.elapsed();
                windowShown = app.mainWindow->visible();
                splashHidden = !app.splashWindow->visible();
                storesOpen = MBMetadataDatabase::mainDatabase() && !MediaBrowserLibrary::itsLibraries.empty();
                {
                    // The menus are read under the bar's lock, held just for this block.
                    ReadLockHold hold(app.menuBar->menusLock());
                    for (PullDownMenu* menu : app.menuBar->menusNoLock())
                        barTitles.push_back(menu->caption().asCString());
                }
                // An item becomes its id followed by its key, if it has one: "-1q" is Quit with
                // Ctrl+Q, "-2" has no key, and "0" is a separator.
                for (const MenuItem& item : ApplicationService::getApplicationService()->topMenus().at(0).items)
                    applicationMenu.push_back(std::to_string(item.menuID) + (item.key ? std::string(1, char(item.key)) : ""));
                names = workspaceNames();
                standardTabViews = app.workspaceView->tabViews().size();
                // Ctrl+2 chooses the second workspace, "Metadata". The key has to pass through the
                // event loop, so the new tab views are counted at tick 4.
                app.pushKey(SDLK_2, KMOD_LCTRL);
            } else if (tick == 4) {
                metadataTabViews = app.workspaceView->tabViews().size();
                // No catalogue has been changed, so this Quit goes through without a question.
                app.handleMenuMessage(-1);
            }
        });
        environment.launchApplication(application);

        EXPECT_TRUE(windowShown);
        EXPECT_TRUE(splashHidden);
        EXPECT_GE(splashSeconds, 1.0) << "the splash shows for a second at least";
        EXPECT_TRUE(storesOpen);
        EXPECT_TRUE(std::filesystem::is_directory(environment.catalogueFolder() + "/Metadata"));
        // The running bar has the application's own menu in front. All other menus therefore stand
        // one place later than in menuBarMenus: View is at 5 here and at 4 there.
        EXPECT_EQ(barTitles,
            (std::vector<std::string> { "Quillframe", "File", "Edit", "Group", "Clip", "View", "Window", "Help" }));
        EXPECT_EQ(applicationMenu, (std::vector<std::string> { "-2", "-3", "-12", "0", "-1q" }));
        EXPECT_EQ(names, (std::vector<std::string> { "Standard", "Metadata", "Player" }));
        EXPECT_EQ(standardTabViews, 4u);
        EXPECT_EQ(metadataTabViews, 3u);
        std::string preferences = readText(environment.preferencesFile());
        EXPECT_NE(preferences.find("<key>windowRect</key>"), std::string::npos);
        // Workspaces are stored by index from 0, so the second one is 1. The line break and the
        // tab are part of the form in which the file is written.
        EXPECT_NE(preferences.find("<key>CURRENTWORKSPACE</key>\n\t<integer>1</integer>"), std::string::npos);
    });
}

TEST(QFAppTest, ShortcutsTakeTheFirstEnabledItemAndCommandsAreValidatedFromDisabled)
{
    inChildProcess([] {
        AppEnvironment environment;
        int currentAfterCtrl8 = -1;
        size_t viewItemsShown = 0;
        struct Case {
            int id;
            bool enabled;
            bool checked;
        };
        // The state expected for each command just after the start, with nothing selected and no
        // catalogue changed. The tooltips item, -303, is the one that is checked. 1999999 belongs
        // to no command and must stay disabled.
        const std::vector<Case> cases {
            // No update server and no maker's site are set: their items are disabled.
            { -2, true, false }, { -3, true, false }, { -12, false, false }, { -1, true, false },
            { -302, false, false }, { -410, false, false }, { -405, false, false },
            { -4, false, false }, { -13, false, false }, { -6, true, false }, { -242, true, false },
            { -243, true, false }, { -244, true, false }, { -303, true, true }, { -304, true, false },
            { -100, false, false }, { -224, false, false }, { -235, false, false }, { -217, false, false },
            { 1999999, false, false }, { QFApp::workspaceCommandBase, true, false },
            { MBHTMLModelExportController::exportMenuID, true, false },
            { QFApp::thesaurusWindowCommand, true, false },
        };
        std::vector<std::string> wrong;
        std::string undoTitle;
        bool editChecked = false;
        bool tooltipsAfterToggle = true;
        bool exportDialogShown = false;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            if (tick == 1) {
                for (const Case& test : cases) {
                    MenuItem item(test.id, String("x"), false, 0, 0, orvel_LanguageAny);
                    // Starting from disabled, an item found enabled was enabled by the application
                    // and not merely left as it was.
                    item.enabled = false;
                    app.updateMenuItem(&item);
                    // Ids that do not match are gathered, so one run names all wrong commands at
                    // once.
                    if (item.enabled != test.enabled || item.checked != test.checked)
                        wrong.push_back(std::to_string(test.id));
                }
                MenuItem undo(-108, String("Undo"), false, 'z', 0, orvel_LanguageAny);
                undo.enabled = false;
                app.updateMenuItem(&undo);
                // The title and the state go into one text: with nothing to undo it stays "Undo",
                // without " enabled" behind it.
                undoTitle = undo.titles[0].asCString() + std::string(undo.enabled ? " enabled" : "");

                // "Export HTML..." shows the browser window's export dialog.
                app.handleMenuMessage(MBHTMLModelExportController::exportMenuID);
                // The browser and its dialog are tested for null first, so a dialog that was never
                // made fails an expectation instead of crashing the run.
                exportDialogShown = app.mediaBrowser && app.mediaBrowser->htmlExportController
                    && app.mediaBrowser->htmlExportController->window()->isVisible();
                // Closed again: while it waits for an answer, no command acts behind it.
                if (exportDialogShown)
                    app.mediaBrowser->htmlExportController->window()->close();
                app.handleMenuMessage(-242);
                MenuItem edit(-242, String("Edit Workspace"), false, 0, 0, orvel_LanguageAny);
                app.updateMenuItem(&edit);
                editChecked = edit.checked;
                // The command is a toggle; the second call leaves editing, so the steps below
                // start from the ordinary state.
                app.handleMenuMessage(-242);
                app.handleMenuMessage(-303);
                tooltipsAfterToggle = View::isTooltipsEnabled;
                // Tooltips are switched on again, since the flag is static and the first call
                // turned it off.
                app.handleMenuMessage(-303);

                // Eight workspaces: Ctrl+8 passes the disabled rotation by.
                {
                    // The lock is held just for this block and is given back before buildMenu goes
                    // through the workspaces.
                    std::lock_guard<Lock> hold(WorkspaceManager::lock);
                    // Three workspaces exist from the start, so i from 3 to 7 adds five and makes
                    // eight.
                    for (int i = 3; i < 8; ++i) {
                        auto* workspace = new Workspace;
                        workspace->retain();
                        workspace->setName(String("More"));
                        // Each new workspace borrows the layout of the first one, so it has
                        // something to show when the key switches to it.
                        workspace->setLayout(WorkspaceManager::allWorkspaces[0]->layout());
                        WorkspaceManager::allWorkspaces.push_back(workspace);
                    }
                }
                // The bar's items were made when there were three workspaces; without this the
                // eighth would have no item for Ctrl+8 to find.
                app.buildMenu();
                app.pushKey(SDLK_8, KMOD_LCTRL);
            } else if (tick == 4) {
                // The index counts from 0, so 7 is the eighth workspace. A value of -1 after the
                // run would mean that this tick was never reached.
                currentAfterCtrl8 = WorkspaceManager::itsCurrentWorkspace;
                ReadLockHold hold(app.menuBar->menusLock());
                // Index 5 is View, because the application menu comes first in the running bar.
                viewItemsShown = app.menuBar->menusNoLock().at(5)->items().size();
                app.handleMenuMessage(-1);
            }
        });
        environment.launchApplication(application);

        EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
        EXPECT_TRUE(exportDialogShown);
        EXPECT_EQ(undoTitle, "Undo");
        EXPECT_TRUE(editChecked);
        EXPECT_FALSE(tooltipsAfterToggle);
        EXPECT_EQ(currentAfterCtrl8, 7);
        EXPECT_EQ(viewItemsShown, 6u + 8u);
    });
}

// "Export Selected Group" publishes what the folders panel has selected: with nothing selected
// the current level, refused at the catalogue's top; else the selected groups in their order.
TEST(QFAppTest, ExportSelectedGroupTakesTheFoldersPanelsSelection)
{
    inChildProcess([] {
        AppEnvironment environment;
        struct Case {
            std::set<int> rows;
            std::vector<std::string> groups;
            bool accepted;
        };
        // Rows are those of the folders panel: Trips is 0 and Home is 1, even though "Day 1" is
        // added under Trips before Home, so the subgroup takes no row here. With no row selected
        // the source is the catalogue's top, which the dialog refuses.
        const std::vector<Case> cases {
            { {}, { "(top)" }, false },
            { { 1 }, { "Home" }, true },
            { { 0, 1 }, { "Trips", "Home" }, true },
            { { 0 }, { "Trips" }, true },
        };
        std::vector<std::vector<std::string>> given;
        std::vector<bool> accepted;
        size_t gridShown = 0;
        bool clipsAccepted = false;
        bool countsKept = false;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            if (tick == 1) {
                MediaBrowserLibrary* catalogue = MediaBrowserLibrary::itsCurrentLibrary;
                // The groups are added under the catalogue's lock, which is given back before the
                // panel and the dialog read the catalogue.
                catalogue->lock(true);
                MediaBrowserGroup* trips = addGroup(catalogue, catalogue->rootGroup(), "Trips");
                addGroup(catalogue, trips, "Day 1");
                addGroup(catalogue, catalogue->rootGroup(), "Home", { "/m/a.jpg", "/m/b.jpg" });
                catalogue->unlock(true);
                MBFoldersController* folders = app.mediaBrowser->foldersController;
                // The panel has to take in the new groups first, because the selections below go
                // by row number.
                folders->calibrate();
                app.handleMenuMessage(MBHTMLModelExportController::exportMenuID);
                MBHTMLModelExportController* dialog = app.mediaBrowser->htmlExportController;
                dialog->newModel();
                dialog->exportSelectedGroup->setDown(true, false);
                for (const Case& test : cases) {
                    folders->listView->setMultiSelection(test.rows);
                    std::vector<std::string> names;
                    // The root has the type LIBRARY and is written as "(top)", so the expected
                    // table does not depend on the catalogue's name.
                    for (MediaBrowserGroup* group : app.mediaBrowser->gallerySources->selectedGroups())
                        names.push_back(group->type == LIBRARY ? "(top)" : group->name.asCString());
                    given.push_back(names);
                    accepted.push_back(dialog->checkCanExportNow());
                }

                // "Export Selected Clips": the grid's selection, its items' counts left as they were.
                folders->listView->setMultiSelection(std::set<int> { 1 });
                MBPreviewController* grid = app.mediaBrowser->previewController;
                // The grid takes in the group's clips and then its list lays them out; only after
                // that is there a row 0 to select.
                grid->calibrate(false, false);
                grid->listView()->calibrate();
                grid->listView()->setMultiSelection(std::set<int> { 0 });
                // Both clips of Home come back although one is selected, so false here does not
                // limit the result to the selection.
                std::vector<MediaBrowserFile*> shown = app.mediaBrowser->gallerySources->gridFiles(false);
                gridShown = shown.size();
                // The count before the checks is what the count after them is measured against. An
                // empty grid gives 0 and fails later without being read from.
                int counted = shown.empty() ? 0 : shown[0]->retainCount();
                dialog->exportSelectedClips->setDown(true, false);
                // The preview builder holds shown items for a moment, so one count can differ by its
                // hold; a reference kept by each check would add one per check.
                constexpr int checks = 64;
                clipsAccepted = true;
                // The check stands before the && in the loop's body, so it runs in all 64 rounds
                // even after one has failed; a leak would otherwise be undercounted.
                for (int i = 0; i < checks; ++i)
                    clipsAccepted = dialog->checkCanExportNow() && clipsAccepted;
                // A reference kept by each check would put the count at 64 above the start. The
                // limit is 32 above it, which leaves room for short holds by others.
                countsKept = !shown.empty() && shown[0]->retainCount() < counted + checks / 2;
                app.handleMenuMessage(-1);
            } else if (app.saveDialog) {
                // The added groups have changed the catalogue, so quitting asks about it.
                app.answer(SaveDocumentsMessageView::dontSaveAnswerID);
            }
        });
        environment.launchApplication(application);

        // An early end of the script would leave fewer results than cases, and the loop below
        // indexes both by the same number.
        ASSERT_EQ(given.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(given[i], cases[i].groups) << i;
            EXPECT_EQ(accepted[i], cases[i].accepted) << i;
        }
        EXPECT_EQ(gridShown, 2u);
        EXPECT_TRUE(clipsAccepted);
        EXPECT_TRUE(countsKept);
    });
}

TEST(QFAppTest, ClosingTheWindowOrQuittingAsksAboutModifiedCataloguesAndSavesOnlyWhatTheAnswerNames)
{
    // Saving with the changed catalogue in the list writes one file. Saving with an empty list
    // writes none, as does not saving, which carries no list at all.
    struct Answer {
        int id;
        bool listed;
        int filesWritten;
    } answers[] = {
        { SaveDocumentsMessageView::saveAnswerID, true, 1 },
        { SaveDocumentsMessageView::saveAnswerID, false, 0 },
        { SaveDocumentsMessageView::dontSaveAnswerID, false, 0 },
    };
    // Each answer ends the program, so each needs a run of its own.
    for (const Answer& final : answers) {
        inChildProcess([&] {
            AppEnvironment environment;
            int filesBefore = -1;
            bool dialogAfterQuit = false;
            bool sameDialogAgain = false;
            bool cancelled = false;
            int tickOfCancel = 0;
            bool answered = false;
            SaveDocumentsMessageView* first = nullptr;
            auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
                if (tick == 1) {
                    // Counted before the first save: the new catalogue has no file yet, which is
                    // why saving it adds one.
                    filesBefore = environment.catalogueFiles();
                    MediaBrowserLibrary::itsCurrentLibrary->setDirty();
                    // The window manager closes the window.
                    SDL_Event close {};
                    // The event is built as SDL would report it, with the window's id, so the
                    // close goes the same way as a real one.
                    close.type = SDL_WINDOWEVENT;
                    close.window.event = SDL_WINDOWEVENT_CLOSE;
                    close.window.windowID = SDL_GetWindowID(app.mainWindow->nativeWindow()->sdlWindow());
                    SDL_PushEvent(&close);
                } else if (tick == 3) {
                    // Two ticks later the close event has been handled and the dialog is up. The
                    // pointer is kept to tell this dialog from another one.
                    first = app.saveDialog;
                    dialogAfterQuit = first != nullptr;
                    // Quit while the question is still open must leave that dialog in place and
                    // not put a second one over it.
                    app.handleMenuMessage(-1);
                } else if (tick == 5) {
                    sameDialogAgain = app.saveDialog == first;
                    app.answer(SaveDocumentsMessageView::cancelAnswerID);
                    tickOfCancel = tick;
                } else if (tick == 8) {
                    // Cancelling has to undo all of it: no dialog, no pending quit, and the
                    // catalogue still counts as changed.
                    cancelled = !app.saveDialog && !app.quitRequested && MediaBrowserLibrary::oneLibraryDirty();
                    // The Quit command asks again.
                    app.handleMenuMessage(-1);
                } else if (tick >= 10 && app.saveDialog && !answered) {
                    // The dialog may still be there at the next tick, and this keeps the answer
                    // from being sent twice.
                    answered = true;
                    List* chosen = nullptr;
                    if (final.id == SaveDocumentsMessageView::saveAnswerID) {
                        chosen = new List;
                        // The script holds its own reference while the message is handled and
                        // releases it afterwards.
                        chosen->retain();
                        if (final.listed)
                            MediaBrowserLibrary::addDirtyLibrariesToList(*chosen);
                    }
                    app.answer(final.id, chosen);
                    if (chosen)
                        chosen->release();
                }
            });
            environment.launchApplication(application);

            EXPECT_TRUE(dialogAfterQuit);
            EXPECT_TRUE(sameDialogAgain);
            EXPECT_EQ(tickOfCancel, 5);
            EXPECT_TRUE(cancelled);
            // The difference is compared, so files that the start itself may create do not matter.
            EXPECT_EQ(environment.catalogueFiles(), filesBefore + final.filesWritten) << final.id;
        });
    }
}

TEST(QFAppTest, ASaveThatFailsAtQuitKeepsTheProgramRunningAndShowsWhy)
{
    inChildProcess([] {
        AppEnvironment environment;
        bool keptRunning = false;
        bool stillDirty = false;
        int dialogsShown = 0;
        std::string backup;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            MediaBrowserLibrary* current = MediaBrowserLibrary::itsCurrentLibrary;
            if (tick == 1) {
                current->setDirty();
                // The path is taken now, as the catalogue can no longer be asked for it once the
                // run has ended.
                backup = current->filePath(".backup").asCString();
                // Armed for one failure: the next rename of a catalogue file ends as if the disk
                // were full, and later ones work again.
                FileFaults::failNext(FileStep::rename, 1, ENOSPC, ".tyd");
                app.handleMenuMessage(-1);
            } else if (tick == 3) {
                auto* chosen = new List;
                chosen->retain();
                MediaBrowserLibrary::addDirtyLibrariesToList(*chosen);
                // The user asks to save, and it is this save that runs into the failure armed at
                // tick 1.
                app.answer(SaveDocumentsMessageView::saveAnswerID, chosen);
                chosen->release();
            } else if (tick == 6) {
                // Three ticks after the answer the quit must have been called off, with the dialog
                // closed and the catalogue still marked as changed.
                keptRunning = !app.quitRequested && !app.saveDialog;
                stillDirty = current->isDirty();
                dialogsShown = app.problemReporter->dialogsShown();
                // Then the user gives the changes up.
                app.handleMenuMessage(-1);
            } else if (tick == 8 && app.saveDialog) {
                // This time the changes are given up, so nothing holds the program back.
                app.answer(SaveDocumentsMessageView::dontSaveAnswerID);
            }
        });
        environment.launchApplication(application);
        EXPECT_TRUE(keptRunning);
        EXPECT_TRUE(stillDirty);
        EXPECT_EQ(dialogsShown, 1);
        EXPECT_FALSE(std::filesystem::exists(backup)) << "no copy keeps the changes given up";
    });
}

TEST(QFAppTest, MetadataChangesTheStoreCannotSaveAreShownAndAskedAboutAtQuit)
{
    inChildProcess([] {
        AppEnvironment environment;
        // Shard 2's files are damaged: its records live in memory only.
        std::string store = environment.catalogueFolder() + "/Metadata";
        // The damaged pair has to lie there before the launch, since the store opens its files
        // during the start.
        std::filesystem::create_directories(store);
        std::ofstream(store + "/metadata2.hmt") << "not a header";
        std::ofstream(store + "/metadata2.mtd") << "this is not a chunk container at all, just text";
        int dialogsAfter = -1;
        bool warnedAtQuit = false, keptRunning = false, warnedAgain = false;
        int quitAt = 0, cancelledAt = 0;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            MBMetadataDatabase* metadata = MBMetadataDatabase::mainDatabase();
            if (tick == 1) {
                auto* record = new MBMetadata;
                record->setEdited(StaticMetadata_IPTCCity, MBMetadata::stringToKey("Lima"));
                // This path's ID has to fall into the damaged shard, for only then does the record
                // stay unsaved and the next branch begin.
                metadata->setMetadataForURL(MediaServer::server()->urlToID(String("/photos/a.jpg"), false), record);
            } else if (!quitAt && metadata->unsavedChanges().records == 1) {
                // The tick at which the store reports the unsaved record is not fixed, so all
                // later steps count from here. If it is 4, the warning is cancelled at 7, the
                // second Quit comes at 10 and is confirmed at 13.
                quitAt = tick;
                dialogsAfter = app.problemReporter->dialogsShown();
                app.handleMenuMessage(-1);
            } else if (quitAt && tick == quitAt + 3 && !cancelledAt) {
                warnedAtQuit = app.metadataLossWarning != nullptr;
                if (Button* cancel = app.metadataLossWarning ? test::buttonTagged(app.metadataLossWarning, QFApp::KeepRunningTag) : nullptr)
                    test::reportClick(&app, cancel);
                // Set even when no warning or button was found, so the script still reaches its
                // end and the expectations tell what was missing.
                cancelledAt = tick;
            } else if (cancelledAt && tick == cancelledAt + 3) {
                // Keeping the program running must take back the quit and also clear the pointer
                // to the warning.
                keptRunning = !app.quitRequested && !app.metadataLossWarning;
                app.handleMenuMessage(-1);
            } else if (cancelledAt && tick == cancelledAt + 6) {
                // The record is still unsaved, so the earlier answer must not silence the second
                // quit.
                warnedAgain = app.metadataLossWarning != nullptr;
                if (Button* quit = app.metadataLossWarning ? test::buttonTagged(app.metadataLossWarning, QFApp::QuitLosingMetadataTag) : nullptr)
                    test::reportClick(&app, quit);
            } else if (cancelledAt && tick > cancelledAt + 6 && app.saveDialog) {
                // Catalogues are asked about after the metadata warning, if any of them has
                // changed.
                app.answer(SaveDocumentsMessageView::dontSaveAnswerID);
            }
        });
        environment.launchApplication(application);
        // The damaged files were shown once when found; the warning at quit tells what is lost.
        EXPECT_EQ(dialogsAfter, 1);
        // 0 means that the store never reported an unsaved record and no quit was tried.
        EXPECT_GT(quitAt, 0);
        EXPECT_TRUE(warnedAtQuit);
        EXPECT_TRUE(keptRunning);
        EXPECT_TRUE(warnedAgain);
    });
}

// Edits the files did not take are kept in the store; quitting lists them with why.
TEST(QFAppTest, EditsTheFilesDidNotTakeAreListedWithWhyAtQuit)
{
    struct Case {
        orvel_Language language;
        const char* heading;
        const char* kept;
    };
    // The same two failures are shown in three languages, so both the plural form with its number
    // and the closing sentence are checked in each.
    for (const Case& each : { Case { orvel_English, "The edits of 2 files could not be written into them:",
                                  "They are kept and tried again at the next start." },
             Case { orvel_French, "Les modifications de 2 fichiers n'ont pas pu y être écrites :",
                 "Elles sont gardées et seront écrites au prochain démarrage." },
             Case { orvel_German, "Die Änderungen von 2 Dateien konnten nicht in sie geschrieben werden:",
                 "Sie bleiben erhalten und werden beim nächsten Start erneut versucht." } }) {
        // Names the language's heading in the message of a failing expectation.
        SCOPED_TRACE(each.heading);
        inChildProcess([&] {
            AppEnvironment environment;
            std::string warning;
            bool quitWithoutWarning = false;
            auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
                if (tick == 1) {
                    // The language has to be set before Quit, which is when the texts of the
                    // warning are put together.
                    setDefaultLanguage(each.language);
                    MetadataWriteFailures::note(String("/photos/a.jpg"), String("The disk is read-only"));
                    MetadataWriteFailures::note(String("/photos/b.jpg"), String("The system did not allow it (permission denied)"));
                    // Written at last: no longer listed.
                    MetadataWriteFailures::note(String("/photos/c.jpg"), String("The disk is read-only"));
                    // A later success takes the note away, so the heading speaks of 2 files
                    // although 3 were noted.
                    MetadataWriteFailures::written(String("/photos/c.jpg"));
                    app.handleMenuMessage(-1);
                } else if (tick == 3) {
                    if (app.metadataLossWarning) {
                        // The captions are joined in the order in which the views lie in the
                        // window, so the comparison covers the order of the texts too. Buttons and
                        // other views are passed over by the cast.
                        for (View* view : app.metadataLossWarning->contentView->subViews())
                            if (auto* caption = dynamic_cast<Caption*>(view))
                                warning += caption->caption().asCString();
                        // Confirming the loss is what lets this run end; the edits are kept for
                        // the next start all the same.
                        if (Button* quit = test::buttonTagged(app.metadataLossWarning, QFApp::QuitLosingMetadataTag))
                            test::reportClick(&app, quit);
                    } else {
                        quitWithoutWarning = !app.quitRequested;
                    }
                } else if (tick > 3 && app.saveDialog) {
                    app.answer(SaveDocumentsMessageView::dontSaveAnswerID);
                }
            });
            environment.launchApplication(application);
            EXPECT_FALSE(quitWithoutWarning);
            EXPECT_EQ(warning,
                std::string(each.heading) + "\n"
                    "/photos/a.jpg: The disk is read-only\n"
                    "/photos/b.jpg: The system did not allow it (permission denied)\n"
                    + each.kept);
            // The notes are static and outlive the application object.
            MetadataWriteFailures::clear();
        });
    }
}

TEST(QFAppTest, GalleryModelsThatCannotBeSavedAtQuitAreShownAndTheNextQuitLeaves)
{
    inChildProcess([] {
        AppEnvironment environment;
        bool keptRunning = false;
        std::vector<std::string> listed;
        int lastTick = 0;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            lastTick = tick;
            if (tick == 1) {
                // The flag alone makes quitting write the models, without a model having to be
                // edited.
                MBHTMLModel::dirty = true;
                // One rename fails, so the first Quit meets the error and the second one does not.
                FileFaults::failNext(FileStep::rename, 1, ENOSPC, "HTMLModels.xml");
                app.handleMenuMessage(-1);
            } else if (tick == 3) {
                // The notice replaces leaving: by tick 3 the quit has been called off.
                keptRunning = !app.quitRequested;
                // The list of subviews may be changed by others, so it is walked under the view
                // structure's lock.
                ReadLockHold hold(View::structLock());
                for (View* view : app.mainWindow->rootView()->subViews()) {
                    if (auto* report = dynamic_cast<FileListMessageController*>(view)) {
                        for (const String& path : report->paths())
                            listed.push_back(path.asCString());
                    }
                }
            } else if (tick == 4) {
                // Sent with the notice still open, which must not hold this quit back.
                app.handleMenuMessage(-1);
            }
        });
        environment.launchApplication(application);
        EXPECT_TRUE(keptRunning);
        EXPECT_EQ(listed, (std::vector<std::string> { environment.dataFolder() + "/HTMLModels.xml" }));
        // The second Quit comes at tick 4, so the run may take two more ticks and no longer.
        EXPECT_LE(lastTick, 6) << "the second quit leaves";
    });
}

// The paths the file-list notices over the main window show.
std::vector<std::string> listedPaths(ScriptedApp& app)
{
    std::vector<std::string> listed;
    // Held for the whole walk. Only direct children of the root view are looked at, which is where
    // these notices are placed.
    ReadLockHold hold(View::structLock());
    for (View* view : app.mainWindow->rootView()->subViews()) {
        if (auto* report = dynamic_cast<FileListMessageController*>(view)) {
            for (const String& path : report->paths())
                listed.push_back(path.asCString());
        }
    }
    return listed;
}

TEST(QFAppTest, ADamagedGalleryModelsFileIsShownAtTheStart)
{
    inChildProcess([] {
        AppEnvironment environment;
        // The text breaks off inside the root element's tag, so no model can be read from it.
        std::ofstream(environment.dataFolder() + "/HTMLModels.xml") << "<?xml version=\"1.0\"?>\n<OrvelStruct";
        std::vector<std::string> listed;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            if (tick != 1)
                return;
            listed = listedPaths(app);
            app.handleMenuMessage(-1);
        });
        environment.launchApplication(application);
        ASSERT_EQ(listed.size(), 1u);
        // The notice must name the place the damaged file was moved to, not the path where a new
        // one will be written.
        EXPECT_NE(listed[0], environment.dataFolder() + "/HTMLModels.xml");
        EXPECT_TRUE(std::filesystem::exists(listed[0])) << "kept where the dialog says";
    });
}

TEST(QFAppTest, ADamagedPreferencesFileIsShownAtTheStartWhereItIsKept)
{
    inChildProcess([] {
        AppEnvironment environment;
        // This replaces the whole file written by the environment, so the run starts without any
        // of its entries.
        std::ofstream(environment.preferencesFile()) << "<half a preference file";
        std::vector<std::string> listed;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            if (tick != 1)
                return;
            listed = listedPaths(app);
            app.handleMenuMessage(-1);
        });
        environment.launchApplication(application);
        // Exactly one path is expected, so no second notice may come up for another file.
        EXPECT_EQ(listed, (std::vector<std::string> { environment.preferencesFile() + ".unreadable" }));
        EXPECT_TRUE(std::filesystem::exists(environment.preferencesFile() + ".unreadable")) << "kept where it says";
    });
}

TEST(QFAppTest, AfterAnImproperEndWarnsAndListsTheFilesThatDidNotLoad)
{
    inChildProcess([] {
        TemporaryFolder chosen;
        std::filesystem::create_directories(chosen / "Catalogs");
        // Both folders are set by preference: the catalogue folder exists, while the database
        // folder names a path that was never created.
        AppEnvironment environment("<key>MBCatalogPath</key><string>" + std::string(chosen.path()) + "</string>\n"
            + "<key>MBDatabasePath</key><string>" + std::string(chosen / "missing") + "</string>\n"
            // The send button is offered only with a crash server: one that refuses at once.
            + "<key>CrashServerAddress</key><string>http://127.0.0.1:9</string>\n");
        // What a run that was killed while a file loaded leaves behind.
        std::ofstream(environment.runningMarker()) << "Running";
        // The log's content is the path of the file that was being loaded, and it is this text
        // that the list of failed files has to show.
        std::ofstream(environment.dataFolder() + "/QuillframeIntrospectFreeImageImport_0.log") << "/photos/broken.jpg";
        bool warned = false;
        std::vector<std::string> failed;
        bool listHasTheKeys = false;
        bool otherTagIgnored = false;
        bool sendClosesTheWarning = false;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            if (tick != 1)
                return;
            // The pointer is tested before its root view is compared, so a warning that never came
            // is recorded as false.
            warned = app.recoveryWarning && app.recoveryWarning->rootView() == app.mainWindow->rootView();
            RootView* root = app.mainWindow->rootView();
            {
                ReadLockHold hold(View::structLock());
                for (View* view : root->subViews()) {
                    if (auto* dialog = dynamic_cast<QFImportErrorController*>(view)) {
                        for (const String& path : dialog->failedFiles)
                            failed.push_back(path.asCString());
                        // The list must hold the keyboard even though a warning is shown in the
                        // same window.
                        listHasTheKeys = root->firstResponder() == dialog->fileList;
                    }
                }
            }
            if (!app.recoveryWarning)
                return;
            FloatingMessageView* warning = app.recoveryWarning;
            Button* send = test::buttonTagged(warning, QFApp::SendCrashLogTag);
            // A failed ASSERT leaves just this call of the script, before Quit is sent; the run
            // then ends at the tick limit.
            ASSERT_NE(send, nullptr);
            // The application tells the buttons apart by their tag alone: the same button with an
            // unknown number must do nothing, and with its own tag back it must act.
            send->setTag(42);
            test::reportClick(&app, send);
            otherTagIgnored = app.recoveryWarning == warning;
            send->setTag(QFApp::SendCrashLogTag);
            test::reportClick(&app, send);
            // Both sides have to let go: the application's pointer is cleared and the view is no
            // longer linked to the window.
            sendClosesTheWarning = !app.recoveryWarning && !warning->rootView();
            app.handleMenuMessage(-1);
        });
        environment.launchApplication(application);

        EXPECT_TRUE(warned);
        EXPECT_EQ(failed, (std::vector<std::string> { "/photos/broken.jpg" }));
        EXPECT_TRUE(listHasTheKeys);
        EXPECT_TRUE(otherTagIgnored);
        EXPECT_TRUE(sendClosesTheWarning);
        // The chosen folder's "Catalogs" holds the catalogues and the metadata store; the
        // database folder that does not exist gives way to the default one.
        EXPECT_TRUE(std::filesystem::is_directory(chosen / "Catalogs/Metadata"));
        // Nothing may be created at the default place when another folder was chosen.
        EXPECT_FALSE(std::filesystem::exists(environment.catalogueFolder()));
        // The missing folder is not made on the user's behalf; the previews go to the default
        // folder, as the next check shows.
        EXPECT_FALSE(std::filesystem::exists(chosen / "missing"));
        EXPECT_TRUE(std::filesystem::is_directory(environment.dataFolder() + "/PreviewDatabase"));
    });
}

// Gives one preference entry in the form of a stored rectangle: a list of four doubles in the
// order left, top, right, bottom. 40 is written as 40.000000.
std::string rectangleEntry(const char* key, float left, float top, float right, float bottom)
{
    std::string entry = std::string("<key>") + key + "</key><list>";
    for (float value : { left, top, right, bottom })
        entry += "<double>" + std::to_string(value) + "</double>";
    return entry + "</list>\n";
}

// The thesaurus window, hidden from the start, is shown in front with its tree taking the keys.
TEST(QFAppTest, WindowThesaurusShowsTheThesaurusWindowInFront)
{
    inChildProcess([] {
        AppEnvironment environment;
        bool hiddenAtStart = false;
        bool shown = false;
        bool inFront = false;
        bool treeHasKeys = false;
        bool hiddenAfterClose = false;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            if (tick == 1) {
                MBThesaurusFloatingView* panel = app.thesaurusWindow;
                // Without a panel the run is ended at once, and the flags still at false report
                // the failure instead of a null access.
                if (!panel) {
                    app.handleMenuMessage(-1);
                    return;
                }
                hiddenAtStart = !panel->isVisible();
                app.handleMenuMessage(QFApp::thesaurusWindowCommand);
                RootView* root = app.mainWindow->rootView();
                shown = panel->isVisible();
                {
                    ReadLockHold hold(root->structLock());
                    // Later subviews are drawn over earlier ones, so the last one is in front.
                    inFront = !root->subViews().empty() && root->subViews().back() == panel;
                }
                std::vector<ColumnListView*> columns = panel->treeView->columnList();
                // The keys go to the first column of the tree and not to the panel itself.
                treeHasKeys = !columns.empty() && root->firstResponder() == columns.front();
                panel->close();
                // Closing hides the panel without giving it up, so it can still be asked and shown
                // again.
                hiddenAfterClose = !panel->isVisible();
                app.handleMenuMessage(-1);
            }
        });
        environment.launchApplication(application);

        EXPECT_TRUE(hiddenAtStart);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(inFront);
        EXPECT_TRUE(treeHasKeys);
        EXPECT_TRUE(hiddenAfterClose);
    });
}

TEST(QFAppTest, AboutAndPreferencesOpenOnceAndGrowASmallMainWindow)
{
    inChildProcess([] {
        // The window starts 500 wide (540 - 40) and 300 high (350 - 50), too narrow for either
        // panel.
        AppEnvironment environment(rectangleEntry("windowRect", 40, 50, 540, 350));
        Rectangle start {};
        Rectangle afterAbout {};
        Rectangle aboutFrame {};
        Rectangle afterPreferences {};
        Rectangle panelFrame {};
        bool samePanel = false;
        bool aboutFirstResponder = false;
        int tabsRoom = -1;
        auto* application = new ScriptedApp([&](ScriptedApp& app, int tick) {
            if (tick == 1) {
                start = app.mainWindow->frame();
                app.handleMenuMessage(-2);
                aboutFirstResponder = app.mainWindow->rootView()->firstResponder() == currentAbout;
                // The second call must find the about window open and leave the main window's size
                // as the first call made it.
                app.handleMenuMessage(-2);
                afterAbout = app.mainWindow->frame();
                aboutFrame = currentAbout ? currentAbout->frame() : Rectangle {};
                app.handleMenuMessage(-3);
                FloatingView* first = app.preferencesPanel;
                MBPreferencesController* controller = app.preferencesController;
                // Closed and asked for again, the panel has to come back as the same object with
                // the same controller, so its panes are not built twice.
                first->close();
                app.handleMenuMessage(-3);
                samePanel = app.preferencesPanel == first && app.preferencesController == controller
                    && first->isVisible();
                afterPreferences = app.mainWindow->frame();
                panelFrame = first->frame();
                Rectangle content = first->contentView->frame();
                // The width left in the panel once its tabs are shown in full; below 0 a title
                // would be cut off. The start value of -1 fails too if this line is never reached.
                tabsRoom = int(content.right - content.left) - controller->widthForWholeTabs();
                app.handleMenuMessage(-1);
            }
        });
        environment.launchApplication(application);

        EXPECT_EQ(start, (Rectangle { 40, 50, 540, 350 }));
        // The left edge stays at 40, and 640 more gives 680. The height of 300 is already enough,
        // so the bottom stays at 350.
        EXPECT_TRUE(aboutFirstResponder);
        // 640 x 300 at least, whatever the about window's own size.
        EXPECT_EQ(afterAbout, (Rectangle { 40, 50, 680, 350 }));
        EXPECT_GT(aboutFrame.bottom, 0);
        EXPECT_TRUE(samePanel);
        // At least 650 wide, and wider where its tabs' titles need it.
        float panelWidth = panelFrame.right - panelFrame.left;
        EXPECT_GE(panelWidth, 650);
        EXPECT_GE(tabsRoom, 0);
        // Whole, as high as its panes need: the window grows to hold it with a margin.
        EXPECT_EQ(panelFrame, (Rectangle { 50, 72, 50 + panelWidth, 577 }));
        // The window becomes 70 wider than the panel, which starts at 50, leaving 20 on its right.
        // With a panel of 650 the right edge is at 40 + 650 + 70 = 760. The height grows to 600,
        // which puts the bottom at 650, as the earlier bottom of 350 is smaller.
        EXPECT_EQ(afterPreferences, (Rectangle { 40, 50, 40 + panelWidth + 70, std::max(50 + 600.0f, afterAbout.bottom) }));
    });
}

} // namespace
