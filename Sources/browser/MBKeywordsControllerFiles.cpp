// The keywords panel's list side: the keywords of the files selected in the preview grid, and
// the steps that attach keywords to those files and remove them.

#include "browser/MBKeywordsController.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "metadata/EditsJournal.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEditor.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "ui/Caption.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr int removeKeywordsSlot = 517;
constexpr int addKeywordsSlot = 518;
// From this many selected files on, the missing records are asked of the store in one batch.
constexpr size_t batchLoadFrom = 41;

const char* const filesAndKeywordsKey = "filesandkeywords";
const char* const libraryKey = "library";

void releaseAll(std::vector<MediaBrowserFile*>& files)
{
    for (MediaBrowserFile* file : files)
        file->release();
    files.clear();
}

// A keyword entry of the text, with no place in the tree. Floating.
MBThesaurusEntry* entryOfText(const String& text)
{
    auto* entry = new MBThesaurusEntry;
    entry->setStoredWord(text, MBThesaurusEntry::plainKeyword);
    return entry;
}

// The keywords a drop of these objects attaches: each entry, its synonyms and every keyword
// above it up to the root, which is never attached; a category only leads upwards.
std::vector<MBThesaurusEntry*> attachedEntries(const std::vector<Object*>& objects)
{
    std::vector<MBThesaurusEntry*> attached;
    for (Object* object : objects) {
        for (auto* cur = dynamic_cast<MBThesaurusEntry*>(object); cur; cur = cur->parent()) {
            if (!cur->isCategory()) {
                for (MBThesaurusEntry* child : cur->children()) {
                    if (child->isSynonym())
                        attached.push_back(child);
                }
                attached.push_back(cur);
            }
            if (!cur->parent() || !cur->parent()->parent())
                break;
        }
    }
    return attached;
}

// Whether the edit's words, taken with no mark, change the record's lists or keywords.
bool changesRecord(const MBMetadata& record, const MarkedKeywordEdit& edit)
{
    MetadataFieldEdits values;
    values[KeywordListEdit::editFieldOf(StaticMetadata_IPTCKeywords)] = KeywordListEdit { edit.iptc.added, edit.iptc.removed }.text();
    values[KeywordListEdit::editFieldOf(StaticMetadata_DCSUBJECT)] = KeywordListEdit { edit.subject.added, edit.subject.removed }.text();
    MBMetadata* after = record.withEdits(values, 0);
    auto listsOf = [](const MBMetadata& held) {
        std::map<int, long long> lists;
        for (int list : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT })
            if (auto value = held.fields.find(list); value != held.fields.end())
                lists.insert(*value);
        return lists;
    };
    bool changed = after->keywords != record.keywords || listsOf(*after) != listsOf(record);
    after->release();
    return changed;
}

// Adds the file's edit to the step, unless its record at hand shows that the edit changes
// nothing. The step keeps after the file what each list held before it, found by the mark its
// edits carry, for its undo, and the words.
void addToStep(MarkedKeywordEdit edit, List& step, std::vector<MarkedKeywordEdit>& marked)
{
    if (MBMetadata* record = edit.file->fileValuesAtHand()) {
        bool changed = changesRecord(*record, edit);
        record->release();
        if (!changed)
            return;
    }
    RetainedHandle<ValuesBeforeEdit> before = ValuesBeforeEdit::made();
    step.add(edit.file);
    step.add(before.get());
    for (const String& word : edit.iptc.added.empty() ? edit.iptc.removed : edit.iptc.added)
        step.add(new String(word));
    edit.iptc.mark = before->mark();
    edit.subject.mark = before->mark();
    marked.push_back(std::move(edit));
}

// A step undone or redone: redone, its words go to every list again, under the step's mark;
// undone, they go by what each list held before the step, whenever the list takes them.
void replayMarkedStep(MarkedKeywordEdit& edit, const ValuesBeforeEdit& before, bool undo)
{
    for (KeywordListEdit* change : { &edit.iptc, &edit.subject })
        (undo ? change->undoes : change->mark) = before.mark();
}

// Whether the item's record is at hand now, without waiting for the store.
bool isAtHand(MediaBrowserFile* file)
{
    MBMetadata* record = file->metadataAtHand();
    if (record)
        record->release();
    return record != nullptr;
}

} // namespace

void MBKeywordsController::selectedFiles(std::vector<MediaBrowserFile*>&) { }

void MBKeywordsController::keywordsStored(MediaBrowserLibrary*, List&) { }

void MBKeywordsController::clipSelectionChanged()
{
    if (!keywordList)
        return;
    GetCurrentLibraryAutoRelease use;
    std::vector<MediaBrowserFile*> files;
    selectedFiles(files);
    noSelectionCaption->setVisible(files.empty());
    keywordList->superView()->setVisible(!files.empty());
    {
        WriteLockHold listHold(listLock);
        if (use.library)
            use.library->lock(false);
        shownKeywordSet.clear();
        shownKeywords.clear();
        if (files.size() >= batchLoadFrom) {
            std::set<int> missing;
            for (MediaBrowserFile* file : files) {
                if (!file->metadata())
                    missing.insert(file->urlID());
            }
            MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
            if (store && !missing.empty())
                store->requireMetadataNow(missing);
        }
        // Only the records at hand: one the store reads later shows as it arrives, the
        // selection's keywords listed again then.
        for (MediaBrowserFile* file : files) {
            if (MBMetadata* record = file->metadataAtHand()) {
                for (int key : record->keywords)
                    shownKeywordSet.insert(MBThesaurus::keyToString(key));
                record->release();
            }
        }
        shownKeywords.assign(shownKeywordSet.begin(), shownKeywordSet.end());
        if (use.library)
            use.library->unlock(false);
    }
    releaseAll(files);
    keywordList->calibrate();
}

void MBKeywordsController::notifyKeywordsChanged()
{
    clipSelectionChanged();
}

void MBKeywordsController::showWord(const String& word)
{
    if (shownKeywordSet.insert(word).second)
        shownKeywords.push_back(word);
}

void MBKeywordsController::sortShownKeywords()
{
    std::sort(shownKeywords.begin(), shownKeywords.end(), StringLess());
}

// The step's dictionary, made and given to the step when it has none; not retained.
Dictionary* MBKeywordsController::payloadOf(UndoAction* step)
{
    Object* object = step->object();
    auto* payload = dynamic_cast<Dictionary*>(object);
    if (object)
        object->release();
    if (!payload) {
        payload = new Dictionary;
        step->setObject(payload);
    }
    return payload;
}

UndoAction* MBKeywordsController::stepFor(UndoAction** undo, int nameSlot, StepKind kind)
{
    if (undo && *undo)
        return *undo;
    return new UndoAction(String(MBThesaurusEditor::undoGroup), tableText(nameSlot), kind, nullptr);
}

void MBKeywordsController::objectsDropped(
    ColumnListView*, int, const std::vector<Object*>& objects, int, UndoAction** undo)
{
    GetCurrentLibraryAutoRelease use;
    MediaBrowserLibrary* catalogue = use.library;
    if (!catalogue)
        return;
    UndoAction* step = stepFor(undo, addKeywordsSlot, keywordsAdded);
    bool ownStep = !(undo && *undo);
    Dictionary* payload = payloadOf(step);
    auto* record = new List;
    payload->setObject(filesAndKeywordsKey, record);
    std::vector<MediaBrowserFile*> files;
    selectedFiles(files);
    MarkedKeywordEdits marked;
    auto* toWrite = new List;
    std::vector<MBThesaurusEntry*> attached = attachedEntries(objects);
    {
        WriteLockHold listHold(listLock);
        payload->setObject(libraryKey, catalogue);
        catalogue->lock(true);
        // Every word goes to each list of the record, at once or as it arrives, and of the file,
        // on what the list holds then; each notes what it held, for the undo.
        KeywordListEdit words;
        for (MBThesaurusEntry* keyword : attached)
            if (std::find(words.added.begin(), words.added.end(), keyword->word()) == words.added.end())
                words.added.push_back(keyword->word());
        for (MediaBrowserFile* file : files)
            addToStep({ file, words, words }, *record, marked);
        for (MBThesaurusEntry* keyword : attached)
            showWord(keyword->word());
        sortShownKeywords();
        storeKeywordTexts({}, *toWrite, marked);
        catalogue->unlock(true);
    }
    keywordList->calibrate();
    catalogue->setDirty();
    if (ownStep) {
        step->broadcaster().registerListener(this);
        UndoManager::addActionToCurrentManager(step);
    }
    handOver(catalogue, toWrite);
    releaseAll(files);
}

void MBKeywordsController::objectsDeleteSelection(ColumnListView* list, UndoAction** undo)
{
    GetCurrentLibraryAutoRelease use;
    MediaBrowserLibrary* catalogue = use.library;
    if (!catalogue)
        return;
    UndoAction* step = stepFor(undo, removeKeywordsSlot, keywordsRemoved);
    bool ownStep = !(undo && *undo);
    Dictionary* payload = payloadOf(step);
    auto* record = new List;
    payload->setObject(filesAndKeywordsKey, record);
    std::vector<MediaBrowserFile*> files;
    selectedFiles(files);
    auto* words = new List;
    (list ? list : keywordList)->getSelectedObjects(*words);
    MarkedKeywordEdits marked;
    auto* toWrite = new List;
    {
        WriteLockHold listHold(listLock);
        payload->setObject(libraryKey, catalogue);
        catalogue->lock(true);
        const std::vector<Object*>& selected = words->getVectorAndLock();
        // Each word leaves whichever lists of the record and of the file hold it; each notes
        // what it held, for the undo.
        KeywordListEdit removed;
        for (Object* object : selected)
            removed.removed.push_back(object->asString());
        for (MediaBrowserFile* file : files)
            addToStep({ file, removed, removed }, *record, marked);
        for (const String& word : removed.removed) {
            shownKeywordSet.erase(word);
            auto shown = std::find(shownKeywords.begin(), shownKeywords.end(), word);
            if (shown != shownKeywords.end())
                shownKeywords.erase(shown);
        }
        words->unlock();
        sortShownKeywords();
        storeKeywordTexts({}, *toWrite, marked);
        catalogue->unlock(true);
    }
    words->release();
    keywordList->deselectAll();
    keywordList->calibrate();
    catalogue->setDirty();
    if (ownStep) {
        step->broadcaster().registerListener(this);
        UndoManager::addActionToCurrentManager(step);
    }
    handOver(catalogue, toWrite);
    releaseAll(files);
}

void MBKeywordsController::objectsCopySelection(ColumnListView*)
{
    std::set<int> rows;
    keywordList->getMultiSelection(rows);
    auto* copied = new List;
    {
        ReadLockHold hold(listLock);
        for (int row : rows) {
            if (size_t(row) < shownKeywords.size())
                copied->add(entryOfText(shownKeywords[size_t(row)]));
        }
    }
    if (copied->length() > 0)
        Clipboard::setClip(copied, ClipboardFromProgram);
    copied->release();
}

bool MBKeywordsController::canPasteCurrentClipboard(ColumnListView*)
{
    return MBThesaurusEditor::canPasteCurrentClipboard();
}

void MBKeywordsController::objectsPaste(ColumnListView*)
{
    Object* clip = Clipboard::currentClip(nullptr);
    if (!clip)
        return;
    auto* entries = new List;
    if (auto* text = dynamic_cast<String*>(clip)) {
        entries->add(entryOfText(*text));
    } else if (auto* list = dynamic_cast<List*>(clip)) {
        for (Object* item : list->getVectorAndLock()) {
            if (auto* text = dynamic_cast<String*>(item))
                entries->add(entryOfText(*text));
            else if (dynamic_cast<MBThesaurusEntry*>(item))
                entries->add(item);
        }
        list->unlock();
    }
    clip->release();
    std::vector<Object*> objects(entries->getVectorAndLock());
    entries->unlock();
    objectsDropped(nullptr, -1, objects, 1, nullptr);
    entries->release();
}

void MBKeywordsController::processUndoRedo(bool undo, UndoAction* action)
{
    if (!action || (action->kind != keywordsRemoved && action->kind != keywordsAdded))
        return;
    bool add = action->kind == keywordsAdded ? !undo : undo;
    auto* payload = dynamic_cast<Dictionary*>(action->object());
    if (!payload)
        return;
    auto* record = dynamic_cast<List*>(payload->object(filesAndKeywordsKey));
    auto* catalogue = dynamic_cast<MediaBrowserLibrary*>(payload->object(libraryKey));
    if (record && catalogue) {
        MarkedKeywordEdits marked;
        auto* toWrite = new List;
        catalogue->lock(true);
        {
            // The step's words reach every file it changed, each list of its record and of the
            // file taking them by the words it held before the step, told by the list as it
            // took the step, however far the record and the file are behind.
            MarkedKeywordEdit* pending = nullptr;
            for (Object* item : record->getVectorAndLock()) {
                if (auto* file = dynamic_cast<MediaBrowserFile*>(item)) {
                    marked.push_back({ file, {}, {} });
                    pending = &marked.back();
                } else if (auto* before = dynamic_cast<ValuesBeforeEdit*>(item); before && pending) {
                    replayMarkedStep(*pending, *before, undo);
                } else if (auto* word = dynamic_cast<String*>(item); word && pending) {
                    for (KeywordListEdit* change : { &pending->iptc, &pending->subject })
                        (add ? change->added : change->removed).push_back(*word);
                }
            }
            record->unlock();
        }
        // Stored before the lock is left: an announcement of the store waiting for the lock
        // carries an older record, which must not replace a change that was never stored.
        storeKeywordTexts({}, *toWrite, marked);
        catalogue->unlock(true);
        catalogue->setDirty();
        handOver(catalogue, toWrite);
    }
    if (record)
        record->release();
    if (catalogue)
        catalogue->release();
    payload->release();
    notifyKeywordsChanged();
}

void MBKeywordsController::keywordsChanged(MediaBrowserLibrary* catalogue)
{
    std::vector<MediaBrowserFile*> files;
    selectedFiles(files);
    storeKeywords(catalogue, files);
    releaseAll(files);
}

void MBKeywordsController::storeKeywords(MediaBrowserLibrary* catalogue, const std::vector<MediaBrowserFile*>& files)
{
    if (!keywordList || !catalogue)
        return;
    auto* toWrite = new List;
    catalogue->lock(true);
    storeKeywordTexts(files, *toWrite);
    catalogue->unlock(true);
    handOver(catalogue, toWrite);
}

// Each file's keywords go into its record's keyword texts, which the store keeps; the files
// whose texts changed are added to `toWrite`, to be written into the media files. A file whose
// record is not at hand is passed over: it has no change of its own. The files of `marked`
// take their edits in the same command: their records at once or as they arrive, their files
// from the words they hold.
void MBKeywordsController::storeKeywordTexts(const std::vector<MediaBrowserFile*>& files, List& toWrite,
    const MarkedKeywordEdits& marked)
{
    if (!keywordList)
        return;
    std::vector<std::pair<MediaBrowserFile*, MBMetadata*>> edited;
    EditsJournal::Command command;
    command.madeAt = MBMetadata::fileClockNow();
    for (MediaBrowserFile* file : files) {
        MBMetadata* record = file->fileValuesAtHand();
        MBMetadata* copy = record ? record->keywordsEdited() : nullptr;
        if (copy) {
            if (auto edit = EditsJournal::editBetween(file->urlID(), file->url(), *record, *copy))
                command.edits.push_back(std::move(*edit));
            edited.push_back({ file, copy });
        }
        if (record)
            record->release();
    }
    std::vector<std::pair<MediaBrowserFile*, MetadataFieldEdits>> given;
    for (const MarkedKeywordEdit& edit : marked) {
        MetadataFieldEdits values;
        if (!edit.iptc.empty())
            values[KeywordListEdit::editFieldOf(StaticMetadata_IPTCKeywords)] = edit.iptc.text();
        if (!edit.subject.empty())
            values[KeywordListEdit::editFieldOf(StaticMetadata_DCSUBJECT)] = edit.subject.text();
        if (values.empty())
            continue;
        command.edits.push_back({ edit.file->urlID(), edit.file->url(), values });
        given.push_back({ edit.file, std::move(values) });
    }
    // On disk before the first record reaches the store: after a kill the command comes back
    // whole.
    EditsJournal::record(command);
    auto write = [&](MediaBrowserFile* file, MBMetadata* record) {
        auto* detached = new MediaBrowserFile;
        detached->setURL(file->url(), false);
        detached->fileSize = file->fileSize;
        detached->setMetadata(record);
        record->release();
        toWrite.add(detached);
    };
    for (auto [file, stored] : edited) {
        MBMetadata::storeEdited(file->urlID(), stored);
        // The item holds what the store now holds, so that the next comparison sees the texts.
        file->setMetadata(stored);
        write(file, stored);
    }
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    for (auto& [file, values] : given) {
        MBMetadata* held = file->metadataAtHand();
        file->editStoredRecord(values, command.madeAt);
        // A record held by now took the edits at once: the item shows what it holds. One the
        // store does not hold takes them here.
        MBMetadata* now = store && (held || isAtHand(file)) ? store->metadataForURL(file->urlID()) : nullptr;
        if (!now && held) {
            now = held->withEdits(values, command.madeAt);
            now->retain();
        }
        if (now) {
            file->setMetadata(now);
            now->release();
        }
        if (held)
            held->release();
        MBMetadata* toFile = MBMetadata::editsAlone(values, command.madeAt);
        toFile->retain();
        write(file, toFile);
    }
}

void MBKeywordsController::handOver(MediaBrowserLibrary* catalogue, List* toWrite)
{
    if (keywordList) {
        catalogue->setDirty();
        keywordsStored(catalogue, *toWrite);
    }
    toWrite->release();
}

} // namespace orvel
