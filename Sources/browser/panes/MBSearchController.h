#pragma once

#include "catalog/MediaFileFindConditionBlock.h"
#include "core/MessageHandler.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "media/MediaType.h"
#include "browser/panes/MBMetadataMenu.h"
#include "platform/linux/MenuItem.h"
#include "ui/ViewChangeSpy.h"

#include <map>
#include <vector>

namespace orvel {

class BoxView;
class Button;
class Caption;
class LineView;
class MBPaneHost;
class MBThesaurusTreeView;
class PopupButton;
class ScrollView;
class TextField;
class View;

// One row of the search pane.
struct MBSearchField {
    Caption* caption { nullptr };
    PopupButton* conditionPopup { nullptr };
    TextField* valueField { nullptr };
    int metadataID { 0 };
};

// The search pane of the Find zone: a form with one condition per metadata field and a keyword
// tree. Every change of the form rebuilds the last block of the condition list, by which the
// preview grid filters its items; "AND" and "OR" freeze the block and open a new one, and the
// list becomes a smart group or fills the form again from the selected one.
class MBSearchController : public MessageHandler, public ViewChangeSpy {
public:
    enum Tag : int {
        clearTag = 1000,
        andTag = 1001,
        orTag = 1002,
        conditionTag = 1003,
        valueTag = 1004,
        matchTag = 1005,
        smartFolderTag = 1006,
        backTag = 1007,
        metadataPopupTag = 1008,
        keywordModeTag = 1009,
    };
    enum MatchChoice : int {
        matchAll = 1,
        matchAny = 2,
    };

    MBSearchController(View* zone, MBPaneHost* host);
    ~MBSearchController() override;

    MBSearchController(const MBSearchController&) = delete;
    MBSearchController& operator=(const MBSearchController&) = delete;

    void handle(Message*) override;
    virtual void writePreferences();
    // A copy of the condition list, for the grid; any thread.
    virtual void gradConditions(std::vector<MediaFileFindConditionBlock>& blocks);
    // Rebuilds every row from the current catalogue's fields.
    virtual void buildFields();
    virtual void rebuildMetadataPopup(bool resetChoice);
    // The folders panel's selection changed: a smart group fills the form.
    virtual void folderSelectionChanged();
    // Fills the form with "Is Equal To" conditions on the item's kind, codec, size and, by kind,
    // dimensions and duration, over the whole catalogue.
    virtual void findSimilarFiles(MediaType type, String codec, long long fileSize, int width, int height,
        double duration);
    void viewFrameChanged(View* zone) override;
    virtual void newBlock(bool extend);
    // Rebuilds the last block from the form and shows the whole list.
    virtual void buildConditionList();
    virtual void updateEnabledFields();
    virtual void updateFieldsVisibilty();
    virtual void resetFields();
    virtual void keywordsTreeViewSelectionChanged();

    bool canCreateSmartFolder();
    bool canUpdateSmartFolder();
    // Puts the list into the selected smart group, or makes a new smart group "Untitled" of it.
    void createSmartFolder();
    void reset(bool recalibrate);
    // The last block back into the form.
    void conditionListToFields();

    // A File Size text with a unit ("1.5 MB", "2kb") as a number of bytes, rounded to the
    // nearest byte; the text without its unit when the amount is negative or out of range, and
    // unchanged without a unit. Expects the stored form (MediaFileFindConditionBlockField).
    static String sizeInBytes(const String& folded);

    int choice() const { return m_metadataChoice.choice(); }
    void setChoice(int choice);

    MBPaneHost* host { nullptr };
    View* zoneView { nullptr };
    std::vector<MediaFileFindConditionBlock> conditionBlocks;
    Caption* conditionsCaption { nullptr };
    BoxView* bottomBar { nullptr };
    BoxView* conditionsBar { nullptr };
    View* blockButtonsView { nullptr };
    MBThesaurusTreeView* keywordTree { nullptr };
    Button* clearButton { nullptr };
    Button* orButton { nullptr };
    Button* andButton { nullptr };
    Button* smartFolderButton { nullptr };
    Button* backButton { nullptr };
    ScrollView* fieldsScrollView { nullptr };
    View* fieldsView { nullptr };
    PopupButton* matchPopup { nullptr };
    PopupButton* metadataPopup { nullptr };
    PopupButton* keywordModePopup { nullptr };
    std::map<int, LineView*> groupLines;
    std::map<int, Caption*> groupCaptions;
    bool smartFolderButtonHiddenForSize { false };
    bool ignoreTreeNotifications { false };
    // Guards `conditionBlocks` and the row containers.
    RWLock conditionsLock;
    std::map<int, TextField*> valueFields;
    std::map<int, PopupButton*> conditionPopups;
    std::vector<MBSearchField> searchFields;
    bool searching { false };
    bool filledFromGroup { false };

    virtual void buildUI();

private:
    void searchRun();
    void showConditionsText();
    bool searchActive();
    void recalibrateGrid();
    int keywordFlags() const;
    void setConditionOf(PopupButton* popup, int condition);
    int conditionOf(PopupButton* popup) const;

    std::vector<MenuItem> m_conditionItems;
    MBMetadataChoice m_metadataChoice { MBMetadataMenu::SearchPane };
};

} // namespace orvel
