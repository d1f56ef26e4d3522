#include "thesaurus/MBThesaurus.h"

#include "core/Data.h"
#include "core/Lock.h"
#include "core/RWLockGuards.h"
#include "media/AppIntrospect.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "resources/DefaultThesaurus.h"
#include "thesaurus/MBThesaurusEntry.h"

#include <cstdio>
#include <cstring>
#include <mutex>

// The thesaurus file: the stream's binary form (numbers 4 bytes, big-endian), a version, the
// record of the root with every record below it depth first, then the trailer "END" and a zero
// byte. A record is the word (byte count, UTF-8), its kind (from version 1 on), the number of
// children, then the children's records.

namespace orvel {

namespace {

constexpr int fileVersion = 1;
constexpr char trailer[4] = { 'E', 'N', 'D', '\0' };
const char* const fileName = "Thesaurus.tyt";
const char* const journalAction = "Thesaurus";

// What the process knows about the file in the data folder. Guarded by fileLock().
enum class FileState {
    // Not read yet: writing it would replace keywords nobody has seen.
    notRead,
    read,
    // Unreadable and not moved aside: kept as it is for repair, never written over.
    mustBeKept,
};
FileState fileState = FileState::notRead;

// Loads and saves never run at once: the quit-time save and the recovery-save thread of
// every open catalogue may call together.
Lock& fileLock()
{
    static Lock& lock = *new Lock;
    return lock;
}

void writeRecord(Stream& stream, const MBThesaurusEntry* entry)
{
    entry->word().serialize(stream);
    stream << int(entry->flags()) << int(entry->children().size());
    for (const MBThesaurusEntry* child : entry->children())
        writeRecord(stream, child);
}

// Reads records from data that may be damaged: every count is checked against the bytes
// left before it is trusted, and the nesting against the deepest tree the program builds.
class RecordReader {
public:
    RecordReader(Stream& stream, int version)
        : m_stream(stream)
        , m_hasFlags(version >= 1)
    {
    }

    bool read(MBThesaurusEntry* entry, int depth)
    {
        String word;
        word.deserialize(m_stream);
        if (m_stream.hasFailed())
            return fail("a keyword runs past the end of the data");
        int kind = MBThesaurusEntry::plainKeyword;
        if (m_hasFlags)
            m_stream >> kind;
        int childCount = 0;
        m_stream >> childCount;
        if (m_stream.hasFailed())
            return fail("the data ends inside a keyword's record");
        if (!entry->setStoredWord(word, kind))
            return fail("a keyword has the unknown kind " + std::to_string(kind));
        long long smallestRecord = m_hasFlags ? 12 : 8;
        if (childCount < 0 || childCount > m_stream.bytesLeft() / smallestRecord)
            return fail("a keyword claims " + std::to_string(childCount) + " children");
        if (childCount > 0 && depth >= MBThesaurusEntry::maxDepth)
            return fail("keywords nest deeper than " + std::to_string(MBThesaurusEntry::maxDepth) + " levels");
        for (int i = 0; i < childCount; ++i) {
            auto* child = new MBThesaurusEntry;
            if (!read(child, depth + 1)) {
                child->release();
                return false;
            }
            child->linkTo(entry);
        }
        return true;
    }

    bool fail(const std::string& what)
    {
        if (m_error.empty())
            m_error = what + " (near byte " + std::to_string(m_stream.position()) + ")";
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    Stream& m_stream;
    bool m_hasFlags;
    std::string m_error;
};

// Moves an unreadable file to a free name beside it, so that the keywords in it are kept
// for repair and never written over.
void keepUnreadableFile(const String& path, const std::string& reason)
{
    for (int attempt = 1; attempt <= 100; ++attempt) {
        std::string suffix = attempt == 1 ? ".damaged" : ".damaged-" + std::to_string(attempt);
        String aside(path, String(suffix.c_str()));
        if (File::moveFile(path, aside)) {
            fprintf(stderr, "Thesaurus: cannot read \"%s\": %s; kept it as \"%s\" and started with the built-in keywords\n",
                path.asCString().c_str(), reason.c_str(), aside.asCString().c_str());
            return;
        }
        if (!File::exists(aside))
            break;
    }
    fileState = FileState::mustBeKept;
    fprintf(stderr, "Thesaurus: cannot read \"%s\": %s; started with the built-in keywords and will not write over it\n",
        path.asCString().c_str(), reason.c_str());
}

void loadBuiltInKeywords(MBThesaurus* thesaurus)
{
    Data text(defaultThesaurusText, (long long)strlen(defaultThesaurusText), true);
    thesaurus->commaDeserializeFromStream(text, false, false);
}

} // namespace

void MBThesaurus::binSerializeToStream(Stream& stream)
{
    ReadLockHold hold(treeLock);
    stream.mode = StreamModeBinary;
    stream << fileVersion;
    writeRecord(stream, m_root);
}

bool MBThesaurus::binDeserializeFromStream(Stream& stream, std::string* error)
{
    stream.mode = StreamModeBinary;
    stream.clearFailure();
    int version = 0;
    stream >> version;
    // Version 0 had no kinds; a later version is read as this one.
    RecordReader reader(stream, version);
    bool sound = !stream.hasFailed() || reader.fail("the data ends before the version");

    // Read into a tree of its own, so that damaged data leaves the current one untouched.
    auto* loaded = new MBThesaurusEntry;
    sound = sound && reader.read(loaded, 0);
    if (sound) {
        char end[sizeof trailer] = {};
        if (stream.read(end, sizeof end) != (long long)sizeof end || memcmp(end, trailer, sizeof end) != 0)
            sound = reader.fail("the end mark is missing: the file is cut short or damaged");
    }
    if (sound) {
        WriteLockHold hold(treeLock);
        m_root->removeAll();
        std::vector<MBThesaurusEntry*> children = loaded->children();
        for (MBThesaurusEntry* child : children)
            child->linkTo(m_root);
    } else if (error) {
        *error = reader.error();
    }
    loaded->release();
    return sound;
}

std::string MBThesaurus::fileBytes()
{
    Data data;
    binSerializeToStream(data);
    data.write(trailer, sizeof trailer);
    return std::string(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
}

bool MBThesaurus::readFile(const String& path, std::string* error)
{
    File file;
    if (!file.open(path, FileReadOnly, false, false)) {
        if (error)
            *error = "the file cannot be opened";
        return false;
    }
    bool read = binDeserializeFromStream(file, error);
    file.close();
    return read;
}

bool MBThesaurus::writeFile(const String& path, std::string* error)
{
    std::string bytes = fileBytes();
    return File::writeWholeFile(path, bytes.data(), (long long)bytes.size(), error);
}

String MBThesaurus::defaultFilePath()
{
    String path = appPersistentDataPath();
    path.appendPathComponent(fileName);
    return path;
}

bool MBThesaurus::loadDefault()
{
    std::lock_guard guard(fileLock());
    MBThesaurus* thesaurus = defaultThesaurus();
    String path = defaultFilePath();
    fileState = FileState::read;
    if (!File::exists(path)) {
        loadBuiltInKeywords(thesaurus);
        return true;
    }
    std::string error;
    if (thesaurus->readFile(path, &error))
        return true;
    keepUnreadableFile(path, error);
    loadBuiltInKeywords(thesaurus);
    return false;
}

bool MBThesaurus::saveDefault()
{
    std::lock_guard guard(fileLock());
    MBThesaurus* thesaurus = defaultThesaurus();
    // Cleared before writing: an edit made while the file is written marks it again.
    if (!thesaurus->m_dirty.exchange(false))
        return true;
    String path = defaultFilePath();
    if (fileState != FileState::read) {
        thesaurus->m_dirty = true;
        fprintf(stderr, "Thesaurus: keywords not saved, \"%s\" %s\n", path.asCString().c_str(),
            fileState == FileState::notRead ? "has not been read yet" : "is kept as it was");
        return false;
    }
    std::string error;
    AppIntrospect::beginAction(journalAction, journalAction);
    bool written = thesaurus->writeFile(path, &error);
    AppIntrospect::finishAction(journalAction);
    if (!written) {
        // Kept dirty: the next save (recovery or quit) tries again instead of dropping the edits.
        thesaurus->m_dirty = true;
        fprintf(stderr, "Thesaurus: keywords not saved: %s\n", error.c_str());
    }
    return written;
}

} // namespace orvel
