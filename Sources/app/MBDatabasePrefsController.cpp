/*
 * Shows two folder paths and runs one optimisation of the preview cache at a time. The view tree
 * comes from an embedded template, its parts are looked up by ID, and handle() sends their clicks
 * and the folder panels' answers to the right step. A run starts on the main thread, while its
 * progress and its end are reported from the optimiser's thread. The two sides meet in the atomic
 * abort flag and in m_running, which is guarded by m_runMutex and which the destructor waits on.
 */
#include "app/MBDatabasePrefsController.h"

#include "core/List.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "media/MediaPreviewCacheOptimizer.h"
#include "media/MediaServer.h"
#include "platform/linux/AbstractApplication.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/Language.h"
#include "platform/linux/SysDialogBox.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "resources/EmbeddedResources.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/ProgressBar.h"
#include "ui/TextField.h"
#include "ui/TextFieldSkin.h"

namespace orvel {

namespace {

// These tags travel with the folder panel and come back in its answer's identifier, which is how
// folderChosen() tells the two requests apart.
constexpr const char* catalogsRequest = "catalogs";
constexpr const char* databasesRequest = "databases";

String inPersistentDataFolder(const char* name)
{
    String path = appPersistentDataPath();
    // "/data" and "/data/" both give "/data/Catalogs". An empty folder gets no slash, so the
    // result is then the bare name.
    if (!path.isEmpty() && path.unitAt(path.length() - 1) != '/')
        path += "/";
    path += name;
    return path;
}

template<typename ViewClass>
ViewClass* findPart(View* root, const char* id)
{
    View* found = root->findSubViewWithStringID(id);
    // Null both when the ID is missing and when the view has another type, so callers have to
    // check.
    auto* part = dynamic_cast<ViewClass*>(found);
    // The tree keeps the view; the search's reference is not needed.
    if (found)
        found->release();
    return part;
}

void showFolder(TextField* field, const String& path)
{
    WriteLockHold hold(field->controlLock());
    // Read-only, because a path is meant to change only through the folder panel, which also
    // stores it.
    field->editFlags |= TextFieldReadOnly;
    field->setStringValue(path, 0, false);
}

void setEnabled(Button* button, bool enabled)
{
    button->enabled = enabled;
    button->refresh(false);
}

} // namespace

String MBDatabasePrefsController::defaultCatalogPath() { return inPersistentDataFolder("Catalogs"); }

String MBDatabasePrefsController::defaultDatabasePath() { return inPersistentDataFolder("PreviewDatabase"); }

MBDatabasePrefsController::MBDatabasePrefsController(MediaBrowser* browser, View* pane)
    : m_browser(browser)
{
    auto* views = new List;
    views->retain();
    View::viewsFromXMLString(embeddedResource("templates/DatabasePrefs.xml").data(), *views);
    m_root = views->length() ? dynamic_cast<View*>(views->objectAtPosNoRetain(0)) : nullptr;
    if (m_root) {
        // The handler is set before the tree joins the pane, so no control is on show without one.
        m_root->setMessageHandlerSubViews(this);
        m_root->link(pane);
        findViews();
    }
    views->release();
    // Without these parts the pane stays unfilled. The reveal, new-folder and abort buttons may be
    // missing: handle() merely compares against them.
    if (!m_catalogField || !m_databaseField || !m_optimizeArea || !m_optimizeButton || !m_progressBar)
        return;
    // A default is only displayed here; a path is written to the preferences once the user picks a
    // folder.
    showFolder(m_catalogField, Preferences::stringValue("MBCatalogPath", defaultCatalogPath()));
    showFolder(m_databaseField, Preferences::stringValue("MBDatabasePath", defaultDatabasePath()));
    m_optimizeArea->setVisible(false);
}

MBDatabasePrefsController::~MBDatabasePrefsController()
{
    removeFromAllBroadcasters();
    std::unique_lock<std::mutex> hold(m_runMutex);
    if (m_running) {
        // The next progress report returns false because of this flag. The wait lets go of the
        // mutex meanwhile, so that cacheOptimizerProgessDone() can take it and clear m_running.
        m_abortRequested = true;
        m_runEnded.wait(hold, [this] { return !m_running; });
    }
}

void MBDatabasePrefsController::findViews()
{
    m_catalogField = findPart<TextField>(m_root, "catalogLocation");
    m_revealCatalog = findPart<Button>(m_root, "revealCatalog");
    m_newCatalogFolder = findPart<Button>(m_root, "setNewLocationCatalog");
    m_optimizeButton = findPart<Button>(m_root, "optimizeDatabases");
    m_optimizeArea = findPart<View>(m_root, "optimizeArea");
    m_progressBar = findPart<ProgressBar>(m_root, "optimizeProgress");
    m_abortButton = findPart<Button>(m_root, "optimizeAbort");
    m_databaseField = findPart<TextField>(m_root, "databaseLocation");
    m_newDatabaseFolder = findPart<Button>(m_root, "setNewLocationDatabase");
    m_revealDatabase = findPart<Button>(m_root, "revealDatabase");
}

void MBDatabasePrefsController::handle(Message* message)
{
    if (message->id() == SysDialogBoxMessage::messageID) {
        // A cancelled panel changes nothing, and of several paths only the first counts.
        auto* answer = static_cast<SysDialogBoxMessage*>(message);
        if (answer->ok && !answer->paths.empty())
            folderChosen(answer->identifier, answer->paths.front());
        return;
    }
    if (message->id() != ControlMessage::controlActionID)
        return;
    Control* control = static_cast<ControlMessage*>(message)->control;
    // The progress bar is a control too, but its messages are not requests. Past this line control
    // is not null, so a part missing from the template can't match below.
    if (!control || control == m_progressBar)
        return;
    if (control == m_revealCatalog && m_catalogField)
        ApplicationService::revealFileWorkspace(m_catalogField->stringValue(0));
    else if (control == m_revealDatabase && m_databaseField)
        ApplicationService::revealFileWorkspace(m_databaseField->stringValue(0));
    else if (control == m_newCatalogFolder)
        askForFolder(catalogsRequest);
    else if (control == m_newDatabaseFolder)
        askForFolder(databasesRequest);
    else if (control == m_optimizeButton)
        optimizeDatabases();
    else if (control == m_abortButton)
        m_abortRequested = true;
}

void MBDatabasePrefsController::askForFolder(const char* requestTag)
{
    // The request runs its panel at a later main tick and releases itself.
    new SysDialogBox(SysDialogBoxChooseFolder, this, tableText(501), tableText(410), requestTag, {});
}

// Any tag but the database folder's names the catalogue folder.
void MBDatabasePrefsController::folderChosen(const String& requestTag, const String& path)
{
    bool database = requestTag == databasesRequest;
    TextField* field = database ? m_databaseField : m_catalogField;
    if (!field)
        return;
    showFolder(field, path);
    // Stores the text the field now holds, so that the pane and the preferences agree.
    Preferences::setStringValue(database ? "MBDatabasePath" : "MBCatalogPath", field->stringValue(0));
}

void MBDatabasePrefsController::setQuitBlocked(bool blocked)
{
    ApplicationService* service = ApplicationService::getApplicationService();
    // A count, not a switch: if something else holds quitting back as well, 2 goes down to 1 and
    // it stays blocked. Each true therefore needs exactly one false. The addition is atomic
    // because the decrease comes from the optimiser's thread.
    if (AbstractApplication* application = service ? service->application() : nullptr)
        application->quitBlocked.fetch_add(blocked ? 1 : -1);
}

void MBDatabasePrefsController::optimizeDatabases()
{
    if (m_starting || !m_optimizeButton)
        return;
    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    if (!cache)
        return;
    {
        // Test and set happen under one hold, so two calls can't both start a run. The cache is
        // checked earlier, when there is nothing to undo yet.
        std::lock_guard<std::mutex> hold(m_runMutex);
        if (m_running)
            return;
        m_running = true;
    }
    // Turns away a nested call until this one returns, even if a very short run has already
    // cleared m_running.
    m_starting = true;
    setEnabled(m_optimizeButton, false);
    m_progressBar->setDoubleValue(0.0, 0, false);
    m_optimizeArea->setVisible(true);
    // Otherwise an Abort from the previous run would stop this one at its first report. All of the
    // preparation comes before the optimiser is made, since its thread may report, or even finish,
    // at once.
    m_abortRequested = false;
    setQuitBlocked(true);
    // Starts its own thread and deletes itself when done.
    new MediaPreviewCacheOptimizer(cache, this);
    m_starting = false;
}

bool MBDatabasePrefsController::cacheOptimizerProgessHandler(double fraction)
{
    m_progressBar->setDoubleValue(fraction, 0, true);
    // False asks the optimiser to stop, so an Abort takes effect at the next report, not at the
    // click.
    return !m_abortRequested;
}

void MBDatabasePrefsController::cacheOptimizerProgessDone()
{
    // The controls are restored before m_running is cleared: once it is false, a waiting
    // destructor may go on and the members are gone.
    setQuitBlocked(false);
    m_optimizeArea->setVisible(false);
    setEnabled(m_optimizeButton, true);
    std::lock_guard<std::mutex> hold(m_runMutex);
    m_running = false;
    // Notified with the mutex still held, so the destructor can't wake and destroy the condition
    // variable during this call.
    m_runEnded.notify_all();
}

bool MBDatabasePrefsController::isOptimizing() const
{
    std::lock_guard<std::mutex> hold(m_runMutex);
    return m_running;
}

} // namespace orvel
