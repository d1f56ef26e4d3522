/*
 * Drives the keyword panel against a thesaurus, a catalogue, an undo manager and the clipboard,
 * and checks what lands in the files' records, in the list's rows and in the hand-over for
 * writing. A test gives records to some files, selects them so that the panel reads them, then
 * drops, removes, pastes or undoes and compares the keywords as comma-joined text. The thesaurus,
 * current library, undo manager and clipboard are process-wide, so the fixture sets them before
 * each test and clears all but the thesaurus afterwards. Two tests add a metadata store and one an
 * edits journal, to check what is kept outside the items in memory.
 */
#include "thesaurus/ThesaurusTestSupport.h"

#include "browser/MBKeywordsController.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/UndoManager.h"
#include "metadata/EditsJournal.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "media/MediaType.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataStoreSupport.h"
#include "ui/Caption.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"
#include "platform/TemporaryFolder.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The panel with the preview grid's selection and the hand-over to the batch writer played by
// the test.
class TestPanel : public MBKeywordsController {
public:
    using MBKeywordsController::MBKeywordsController;

    // Each file is retained before it is handed out, so the vector carries one reference per entry
    // for the receiver to give back.
    void selectedFiles(std::vector<MediaBrowserFile*>& files) override
    {
        for (MediaBrowserFile* file : selection) {
            file->retain();
            files.push_back(file);
        }
    }
    // Paths and field numbers are copied out during the call, because a later step can give the
    // file another record. Each call adds one entry to both vectors even when the list is empty,
    // so a test can tell a step that had nothing to write from one that made no call.
    void keywordsStored(MediaBrowserLibrary*, List& toWrite) override
    {
        std::vector<std::string> paths;
        std::vector<std::set<int>> fields;
        // getVectorAndLock() leaves the list locked until the unlock() after the loop, so nothing
        // in the loop may return early.
        for (Object* item : toWrite.getVectorAndLock()) {
            auto* file = static_cast<MediaBrowserFile*>(item);
            paths.push_back(file->url().asCString());
            std::set<int>& held = fields.emplace_back();
            for (auto [field, key] : file->getFileMetadata()->fields)
                held.insert(field);
        }
        toWrite.unlock();
        handedOver.push_back(paths);
        handedFields.push_back(fields);
    }

    // Plain pointers without a reference of their own: the fixture or the test owns the files, and
    // a test that releases its own items empties this first.
    std::vector<MediaBrowserFile*> selection;
    std::vector<std::vector<std::string>> handedOver;
    // The fields of each record handed over.
    std::vector<std::vector<std::set<int>>> handedFields;
};

// Turns the record's keyword keys back into text. The set sorts them, so the order in which
// keywords were added does not matter: Sea and Boat give "Boat,Sea", and a record without keywords
// gives an empty string. The file must hold a record, since the pointer is used unchecked.
std::string keywordsOf(MediaBrowserFile* file)
{
    std::string text;
    std::set<String, StringLess> words;
    for (int key : file->getFileMetadata()->keywords)
        words.insert(MBThesaurus::keyToString(key));
    for (const String& word : words) {
        if (!text.empty())
            text += ',';
        text += word.asCString();
    }
    return text;
}

class MBKeywordsControllerFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Tabs give the depth, braces mark a synonym and square brackets a category. The drop test
        // depends on the difference: Lutetia is attached together with Paris, while Places is left
        // out even when Rome below it is attached.
        TextData text("Travel\n\tEurope\n\t\tParis\n\t\t\t{Lutetia}\n[Places]\n\tRome\nSea\n");
        thesaurus()->tabDeserializeFromStream(text, false);
        // A new manager for each test, so that undo() cannot reach a step recorded by an earlier
        // one.
        UndoManager::setCurrentUndoManager(new UndoManager);
        Clipboard::setClip(nullptr, ClipboardFromProgram);
        catalogue = new MediaBrowserLibrary;
        catalogue->retain();
        // A catalogue made current unloaded would start loading from a file it does not have.
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1200, 900 });
        auto* panelView = new View;
        panelView->setFrame({ 0, 0, 400, 700 });
        panelView->link(root);
        panel = new TestPanel(nullptr, panelView);
        // File i gets the URL ID i + 1, which makes /photos/0.jpg to /photos/2.jpg the IDs 1 to 3.
        for (int i = 0; i < 3; ++i)
            files.push_back(file(("/photos/" + std::to_string(i) + ".jpg").c_str(), i + 1));
    }
    void TearDown() override
    {
        // The panel goes first, while the views, files and catalogue it works with still exist.
        delete panel;
        root->deleteAllSubViews();
        root->release();
        for (MediaBrowserFile* item : files)
            item->release();
        // The current library is unset before the fixture gives up its own reference, so the
        // process-wide pointer does not outlast the catalogue.
        MediaBrowserLibrary::setCurrentLibrary(static_cast<MediaBrowserLibrary*>(nullptr));
        catalogue->release();
        UndoManager::setCurrentUndoManager(nullptr);
        Clipboard::setClip(nullptr, ClipboardFromProgram);
    }

    static MBThesaurus* thesaurus() { return MBThesaurus::defaultThesaurus(); }
    // Goes down one child per word from the root. A word that is not found makes the result null
    // and the remaining words keep it null; an empty list gives the root itself.
    static MBThesaurusEntry* at(std::initializer_list<const char*> words)
    {
        MBThesaurusEntry* entry = thesaurus()->root();
        for (const char* word : words)
            entry = entry ? childNamed(entry, word) : nullptr;
        return entry;
    }

    // The item comes with one reference that the caller has to release. Its empty record is set
    // before setKeywords() runs, because that works on a duplicate of the record it finds.
    static MediaBrowserFile* file(const char* path, int urlID, std::vector<const char*> keywords = {})
    {
        auto* item = new MediaBrowserFile;
        item->retain();
        item->setURL(String(path), false);
        item->setURLID(urlID);
        item->setMetadata(new MBMetadata);
        setKeywords(item, keywords);
        return item;
    }
    // A record holding the keywords alone, none of its lists any, as an older catalogue kept it.
    static void setKeywords(MediaBrowserFile* item, std::vector<const char*> keywords)
    {
        // The change is made on a duplicate that is then set as a whole, so a record held
        // elsewhere stays as it was. With both list fields erased, the words stand in `keywords`
        // alone, which the undo test needs to tell a keyword from a list entry.
        MBMetadata* record = item->getFileMetadata()->duplicate();
        record->fields.erase(StaticMetadata_IPTCKeywords);
        record->fields.erase(StaticMetadata_DCSUBJECT);
        record->keywords.clear();
        for (const char* word : keywords)
            record->keywords.insert(MBThesaurus::stringToKey(String(word)));
        item->setMetadata(record);
    }

    // Filling `selection` does not reach the panel by itself; clipSelectionChanged() makes it take
    // up the new files. Tests therefore set the keywords first and select afterwards.
    void select(std::vector<int> indexes)
    {
        panel->selection.clear();
        for (int i : indexes)
            panel->selection.push_back(files[size_t(i)]);
        panel->clipSelectionChanged();
    }
    // Asks the panel for its rows and keeps their order, unlike keywordsOf(), which sorts for
    // itself, so a comparison checks the panel's sorting too. object() hands out a reference,
    // released once the text is copied.
    std::string rows()
    {
        std::string text;
        for (int row = 0; row < panel->nObjects(panel->keywordList); ++row) {
            Object* word = panel->object(panel->keywordList, row);
            if (!text.empty())
                text += ',';
            text += word->asString().asCString();
            word->release();
        }
        return text;
    }
    // Calls the drop handler directly with a single entry, so no drag has to be played. The entry
    // should come from a path that exists, as at() gives null otherwise.
    void drop(MBThesaurusEntry* entry)
    {
        std::vector<Object*> objects { entry };
        panel->objectsDropped(panel->keywordList, 0, objects, 1, nullptr);
    }
    // currentUndoManager() hands out a reference. It is given back at once so that callers can
    // write history()->undo(); the pointer stays good while the manager remains the current one.
    static UndoManager* history()
    {
        UndoManager* manager = UndoManager::currentUndoManager();
        manager->release();
        return manager;
    }
    static std::string undoName()
    {
        String name;
        history()->canUndo(&name);
        return name.asCString();
    }

    MediaBrowserLibrary* catalogue { nullptr };
    RootView* root { nullptr };
    TestPanel* panel { nullptr };
    // Holds the reference that file() returned for each entry until TearDown() releases it.
    std::vector<MediaBrowserFile*> files;
};

TEST_F(MBKeywordsControllerFilesTest, TheListIsTheUnionOfTheSelectionsKeywords)
{
    setKeywords(files[0], { "Sea", "Boat" });
    setKeywords(files[1], { "Boat", "sun", "Zoo" });
    select({ 0, 1 });
    // Capitals come before small letters by code unit, which puts "sun" after "Zoo". Boat is in
    // both records and still makes one row.
    EXPECT_EQ(rows(), "Boat,Sea,Zoo,sun") << "code-unit order, each text once";
    EXPECT_FALSE(panel->noSelectionCaption->isVisible());
    EXPECT_TRUE(panel->keywordList->superView()->isVisible());

    // files[2] still has the empty record from SetUp().
    select({ 2 });
    EXPECT_EQ(rows(), "");
    EXPECT_FALSE(panel->noSelectionCaption->isVisible()) << "a file without keywords is still a selection";
    select({});
    EXPECT_TRUE(panel->noSelectionCaption->isVisible());
    EXPECT_FALSE(panel->keywordList->superView()->isVisible());
}

TEST_F(MBKeywordsControllerFilesTest, DroppingAnEntryAttachesItsSynonymsAndTheKeywordsAboveIt)
{
    struct Case {
        std::initializer_list<const char*> entry;
        const char* attached;
    };
    // Paris brings its synonym Lutetia and the entries above it, Europe and Travel, and dropping
    // Lutetia itself gives the same four words. Europe brings Travel but nothing from below.
    const Case cases[] = {
        { { "Travel", "Europe", "Paris" }, "Europe,Lutetia,Paris,Travel" },
        { { "Travel", "Europe", "Paris", "Lutetia" }, "Europe,Lutetia,Paris,Travel" },
        { { "Travel", "Europe" }, "Europe,Travel" },
        { { "Places" }, "" }, // a category is never attached itself
        { { "Places", "Rome" }, "Rome" },
    };
    for (const Case& c : cases) {
        // Both files are emptied for each case, so a word left by the case before cannot pass for
        // one this drop attached.
        setKeywords(files[0], {});
        setKeywords(files[1], {});
        select({ 0, 1 });
        // Held here: the file lets go of it when it takes its new record.
        MBMetadata* before = files[0]->getFileMetadata();
        before->retain();
        drop(at(c.entry));
        EXPECT_EQ(keywordsOf(files[0]), c.attached);
        EXPECT_EQ(keywordsOf(files[1]), c.attached);
        EXPECT_EQ(rows(), c.attached);
        EXPECT_TRUE(before->keywords.empty()) << "a record the store may share is never changed in place";
        before->release();
        EXPECT_EQ(undoName(), "Add Keywords");
    }
    EXPECT_TRUE(catalogue->isDirty());
}

TEST_F(MBKeywordsControllerFilesTest, UndoAndRedoChangeExactlyTheFilesAndWordsOfTheStep)
{
    setKeywords(files[0], { "Sea" });
    // files[0] has Sea as a keyword but in neither of its lists; files[1] has it nowhere. The drop
    // fills the lists of both but adds the keyword to files[1] alone, and undo has to reverse just
    // that much in each file.
    select({ 0, 1 });
    drop(at({ "Sea" }));
    EXPECT_EQ(panel->handedOver.back(), (std::vector<std::string> { "/photos/0.jpg", "/photos/1.jpg" }))
        << "both files get their keyword texts written";
    for (int field : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT })
        EXPECT_EQ(MBMetadata::keyToString(files[1]->getFileMetadata()->fields[field]), String("Sea"));

    // Another file is selected before the undo, to show that the step goes back to the files it
    // recorded and leaves the current selection alone.
    select({ 2 });
    history()->undo();

    EXPECT_EQ(keywordsOf(files[0]), "Sea") << "it had the keyword before the step";
    EXPECT_EQ(keywordsOf(files[1]), "");
    EXPECT_EQ(keywordsOf(files[2]), "");
    for (int field : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT })
        EXPECT_EQ(MBMetadata::keyToString(files[0]->getFileMetadata()->fields[field]), String())
            << "its lists did not hold it";
    EXPECT_EQ(panel->handedOver.back(), (std::vector<std::string> { "/photos/0.jpg", "/photos/1.jpg" }));
    history()->redo();
    EXPECT_EQ(keywordsOf(files[1]), "Sea");

    // A drop that changes no keyword text hands nothing over.
    select({ 0, 1 });
    drop(at({ "Sea" }));
    // An empty entry at the back means that keywordsStored() was called with an empty list;
    // without a call, an earlier entry with both paths would still be there.
    EXPECT_TRUE(panel->handedOver.back().empty());
}

TEST_F(MBKeywordsControllerFilesTest, UndoReachesTheStoredRecordOfAFileWhoseItemNoLongerHoldsIt)
{
    MetadataStoreFixture store;
    std::vector<MediaBrowserFile*> stored;
    // The ID is derived from the path by the store fixture, and a record is stored under it, so
    // the store knows both files as read before the drop.
    for (const char* path : { "/stored/a.jpg", "/stored/b.jpg" }) {
        MediaBrowserFile* item = file(path, MetadataStoreFixture::idOf(path));
        item->mediaType = MediaTypeImage;
        storeRecordOfARead(item->urlID());
        stored.push_back(item);
    }
    // These items are not in `files`, so the selection is filled by hand; select() takes indexes
    // into that vector.
    panel->selection = stored;
    panel->clipSelectionChanged();
    drop(at({ "Sea" }));
    // Reads the store and not the item, and keeps the two keyword lists only. A list the record
    // lacks leaves no entry in the map, so a missing list and an empty one compare as different.
    auto storedWords = [&](MediaBrowserFile* item) {
        std::map<int, std::string> texts;
        for (auto& [field, key] : store.recordOf(item->urlID()).fields)
            if (field == StaticMetadata_IPTCKeywords || field == StaticMetadata_DCSUBJECT)
                texts[field] = MBMetadata::keyToString(key).asCString();
        return texts;
    };
    const std::map<int, std::string> sea { { StaticMetadata_IPTCKeywords, "Sea" }, { StaticMetadata_DCSUBJECT, "Sea" } };
    ASSERT_EQ(storedWords(stored[1]), sea);

    // An item without its record, as one read from a catalogue before the store had loaded it.
    stored[1]->setMetadata(nullptr);
    // The item has no record to change at this point, so the step must get at the stored one by
    // other means. The keywordsOf() check below also needs the item to hold a record again
    // afterwards.
    history()->undo();
    // Undo leaves both lists in place with an empty text; had it dropped the fields, storedWords()
    // would return an empty map.
    const std::map<int, std::string> none { { StaticMetadata_IPTCKeywords, "" }, { StaticMetadata_DCSUBJECT, "" } };
    EXPECT_EQ(storedWords(stored[0]), none);
    EXPECT_EQ(storedWords(stored[1]), none) << "the step's words leave the stored record too";
    EXPECT_EQ(keywordsOf(stored[1]), "");
    EXPECT_EQ(panel->handedOver.back(), (std::vector<std::string> { "/stored/a.jpg", "/stored/b.jpg" }))
        << "both files are written";
    panel->selection.clear();
    for (MediaBrowserFile* item : stored)
        item->release();
}

// A file read in an earlier run whose record the store never kept: the record held is not the
// file's, so the writer gets the word to take on the file's own words, never a list made of the
// record's, and the record shows the word without marking a list for a write of its own.
TEST_F(MBKeywordsControllerFilesTest, ADropOntoAFileWhoseRecordWasLostHandsTheWriterTheWordAlone)
{
    MetadataStoreFixture store;
    // No record is stored for this ID, unlike in the test above: the item has one from file(), the
    // store has none.
    MediaBrowserFile* item = file("/lost/a.jpg", MetadataStoreFixture::idOf("/lost/a.jpg"));
    item->mediaType = MediaTypeImage;
    ASSERT_NE(item->getFileMetadata(), nullptr);
    panel->selection = { item };
    panel->clipSelectionChanged();
    drop(at({ "Sea" }));
    ASSERT_EQ(panel->handedFields.back().size(), 1u);
    const std::set<int> handed = panel->handedFields.back().front();
    // For each list, the field that carries the change must be handed over and the field that
    // carries the whole text must not.
    for (int list : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT }) {
        EXPECT_TRUE(handed.contains(KeywordListEdit::editFieldOf(list))) << list;
        EXPECT_FALSE(handed.contains(list)) << list;
    }
    // Taken as a copy, so that indexing `fields` cannot add an entry to the stored record.
    MBMetadata stored = store.recordOf(item->urlID());
    EXPECT_EQ(MBMetadata::keyToString(stored.fields[StaticMetadata_IPTCKeywords]), String("Sea"));
    EXPECT_TRUE(stored.unwrittenFields.empty());
    EXPECT_EQ(keywordsOf(item), "Sea");
    panel->selection.clear();
    item->release();
}

TEST_F(MBKeywordsControllerFilesTest, RemovingTheSelectedRowsIsOneUndoableStep)
{
    setKeywords(files[0], { "Boat", "Sea" });
    setKeywords(files[1], { "Sea" });
    select({ 0, 1 });
    // Rows are sorted, so row 0 is Boat, a word that files[1] does not have.
    panel->keywordList->setSelection(0);
    panel->objectsDeleteSelection(panel->keywordList, nullptr);
    EXPECT_EQ(rows(), "Sea");
    EXPECT_EQ(keywordsOf(files[0]), "Sea");
    EXPECT_EQ(undoName(), "Remove Keywords");

    history()->undo();
    EXPECT_EQ(keywordsOf(files[0]), "Boat,Sea");
    EXPECT_EQ(keywordsOf(files[1]), "Sea") << "only the file that had it gets it back";
    EXPECT_EQ(rows(), "Boat,Sea");
    history()->redo();
    EXPECT_EQ(keywordsOf(files[0]), "Sea");
}

TEST_F(MBKeywordsControllerFilesTest, CopiedRowsAndTextClipsArePastedAsKeywords)
{
    setKeywords(files[0], { "Boat", "Sea", "Zoo" });
    select({ 0 });
    // Rows 0 and 2 of "Boat,Sea,Zoo" are Boat and Zoo. Sea between them is left out, so a copy of
    // the whole range would show.
    panel->keywordList->setMultiSelection(std::set<int> { 0, 2 });
    panel->objectsCopySelection(panel->keywordList);
    ASSERT_TRUE(panel->canPasteCurrentClipboard(panel->keywordList));

    select({ 1, 2 });
    panel->objectsPaste(panel->keywordList);
    EXPECT_EQ(keywordsOf(files[1]), "Boat,Zoo");
    EXPECT_EQ(keywordsOf(files[2]), "Boat,Zoo");
    history()->undo();
    EXPECT_EQ(keywordsOf(files[1]), "") << "one step for the whole paste";

    Clipboard::setClip(new String("Harbour"), ClipboardFromProgram);
    // files[1] and files[2] are still selected. A plain text makes one keyword, and the paste has
    // to work without being given a list view.
    panel->objectsPaste(nullptr);
    EXPECT_EQ(keywordsOf(files[2]), "Harbour");

    // A list without items offers nothing to paste, so being a List is not enough for the clip to
    // be accepted.
    Clipboard::setClip(new List, ClipboardFromProgram);
    EXPECT_FALSE(panel->canPasteCurrentClipboard(panel->keywordList));
}

} // namespace

// A keyword given to a selection is one command: on disk whole before any file's record reaches
// the store, so that after a kill it comes back for every file or for none.
TEST_F(MBKeywordsControllerFilesTest, AKeywordGivenToASelectionIsKeptOnDiskAsOneCommand)
{
    TemporaryFolder commands;
    // The journal is opened in a new folder, so the one command expected below can come only from
    // this drop.
    EditsJournal::open(String(commands.path().c_str()));
    select({ 0, 1, 2 });
    drop(at({ "Places", "Rome" }));

    // What a run killed now leaves to the next.
    EditsJournal::open(String(commands.path().c_str()));
    // Opening the same folder again plays the next start, and takeLeft() returns the commands
    // still kept there.
    std::vector<EditsJournal::Command> left = EditsJournal::takeLeft();
    ASSERT_EQ(left.size(), 1u);
    std::set<std::string> paths;
    for (const EditsJournal::Edit& edit : left[0].edits) {
        paths.insert(edit.path.asCString());
        // Each list gains the word on what it holds, under the step's mark.
        for (int field : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT }) {
            auto value = edit.values.find(KeywordListEdit::editFieldOf(field));
            ASSERT_NE(value, edit.values.end()) << edit.path.asCString() << " lacks the edit of field " << field;
            // An ASSERT, because the next line reads the text out of the optional and needs one to
            // be there.
            ASSERT_TRUE(value->second.has_value());
            KeywordListEdit given = KeywordListEdit::ofText(*value->second);
            // Rome alone is given, since the entry above it, Places, is a category.
            EXPECT_EQ(given.added, (std::vector<String> { String("Rome") }));
            EXPECT_TRUE(given.removed.empty());
            EXPECT_FALSE(given.mark.isEmpty());
        }
    }
    // Compared as a set, so the order of the edits within the command does not matter.
    EXPECT_EQ(paths, (std::set<std::string> { "/photos/0.jpg", "/photos/1.jpg", "/photos/2.jpg" }));
    for (const EditsJournal::Command& command : left)
        EditsJournal::forget(command);
}
