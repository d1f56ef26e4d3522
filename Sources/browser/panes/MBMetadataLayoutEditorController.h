#pragma once

#include "browser/panes/MetadataFieldLists.h"
#include "catalog/CustomMetadataLayout.h"
#include "core/MessageHandler.h"
#include "ui/PullDownMenuChangeListener.h"

#include <vector>

namespace orvel {

class Button;
class Caption;
class MBPaneHost;
class MediaBrowserLibrary;
class PopupButton;
class PullDownMenu;
class SplitView;
class TextField;
class View;

// The "Metadata Layout" page of the preferences window: edits the custom layouts of the
// catalogue that was current when it took them. A pop-up chooses the layout, two lists show the
// fields available and the layout's own, between which fields are dragged; every change is
// written back into that catalogue at the next main tick, and the panes rebuild their menus.
class MBMetadataLayoutEditorController : public MetadataFieldLists,
                                         public MessageHandler,
                                         public PullDownMenuChangeListener {
public:
    enum Tag : int {
        layoutPopupTag = 1000,
        addTag = 1001,
        removeTag = 1002,
        addAllTag = 1003,
        removeAllTag = 1004,
        nameTag = 1005,
        copyToCatalogTag = 1006,
    };

    // `host` (may be null) hears of the layout changes.
    MBMetadataLayoutEditorController(MBPaneHost* host, View* page);
    ~MBMetadataLayoutEditorController() override;

    MBMetadataLayoutEditorController(const MBMetadataLayoutEditorController&) = delete;
    MBMetadataLayoutEditorController& operator=(const MBMetadataLayoutEditorController&) = delete;

    // Another catalogue became current: its layouts are taken, a change not yet written back
    // is dropped (it belonged to the other catalogue).
    virtual void reset();
    virtual void updateUI();
    void handle(Message*) override;
    virtual void refreshMetadataFields();
    virtual void buildLists();
    virtual void rebuildPopup();
    void pullDownMenuWillOpen(PullDownMenu*) override;
    // Appends the layout being edited to the open catalogue at that position, its personal
    // fields matched by name.
    void copyCurrentLayoutToCatalog(int catalogIndex);
    static String metadataTypeToString(int group);

    // The catalogue the layouts came from and go back to; retained.
    MediaBrowserLibrary* sourceCatalogue() const { return m_source; }

    MBPaneHost* host { nullptr };
    View* pageView { nullptr };
    PopupButton* layoutPopup { nullptr };
    Button* removeButton { nullptr };
    Button* addAllButton { nullptr };
    Button* removeAllButton { nullptr };
    PullDownMenu* copyToCatalogMenu { nullptr };
    TextField* layoutNameField { nullptr };
    SplitView* splitView { nullptr };
    Caption* instructionCaption { nullptr };
    // The layout's own fields are the chosen ones.
    ListView*& layoutList { chosenList };
    List& layoutFields { chosenFields };
    std::vector<CustomMetadataLayout> layouts;
    int currentLayout { 0 };

protected:
    MediaBrowserLibrary* retainFieldCatalogue() override;
    // The layout list into the layout being edited, and on into the source catalogue.
    void writeBack() override;

private:
    void takeLayoutsOfCurrentCatalogue();
    // Writes `layouts` into the source catalogue and tells the host.
    void storeLayouts(bool resetChoice, bool fields);
    void showEditing(bool shown);

    MediaBrowserLibrary* m_source { nullptr };
};

} // namespace orvel
