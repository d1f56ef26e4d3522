#pragma once

#include "core/Listener.h"
#include "core/String.h"
#include "media/MediaPreviewCacheOptimizerProgressHandler.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orvel {

class Button;
class MediaBrowser;
class ProgressBar;
class TextField;
class View;

// The Databases tab of the preferences window: where the catalogues and the preview database
// live (a new folder counts from the next start; nothing is moved) and the optimisation of the
// preview database, with its progress and Abort. Main thread, except the optimiser's reports,
// which arrive on its own thread.
class MBDatabasePrefsController : public Listener, public MediaPreviewCacheOptimizerProgressHandler {
public:
    // The folders used when none was chosen: in the persistent data folder.
    static String defaultCatalogPath();
    static String defaultDatabasePath();

    MBDatabasePrefsController(MediaBrowser* browser, View* pane);
    // Waits for an optimisation under way, which reports to this controller, after asking it
    // to stop.
    ~MBDatabasePrefsController() override;
    MBDatabasePrefsController(const MBDatabasePrefsController&) = delete;
    MBDatabasePrefsController& operator=(const MBDatabasePrefsController&) = delete;

    // The pane's controls and the answers of the folder panels.
    void handle(Message*) override;
    void optimizeDatabases();
    bool cacheOptimizerProgessHandler(double fraction) override;
    void cacheOptimizerProgessDone() override;

    bool isOptimizing() const;

    View* rootView() const { return m_root; }
    TextField* catalogField() const { return m_catalogField; }
    TextField* databaseField() const { return m_databaseField; }
    Button* optimizeButton() const { return m_optimizeButton; }
    View* optimizeArea() const { return m_optimizeArea; }
    ProgressBar* progressBar() const { return m_progressBar; }
    Button* abortButton() const { return m_abortButton; }

private:
    void findViews();
    void askForFolder(const char* requestTag);
    void folderChosen(const String& requestTag, const String& path);
    void setQuitBlocked(bool blocked);

    View* m_root { nullptr };
    MediaBrowser* m_browser;
    bool m_starting { false };
    std::atomic<bool> m_abortRequested { false };
    TextField* m_catalogField { nullptr };
    Button* m_revealCatalog { nullptr };
    Button* m_newCatalogFolder { nullptr };
    Button* m_optimizeButton { nullptr };
    View* m_optimizeArea { nullptr };
    ProgressBar* m_progressBar { nullptr };
    Button* m_abortButton { nullptr };
    TextField* m_databaseField { nullptr };
    Button* m_newDatabaseFolder { nullptr };
    Button* m_revealDatabase { nullptr };

    mutable std::mutex m_runMutex;
    std::condition_variable m_runEnded;
    bool m_running { false };
};

} // namespace orvel
