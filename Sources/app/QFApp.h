#pragma once

#include "browser/WorkspacesTrackChanges.h"
#include "core/Listener.h"
#include "core/Rectangle.h"
#include "core/Timer.h"
#include "media/EditsJournalReplay.h"
#include "platform/linux/AbstractApplication.h"
#include "platform/linux/Language.h"
#include "platform/linux/Menu.h"

#include <vector>

namespace orvel {

class CatalogueProblemReporter;
class FloatingMessageView;
class FloatingView;
class List;
class MBPreferencesController;
class MBThesaurusFloatingView;
class MediaBrowser;
class MenuBar;
class ResizeWindowBoxView;
class RootView;
class SaveDocumentsMessageView;
class TitleBarView;
class Window;
class WorkspaceEditView;
class WorkspaceSuperView;

// The application object: lives from `orvel_main` to the end of the process. It starts the
// user interface (splash, main window, working area), is the last stop of every menu command,
// asks about modified catalogues before the program quits and saves what the program keeps
// across runs when it ends. Main thread.
class QFApp : public AbstractApplication, public Listener, public WorkspacesTrackChanges {
public:
    // The program's build, compared by the update check and sent with crash reports.
    static constexpr int buildNumber = 16;
    static constexpr const char* versionText = "VERSION 1.2.1";
    static constexpr const char* versionNumber = "1.2.1";

    // Tags of the controls that report to the application.
    enum ControlTag : int {
        MinimizeTag = 1,
        ZoomTag = 2,
        SendCrashLogTag = 6,
        // The buttons of the warning that metadata changes would be lost at quit.
        QuitLosingMetadataTag = 7,
        KeepRunningTag = 8,
    };
    // A command id above this one selects the workspace of index id - workspaceCommandBase.
    static constexpr int workspaceCommandBase = 2000000;
    // Window > "Thesaurus...": shows the thesaurus window made at start.
    static constexpr int thesaurusWindowCommand = -305;

    QFApp();
    ~QFApp() override;

    // Starts the application: startApp().
    void didFinishLaunching() override;
    // Saves what the application keeps across runs, deletes its windows, saves the catalogues
    // the user chose and closes every catalogue; opens the download page when one was chosen.
    void willTerminate() override;
    // Later, once answered, when metadata changes that the store could not save would be lost
    // (the warning) or catalogues are modified (the save dialog); otherwise now.
    int wantsTerminate() override;
    // The recovery copies of modified catalogues take their last changes; false, keeping
    // nothing, when no catalogue is modified.
    bool keepForRecoveryAtSignal() override;
    // Hands the files to the media browser as a drop.
    void openFiles(List&) override;
    void handleMenuMessage(int menuID) override;
    void updateMenuItem(MenuItem*) override;
    // The save dialog's answers and the application's own controls.
    void handle(Message*) override;

    virtual void showAbout();
    virtual void showPreferences();
    // Adds the three built-in workspaces when the workspace list is empty.
    virtual void setupDefaultWorkspaces();
    // The workspace list or a name changed: the menu bar is built again.
    void notifyWorkspacesChanged(WorkspaceEditView*) override;

    // The look, the text fields' lists and the tooltips; the splash; initUI().
    void startApp();
    void showSplash();
    // Opens the stores and builds the main window with everything in it.
    void initUI();
    // Describes the menus and installs them with the host and in the main window's bar.
    void buildMenu();

    // The seven menus of the menu bar, in the current text table; the View menu lists the
    // workspaces.
    static std::vector<Menu> menuBarMenus();

    // The user guide the program is installed with (share/quillframe/guide/index.html of its
    // prefix), else the one of the source tree it was built from (a program run from its
    // build folder); empty when neither exists.
    static String userGuidePath(const String& programPath);

    // Posts the crash reports of the previous runs in the background, with this
    // installation's identifier.
    void sendCrashLog();
    // Made at the first call and kept in the preference "InstallationID": random, it names
    // this installation and nothing else.
    static String installationID();

    // The page that the update window's "Download" chose, opened in the web browser when the
    // program ends. Main thread.
    String downloadAddress;

    // Made by initUI() and deleted by willTerminate(); null outside.
    Window* mainWindow { nullptr };
    Window* splashWindow { nullptr };
    // Owned by the view tree once made.
    TitleBarView* titleBar { nullptr };
    MenuBar* menuBar { nullptr };
    ResizeWindowBoxView* resizeBox { nullptr };
    WorkspaceSuperView* workspaceView { nullptr };
    WorkspaceEditView* workspaceEditView { nullptr };
    MBThesaurusFloatingView* thesaurusWindow { nullptr };
    // Owned.
    MediaBrowser* mediaBrowser { nullptr };
    CatalogueProblemReporter* problemReporter { nullptr };
    // Open dialogs, or null.
    SaveDocumentsMessageView* saveDialog { nullptr };
    FloatingMessageView* recoveryWarning { nullptr };
    // The edits an earlier run left unwritten that came back at this start.
    EditsJournalReplay::Outcome cameBack;
    FloatingMessageView* metadataLossWarning { nullptr };
    // The user chose to quit although metadata changes are lost; until the quit is cancelled.
    bool metadataLossAccepted { false };
    // Made on first use and kept.
    FloatingView* preferencesPanel { nullptr };
    MBPreferencesController* preferencesController { nullptr };

    // The save dialog's answer: whether to save, and which catalogues (retained).
    bool saveAtQuit { false };
    // The gallery models could not be saved at a quit, and the user was told.
    bool galleryModelsFailureShown { false };
    List* cataloguesToSave { nullptr };

    Timer startupTimer;

private:
    void makeMainWindow();
    void makeTitleBar(float width);
    void showRecoveryWarning();
    void showImportErrors();
    void closeSaveDialog();
    // True when the store holds changes it could not save, or edits that files did not take:
    // the warning is shown.
    bool warnOfMetadataLoss(RootView* root);
    void closeMetadataLossWarning();
    void answerMetadataLoss(bool quit);
    // Saves the catalogues chosen in the save dialog while the window can still show what
    // failed; false when one could not be saved. The modified catalogues not chosen are
    // discarded.
    bool saveChosenCatalogues();
    static void discardUnsavedCatalogues();
    void saveCurrentCatalogue();
    bool currentCatalogueDirty();
    void showWorkspaceEditor();
    void showThesaurusWindow();
    void openDocumentation();
    // Saves changed gallery models before a quit; false, with the user told why, when they
    // could not be saved the first time.
    bool galleryModelsKeptOrSaved();
    // The gallery models file that the start could not read, shown in the main window.
    void showGalleryModelsProblem();
    // A preference file that could not be read, and where it is kept.
    void showPreferencesProblem();
    // The preferences panel's width: at least `narrowest`, and wide enough for its tabs' titles.
    float preferencesPanelWidth(float narrowest);
    // Grows the main window to at least this size; true when it changed.
    bool growMainWindow(float width, float height);
};

} // namespace orvel
