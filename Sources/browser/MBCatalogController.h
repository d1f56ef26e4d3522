#pragma once

#include "catalog/MediaBrowserLibraryChangeListener.h"
#include "core/List.h"
#include "core/MessageHandler.h"
#include "core/String.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "ui/ColumnListSource.h"

namespace orvel {

class ColumnListView;
class MediaBrowser;
class MediaBrowserLibrary;

// The catalogues panel in the Catalogs zone: one row per open catalogue, the selected one
// current. Selecting a row, and adding what was dropped on a row or on the empty part of the
// list, take effect at the next main tick. Made without a browser it builds nothing (the
// deletion dialog's tests).
class MBCatalogController : public ColumnListSource,
                            public MessageHandler,
                            public MediaBrowserLoadingPercentListener,
                            public ApplicationMainThreadPeriodical {
public:
    static constexpr int newCatalogTag = 1000;

    explicit MBCatalogController(MediaBrowser* browser = nullptr);
    virtual ~MBCatalogController();
    MBCatalogController(const MBCatalogController&) = delete;
    MBCatalogController& operator=(const MBCatalogController&) = delete;

    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void objectsDropped(ColumnListView*, int row, const std::vector<Object*>&, int, UndoAction**) override;
    void objectsDeleteSelection(ColumnListView*, UndoAction**) override;
    void notifySelectionChanged(ColumnListView*) override;
    bool acceptDropOver(ColumnListView*, int row) override;
    bool supportEditField(ColumnListView*) override { return true; }
    void renameObject(ColumnListView*, Object* catalogue, String name) override;
    bool canPasteCurrentClipboard(ColumnListView*) override;
    void objectsPaste(ColumnListView*) override;
    void notifyDropFinished(ColumnListView*) override;

    // A new empty catalogue, made current; with a name it is renamed to it, without one its
    // name is opened for editing.
    virtual void addCatalog(String* name);
    virtual void duplicateCatalog();
    virtual void refreshCatalogs();
    // Lists the catalogues again with the current one selected: one added by other means
    // than the panel shows at once.
    void showCurrentCatalogue();
    void handle(Message*) override;
    // The deletion dialog erased the catalogue: the list is read again from its first row.
    virtual void notifyCatalogErased();
    void notifyLibraryLoadingPercentChanged() override;
    void mainThreadSpendTime() override;
    virtual void buildUI();

    ColumnListView* listView { nullptr };
    bool uiBuilt { false };
    List pendingObjects;
    int dropRow { -1 };
    bool moveFlag { false };
    // Retained or null; main thread, between lock() and unlock().
    MediaBrowserLibrary* requestedCatalogue { nullptr };
    MediaBrowserLibrary* dropSource { nullptr };
    MediaBrowser* browser { nullptr };

private:
    void applyRequestedCatalogue();
    void applyPendingDrop();
};

} // namespace orvel
