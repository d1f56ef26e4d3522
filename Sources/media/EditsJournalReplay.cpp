#include "media/EditsJournalReplay.h"

#include "media/AppIntrospect.h"
#include "media/MediaServer.h"
#include "metadata/EditFields.h"
#include "metadata/EditsJournal.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"

#include <map>
#include <set>
#include <string>

namespace orvel {

namespace {

std::set<int> filesGivenBack;
std::map<int, std::vector<std::pair<MetadataFieldEdits, long long>>> editsOfMarkedFiles;

// The file's record takes the command's edits, marked unwritten since the command was made:
// at once when the store holds it, else as it arrives, so that a disk far behind holds neither
// the start nor the edits back. Whether the record held the file's values when the earlier run
// took a marked edit is not known: such an edit waits for them, and so does every edit given back
// to a file that has one, for the writer to take them all in their order on the file.
void giveBack(MBMetadataDatabase& store, const EditsJournal::Edit& edit, long long madeAt, bool everyEdit)
{
    store.editFieldsOnFileValues(edit.urlID, edit.values, madeAt, everyEdit);
    LeftUnwrittenEdits::note(edit.urlID);
    filesGivenBack.insert(edit.urlID);
}

// The file the writer had put in place, before its sidecar, when the earlier run ended.
void takeCutShortWrite()
{
    String action(LeftUnwrittenEdits::writeAction);
    String info;
    if (AppIntrospect::actionDidFinish(action, info))
        return;
    std::string text = info.asCString();
    size_t end = text.rfind('\n');
    if (end != std::string::npos)
        LeftUnwrittenEdits::noteCutShortWrite(String(text.substr(0, end).c_str()), text.substr(end + 1));
    AppIntrospect::finishAction(action);
}

// The files that a marked edit (EditFields) given back goes to.
std::set<std::string> filesWithMarkedEdits(const std::vector<EditsJournal::Command>& commands)
{
    std::set<std::string> files;
    for (const EditsJournal::Command& command : commands)
        for (const EditsJournal::Edit& edit : command.edits)
            for (const auto& [field, value] : edit.values)
                if (EditFields::fieldOf(field))
                    files.insert(edit.path.asCString());
    return files;
}

} // namespace

EditsJournalReplay::Outcome EditsJournalReplay::run()
{
    Outcome outcome;
    filesGivenBack.clear();
    editsOfMarkedFiles.clear();
    takeCutShortWrite();
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    MediaServer* server = MediaServer::server();
    if (!store || !server)
        return outcome;
    std::set<int> files;
    std::vector<EditsJournal::Command> commands = EditsJournal::takeLeft();
    const std::set<std::string> marked = filesWithMarkedEdits(commands);
    for (EditsJournal::Command& left : commands) {
        EditsJournal::Command again = left;
        again.file = String();
        std::set<int> ids;
        for (EditsJournal::Edit& edit : again.edits) {
            edit.urlID = server->urlToID(edit.path, false);
            ids.insert(edit.urlID);
        }
        // Recorded for this run before the store takes any of it, as the command was first.
        if (!EditsJournal::record(again))
            continue;
        EditsJournal::forget(left);
        store->requireMetadataNow(ids);
        for (const EditsJournal::Edit& edit : again.edits) {
            // Given back whole, but told of only where the file did not hold it yet.
            bool ofMarkedFile = marked.contains(edit.path.asCString());
            giveBack(*store, edit, again.madeAt, ofMarkedFile);
            if (edit.written)
                continue;
            if (ofMarkedFile)
                editsOfMarkedFiles[edit.urlID].emplace_back(edit.values, again.madeAt);
            files.insert(edit.urlID);
            for (const auto& [field, value] : edit.values)
                if (field != StaticMetadata_IPTCXapRating)
                    outcome.ratingsOnly = false;
        }
    }
    outcome.files = int(files.size());
    return outcome;
}

const std::set<int>& EditsJournalReplay::givenBack() { return filesGivenBack; }

std::vector<std::pair<MetadataFieldEdits, long long>> EditsJournalReplay::takeEditsOfMarkedFile(int urlID)
{
    std::vector<std::pair<MetadataFieldEdits, long long>> edits;
    if (auto found = editsOfMarkedFiles.find(urlID); found != editsOfMarkedFiles.end()) {
        edits = std::move(found->second);
        editsOfMarkedFiles.erase(found);
    }
    return edits;
}

String EditsJournalReplay::textFor(const Outcome& outcome)
{
    if (outcome.files == 0)
        return String();
    std::string count = std::to_string(outcome.files);
    bool one = outcome.files == 1;
    if (outcome.ratingsOnly)
        return localized(("The rating of " + count + (one ? " item" : " items")
                             + ", not yet written to " + (one ? "its file" : "their files")
                             + ", came back and is being written.").c_str(),
            ("La note de " + count + (one ? " élément" : " éléments")
                + ", pas encore écrite dans " + (one ? "son fichier" : "leurs fichiers")
                + ", est revenue et s'écrit.").c_str(),
            ("Die Bewertung von " + count + (one ? " Objekt" : " Objekten")
                + ", noch nicht in " + (one ? "seine Datei" : "ihre Dateien")
                + " geschrieben, ist zurück und wird geschrieben.").c_str());
    return localized(("The changes of " + count + (one ? " item" : " items") + ", not yet written to "
                         + (one ? "its file" : "their files") + ", came back and are being written.").c_str(),
        ("Les modifications de " + count + (one ? " élément" : " éléments") + ", pas encore écrites dans "
            + (one ? "son fichier" : "leurs fichiers") + ", sont revenues et s'écrivent.").c_str(),
        ("Die Änderungen von " + count + (one ? " Objekt" : " Objekten") + ", noch nicht in "
            + (one ? "seine Datei" : "ihre Dateien") + " geschrieben, sind zurück und werden geschrieben.").c_str());
}

} // namespace orvel
