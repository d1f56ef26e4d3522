#pragma once

#include "core/Listener.h"
#include "core/RWLock.h"
#include "core/RetainedHandle.h"
#include "core/String.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/ValuesBeforeEdit.h"
#include "ui/ColumnListSource.h"
#include "ui/ViewChangeSpy.h"

#include <set>
#include <utility>
#include <vector>

namespace orvel {

class Button;
class Caption;
class Dictionary;
class ColumnListView;
class List;
class MediaBrowserLibrary;
class UndoAction;
class MBThesaurusEntry;
class MBThesaurusTreeView;
class MediaBrowser;
class MediaBrowserFile;
class PullDownMenu;
class SearchField;
class View;

// A file with the change of each keyword list (IPTC Keywords, dc:subject), under the mark of its
// step: its record, read or not, and its file each take it on what their lists hold.
struct MarkedKeywordEdit {
    MediaBrowserFile* file;
    KeywordListEdit iptc;
    KeywordListEdit subject;
};

// The keywords panel of a browser window: above, the process's thesaurus in a tree view with a
// search field and, in edit mode, an "Add To Thesaurus" menu; below, the keywords of the files
// selected in the preview grid. The views belong to the panel view; the controller keeps
// plain pointers to them. Main thread, apart from the list's reads while it is drawn, which
// take `listLock` through lock() and unlock().
class MBKeywordsController : public Listener, public ViewChangeSpy, public ColumnListSource {
public:
    static constexpr int addToThesaurusTag = 1001;
    static constexpr int editModeTag = 1002;
    static constexpr int searchFieldTag = 1003;
    static constexpr int nextMatchTag = 1004;
    // Below these widths the search field is hidden, out of and in edit mode.
    static constexpr float searchFieldLeastWidth = 190;
    static constexpr float searchFieldLeastWidthInEditMode = 360;

    // Builds the views inside `panel`, the browser's view shown under the tab "Keywords".
    MBKeywordsController(MediaBrowser* browser, View* panel);
    ~MBKeywordsController() override;

    MBKeywordsController(const MBKeywordsController&) = delete;
    MBKeywordsController& operator=(const MBKeywordsController&) = delete;

    // Kinds of the panel's undo steps, each holding a Dictionary: "filesandkeywords", a List
    // of each file touched followed by the words actually changed on it, and "library".
    enum StepKind : int {
        keywordsRemoved = 1,
        keywordsAdded = 2,
    };

    // -9 / -10 of the panel's undo steps, -3 of the add menu, -2 of the search field, its next
    // arrow and the edit-mode button.
    void handle(Message*) override;

    // Rebuilds the list from the selection of the preview grid.
    virtual void clipSelectionChanged();
    virtual void notifyKeywordsChanged();
    // Applies the width rule of the search field.
    void viewFrameChanged(View*) override;

    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int row) override;
    bool supportClipboardCopy(ColumnListView*) override { return true; }
    // Attaches the dropped thesaurus entries, their synonyms and the keywords above them to
    // the selected files, as one "Add Keywords" step (or as part of the step in *undo).
    void objectsDropped(ColumnListView*, int index, const std::vector<Object*>&, int flags, UndoAction** undo) override;
    // Removes the keywords selected in the list from the selected files.
    void objectsDeleteSelection(ColumnListView*, UndoAction** undo) override;
    void objectsCopySelection(ColumnListView*) override;
    bool canPasteCurrentClipboard(ColumnListView*) override;
    void objectsPaste(ColumnListView*) override;
    virtual void processUndoRedo(bool undo, UndoAction* action);
    // Stores the keyword texts of the selected files' records.
    virtual void keywordsChanged(MediaBrowserLibrary* catalogue);

    // Shows the first match of the field's text, or with `next` the one after the last shown.
    virtual void search(bool next);
    // Appends the entries below `entry` whose word in its search form is `folded`
    // (core/SearchFold.h): case, accents and composition aside; each entry after every match
    // below it.
    virtual void search(MBThesaurusEntry* entry, const String& folded, List& results);

    MediaBrowser* browser { nullptr };
    View* panelView { nullptr };
    Caption* noSelectionCaption { nullptr };
    MBThesaurusTreeView* thesaurusTree { nullptr };
    ColumnListView* keywordList { nullptr };
    Button* editModeButton { nullptr };
    PullDownMenu* addToThesaurusMenu { nullptr };
    SearchField* searchField { nullptr };
    int searchIndex { 0 };
    // The rows, in code-unit order, and the same texts as a set; under listLock.
    std::vector<String> shownKeywords;
    std::set<String, StringLess> shownKeywordSet;
    RWLock listLock;

protected:
    virtual void buildUI();
    // The media files the preview grid has selected, each retained for the caller. None
    // until the browser window gives the panel its grid.
    virtual void selectedFiles(std::vector<MediaBrowserFile*>& files);
    // After the keyword texts of files were stored: the browser rebuilds its smart groups,
    // the metadata pane re-reads its fields and a batch job writes `toWrite` (detached items
    // carrying the new records) into the media files. Nothing while the panel has no browser.
    virtual void keywordsStored(MediaBrowserLibrary* catalogue, List& toWrite);

private:
    void buildThesaurusSide(View* pane);
    void buildKeywordsSide(View* pane);
    void switchEditMode();
    void addToThesaurus(int kind);
    void storeKeywords(MediaBrowserLibrary* catalogue, const std::vector<MediaBrowserFile*>& files);
    using MarkedKeywordEdits = std::vector<MarkedKeywordEdit>;
    // Under the catalogue's lock, taken by the caller.
    void storeKeywordTexts(const std::vector<MediaBrowserFile*>& files, List& toWrite,
        const MarkedKeywordEdits& marked = {});
    // After the catalogue's lock: the stored files go on to be written; `toWrite` is released.
    void handOver(MediaBrowserLibrary* catalogue, List* toWrite);
    UndoAction* stepFor(UndoAction** undo, int nameSlot, StepKind kind);
    static Dictionary* payloadOf(UndoAction* step);
    void showWord(const String& word);
    void sortShownKeywords();
};

} // namespace orvel
