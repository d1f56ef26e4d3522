#pragma once

#include "core/Broadcaster.h"
#include "core/RWLock.h"
#include "core/String.h"

#include <atomic>
#include <string>
#include <vector>

namespace orvel {

class List;
class MBThesaurusEntry;
class Stream;

// The keyword thesaurus of the process: the tree of keywords, categories and synonyms under an
// invisible root, guarded by `treeLock`, and, beside it, the keyword dictionary that gives
// every keyword text the program holds an integer key. Keys are valid within one run only:
// files, the metadata store and exchanged texts always hold the texts.
//
// Lock order: `treeLock` before the dictionary's own lock, never the other way.
//
// Listeners registered with the broadcaster hear message -13 when the tree changed; the
// broadcaster's thread is never started, so `setDirty` delivers on its own thread.
class MBThesaurus : public Broadcaster {
public:
    static constexpr int changedMessageID = -13;

    MBThesaurus();
    ~MBThesaurus() override;

    MBThesaurus(const MBThesaurus&) = delete;
    MBThesaurus& operator=(const MBThesaurus&) = delete;

    // The process's thesaurus; never null. Never destroyed either: catalogue and metadata
    // threads may still ask it for keys while the process exits.
    static MBThesaurus* defaultThesaurus();

    // The key of the text, exactly as it stands (case and accents count), handing out the next
    // key (1, 2, 3 ...) for a text never seen before. Any thread, any lock held.
    static int stringToKey(const String& text);
    // The text of a key; empty for a key never handed out, 0 included.
    static String keyToString(int key);
    // Forgets every key, so that the next text gets 1 again: only while nothing holds a key, as
    // a fuzzer between two inputs (each input's words would otherwise stay for the process).
    static void forgetKeysForTesting();

    // The entries a keyword path names: "/" between the words of successive levels, ";"
    // between several words of the last level, each word matched with case and lower-case
    // Latin-1 accents folded. A new List, retained for the caller.
    virtual List* pathToEntryList(const String& path);
    // The same entries appended to `entries`, each retained for the caller, without making a
    // pooled object: a search resolves its keyword conditions at every keystroke, and a new
    // object there may take the object pool's sweep.
    void appendEntriesAtPath(const String& path, std::vector<MBThesaurusEntry*>& entries);

    // The binary file form: a version, then the root's record with every record below it.
    // Writes under the tree's read lock; the trailer is the caller's.
    virtual void binSerializeToStream(Stream&);
    // Reads the form into a tree of its own and, only when the whole of it was sound, puts
    // that tree in place of the current one. False, with the tree unchanged and the reason in
    // `error` (when given), for damaged or truncated data.
    virtual bool binDeserializeFromStream(Stream&, std::string* error = nullptr);

    // The text forms: one line per entry, as TAB indentation ("{synonym}", "[category]") or as
    // the words of the entry's ancestors joined with ",". Without `merge` the reader empties
    // the tree first. Readers set no dirty flag.
    virtual void tabSerializeToStream(Stream&);
    // False when a line stopped the TAB reading (it leads above the top level or deeper than
    // the tree keeps): the lines before it stay read, and `stoppedAt` gets that line's text.
    virtual bool tabDeserializeFromStream(Stream&, bool merge, String* stoppedAt = nullptr);
    virtual void commaSerializeToStream(Stream&, bool rootAtEnd);
    virtual void commaDeserializeFromStream(Stream&, bool merge, bool rootAtEnd);

    // Marks the tree changed and delivers message -13 to every listener before it returns.
    virtual void setDirty();
    bool isDirty() const { return m_dirty.load(); }

    // The whole file with its trailer, as saved.
    virtual std::string fileBytes();
    // Fills the tree from a thesaurus file. False, with the tree unchanged and the reason in
    // `error`, when the file cannot be read or is damaged.
    virtual bool readFile(const String& path, std::string* error);
    // Writes the tree to the file safely (a synced temporary file renamed into place).
    virtual bool writeFile(const String& path, std::string* error);

    // Fills the process's thesaurus from "Thesaurus.tyt" in the data folder, or from the
    // built-in keyword list when there is no such file. A file that cannot be read is moved
    // aside and kept, with a message on the standard error. False in that case.
    static bool loadDefault();
    // Writes the process's thesaurus when it changed since the last save. False when the
    // write failed: the tree then stays dirty, so that the next save tries again.
    static bool saveDefault();
    // The thesaurus file in the application's data folder.
    static String defaultFilePath();

    // Guards every entry of the tree. Other parts of the subsystem take it themselves around
    // their changes (write) and walks (read).
    RWLock treeLock;
    // The invisible top entry, never linked, with an empty word.
    MBThesaurusEntry* root() const { return m_root; }

private:
    MBThesaurusEntry* m_root;
    std::atomic<bool> m_dirty { false };
};

} // namespace orvel
