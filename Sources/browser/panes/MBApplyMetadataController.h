#pragma once

#include "core/MessageHandler.h"
#include "core/RWLock.h"
#include "ui/ColumnListSource.h"
#include "core/String.h"
#include "browser/panes/MBFieldEdit.h"
#include "browser/panes/MBMetadataMenu.h"
#include "platform/linux/MenuItem.h"
#include "ui/ViewChangeSpy.h"

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace orvel {

class BoxView;
class Button;
class Caption;
class Font;
class ColumnListView;
class LineView;
class List;
class MBPaneHost;
class MediaBrowserFile;
class MBMetadata;
class MediaBrowserLibrary;
class PopupButton;
class ScrollView;
class TextField;
class View;

// One row of the metadata pane.
struct MBMetadataField {
    Caption* caption { nullptr };
    TextField* valueField { nullptr };
    // Null in the rows of the read-only groups (file information, EXIF, GPS).
    Button* markButton { nullptr };
    int metadataID { 0 };
};

// The metadata pane of the Metadata zone: a row per metadata field of the current catalogue
// with the values of the files selected in the preview grid, which the user edits and saves
// into the catalogue items (personal fields) or into new metadata store records, from which the
// batch writer puts them into the media files. A pop-up chooses the group or custom layout
// shown. Views belong to the zone's tree; the pane keeps plain pointers.
class MBApplyMetadataController : public ColumnListSource, public MessageHandler, public ViewChangeSpy {
public:
    enum Tag : int {
        saveTag = 1000,
        editFieldsTag = 1001,
        applyFieldChangesTag = 1002,
        cancelFieldChangesTag = 1003,
        addFieldTag = 1004,
        metadataPopupTag = 1006,
        valueFieldTag = 1007,
        cancelTag = 1008,
        locateTag = 1009,
        markTag = 1010,
        markAllTag = 1011,
    };
    // Only the first files of a selection give values.
    static constexpr int filesRead = 21;
    static constexpr int cutLength = 256;

    MBApplyMetadataController(View* zone, MBPaneHost* host);
    ~MBApplyMetadataController() override;

    MBApplyMetadataController(const MBApplyMetadataController&) = delete;
    MBApplyMetadataController& operator=(const MBApplyMetadataController&) = delete;

    virtual void writePreferences();
    void handle(Message*) override;
    // The texts of the value fields for the grid's selection: a pending edit first, else the
    // distinct values of the selected files joined.
    virtual void updateFieldSelectionChanged();
    // Writes the pending edits into each selected file; every other field stays as the file has it.
    virtual void applyChanges();
    // After the catalogue's fields changed: the rows are built again, then filled.
    virtual void refreshFieldChange();
    virtual void rebuildMetadataPopup(bool resetChoice);
    virtual void buildUI();
    virtual void buildApplyMetadataUI();
    // Shows, hides and places the rows for the pop-up's choice.
    virtual void updateFieldsVisibilty();
    void viewFrameChanged(View* zone) override;
    virtual void updateApplyButtons();

    // The personal fields of the current catalogue as an editable list, which "Apply Changes"
    // makes the catalogue's.
    virtual void enterEditFieldMode();
    virtual void exitEditFieldMode();
    virtual void applyFieldChanges();
    // "Add Field": an "Untitled" field with a fresh id, renamed at once.
    void addField();

    // The personal-field list's source.
    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void objectsReplacedBy(ColumnListView*, const std::vector<Object*>& objects) override;
    void objectsDeleteSelection(ColumnListView*, UndoAction** undo) override;
    bool supportEditField(ColumnListView*) override { return true; }
    void renameObject(ColumnListView*, Object* object, String text) override;
    bool canPasteCurrentClipboard(ColumnListView*) override;
    bool supportClipboardCopy(ColumnListView*) override { return true; }
    void objectsCopySelection(ColumnListView*) override;
    // Pasted fields keep their ids unless the list holds that id already or the catalogue used
    // it for a field of another name; a kept id raises the catalogue's counter.
    void objectsPaste(ColumnListView*) override;

    // The one text of a field over several files: "A; B <Multiple Values>", cut with "; ..."
    // past `cutLength` units from the third value on. `cut` tells whether it was.
    static String joinedValues(const std::set<String, StringLess>& values, bool* cut = nullptr);
    // The id of the twin field (IPTC-IIM and its XMP counterpart), 0 when none.
    int twinOf(int fieldID) const;
    // The pop-up's current choice: a group item, a layout (1000 + i) or "All".
    int choice() const { return m_metadataChoice.choice(); }
    void setChoice(int choice);

    // "Locate": the web map of the first selected file with a GPS position, in the user's browser.
    void locate();
    // Opens a web address through the desktop; tests install their own.
    static std::function<void(const String&)> webMapOpener;

    View* zoneView { nullptr };
    MBPaneHost* host { nullptr };
    Button* editFieldsButton { nullptr };
    Button* saveButton { nullptr };
    Button* cancelButton { nullptr };
    Button* locateButton { nullptr };
    ScrollView* fieldsScrollView { nullptr };
    View* fieldsView { nullptr };
    PopupButton* metadataPopup { nullptr };
    BoxView* bottomBar { nullptr };
    Button* markAllEditedButton { nullptr };
    bool editFieldMode { false };
    Button* applyFieldChangesButton { nullptr };
    Button* cancelFieldChangesButton { nullptr };
    Button* addFieldButton { nullptr };
    Caption* editFieldsCaption { nullptr };
    ColumnListView* fieldListView { nullptr };
    // The descriptors of the list being edited; retained, null outside the mode.
    List* fieldDescs { nullptr };
    RWLock fieldListLock;

    // Guards the maps below and `metadataFields`, `pendingEdits`, `fieldEdits`, `m_differing`,
    // `m_shownWords` and `m_shownTexts`.
    RWLock fieldViewsLock;
    std::map<int, TextField*> fieldTextFields;
    std::map<TextField*, int> textFieldIDs;
    std::map<Button*, int> markButtonIDs;
    std::map<int, Button*> markButtons;
    std::map<int, Caption*> fieldCaptions;
    std::vector<MBMetadataField> metadataFields;
    // The texts the edited fields show, typed or marked and not saved yet; kept over a rebuild
    // of the rows. Only shown: a save takes `fieldEdits`.
    std::map<int, String> pendingEdits;
    // What the user did to each edited field, which each selected file takes on its own value.
    std::map<int, MBFieldEdit> fieldEdits;
    std::map<int, LineView*> groupLines;
    std::map<int, Caption*> groupCaptions;

protected:
    // The selected items of the grid, retained for the caller.
    virtual void selectedFiles(std::vector<MediaBrowserFile*>& files);

private:
    // The row that had the keyboard before a rebuild of the rows, and where its caret stood.
    struct KeyboardHolder {
        int fieldID { 0 };
        int selStart { 0 };
        int selEnd { 0 };
        bool standIn { false };
    };
    // Whether the fields wanted keep every row there, by id and name, and add to them only.
    bool rowsOnlyGain(const std::vector<int>& ids, const std::map<int, String>& names) const;
    // A new row, hidden until placed; under fieldViewsLock for writing.
    MBMetadataField addRow(int id, const String& name, Font* font, float width);
    // Under fieldViewsLock.
    KeyboardHolder keyboardHolder() const;
    void giveKeyboardBack(const KeyboardHolder& holder);
    // The row's field now in place of one replaced by the last rebuild, given the typed text;
    // null when there is none. Under fieldViewsLock for writing.
    TextField* rowReplacing(TextField* replaced, int& fieldID);
    void fieldEdited(TextField* field);
    // The edit a field's new text makes; under fieldViewsLock for writing.
    void takeTypedText(int fieldID, TextField* field);
    // A field and its twin take the edit and show the text; under fieldViewsLock for writing.
    void recordEdit(int fieldID, const MBFieldEdit& edit, const String& text);
    // A pending text that still stands for the differing values shown, not one value.
    bool keepsEachFilesValue(int fieldID, const String& pending) const;
    // Whether the text is what the field showed at the last refill, stand-in or value.
    bool showsWhatItShowed(int fieldID, const String& pending) const;
    // Sets a field's text: what stands for the differing values of the files goes in as a
    // stand-in, which typing replaces whole.
    void showFieldText(int fieldID, TextField* field, const String& text);
    // The fields' typing steps end with the edit they made: undone later, they would bring
    // back texts that the files no longer hold.
    void forgetTyping();
    // Without a selected file there is nothing to edit: the fields take no typing then.
    void setFieldsTakeEdits(bool takeEdits);
    // Fills the entries below for a field of the values gathered; answers the text to show.
    String shownText(int fieldID, const std::set<String, StringLess>& values);
    // The twin of an edited field takes its text and its edit.
    void giveTwin(int fieldID, const MBFieldEdit& edit, const String& text, bool tint);
    // The save itself; false when no file was selected to take the edits, which stay.
    bool writeEditsToSelection();
    // The values set whole go into their fields' suggestions.
    void rememberValuesSet(const std::map<int, MBFieldEdit>& edits);
    void markField(Button* button);
    void markAll();
    void cancelEdits();
    void setEdited(int fieldID, bool edited);
    void clearEditedLooks();
    void gatherValues(std::vector<MediaBrowserFile*>& files, std::map<int, std::set<String, StringLess>>& values);
    std::vector<MBMetadataField> rowsOfChoice(int choice);
    void buildFieldListUI(float w, float h);
    void showFieldMode(bool editing);
    // A fresh personal field id of the current catalogue.
    static int takeUserFieldID();

    std::map<int, int> m_twinFields;
    MBMetadataChoice m_metadataChoice { MBMetadataMenu::MetadataPane };
    // What a field showed when its files hold different values: the joined values with the
    // multiple-values suffix, which no file holds as they stand. Kept for pending fields over
    // refills.
    std::map<int, String> m_differing;
    // Whether the grid had a selection at the last refill: edits need files to go to.
    std::atomic<bool> m_hasSelection { false };
    // The words the keyword fields showed: a save adds and removes only what the user changed.
    std::map<int, std::vector<String>> m_shownWords;
    // What each field showed at the last refill: a text typed back to it (an undo of the
    // typing) gives no value, and each file keeps its own.
    std::map<int, String> m_shownTexts;
    // The fields of the rows before the last rebuild, by field id: a key that went into one of
    // them as the rows were built again still reports from it.
    std::map<TextField*, int> m_replacedFieldIDs;
    // The names the rows were made with, by field id.
    std::map<int, String> m_rowNames;
};

} // namespace orvel
