#pragma once

#include "core/Listener.h"
#include "ui/ColumnListSource.h"

namespace orvel {

class Button;
class ColumnListView;
class FloatingMessageView;
class GallerySources;
class List;
class MediaBrowserLibrary;
class RootView;
class TextField;
struct MenuItem;

// The "Export HTML" dialog of a browser window: the list of gallery models (new, reorder,
// rename in place, delete), what to publish, whether the media are converted and copied, the
// gallery's name, and Export, which asks for a destination folder and starts the export run
// of the selected model. One per browser window, kept between showings.
class MBHTMLModelExportController : public Listener, public ColumnListSource {
public:
    // The browser window's menu command that shows the dialog.
    static constexpr int exportMenuID = -116;

    explicit MBHTMLModelExportController(GallerySources* sources);
    ~MBHTMLModelExportController() override;

    // The menu command: enabled while the model list exists; shows the dialog over `root`.
    static bool answersMenuCommand(int menuID) { return menuID == exportMenuID; }
    void updateMenuItem(MenuItem* item);
    bool handleMenuMessage(int menuID, RootView* root);

    void show(RootView* root);
    void refresh();
    // Control messages of the buttons and the destination panel's answer.
    void handle(Message*) override;

    // Model list.
    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void objectsReplacedBy(ColumnListView*, const std::vector<Object*>& objects) override;
    void objectsDeleteSelection(ColumnListView*, UndoAction**) override;
    bool supportEditField(ColumnListView*) override { return true; }
    void renameObject(ColumnListView*, Object* model, String name) override;
    void notifySelectionChanged(ColumnListView*) override;

    // The test of the Export button: a model is selected and the chosen source is not empty
    // (else a message says what is missing).
    bool checkCanExportNow();
    // Starts the export of the first selected model into `folder`.
    void exportInto(const String& folder);
    // A new model at the end of the list, selected.
    void newModel();

    FloatingMessageView* window() const { return m_window; }
    GallerySources* sources() const { return m_sources; }
    ColumnListView* modelList() const { return m_list; }
    Button* exportCompleteCatalog { nullptr };
    Button* exportSelectedGroup { nullptr };
    Button* exportSelectedClips { nullptr };
    Button* exportAll { nullptr };
    Button* dontExportMedia { nullptr };
    Button* newModelButton { nullptr };
    Button* editModelButton { nullptr };
    Button* exportButton { nullptr };
    TextField* galleryName { nullptr };

private:
    void build();
    void updateUI();
    // The sources the radio buttons choose, as a new list retained for the caller.
    List* gatherSources(MediaBrowserLibrary* catalogue);
    void showError(int textSlot);
    Object* firstSelectedModel();

    GallerySources* m_sources;
    FloatingMessageView* m_window { nullptr };
    ColumnListView* m_list { nullptr };
};

} // namespace orvel
