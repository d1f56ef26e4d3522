#include "catalog/MediaBrowserLibrary.h"

#include "catalog/CataloguePaths.h"
#include "catalog/FileModificationTime.h"
#include "catalog/MBLibraryLoaderThread.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserRecoveryThread.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/FileSystemPath.h"
#include "core/NumberText.h"
#include "core/ReadableTypes.h"
#include "core/RunInParallel.h"
#include "core/SafeFileWriter.h"
#include "media/AppIntrospect.h"
#include "platform/linux/File.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace orvel {

String MediaBrowserLibrary::s_librariesPath;

namespace {

constexpr char endMarker[] = "<EOF>";
constexpr long long endMarkerSize = 5;
constexpr uint32_t catalogueMagic = fourCC("TYlb");
// More than an item with a few fields takes in the file, pools and groups included: the buffer
// is laid out once instead of being moved as it grows. Room not written to costs no memory.
constexpr long long reservedBytesPerItem = 256;
// Larger files are parsed through the file's own buffer instead of one read into memory.
constexpr long long largestFileReadWhole = 512'000'000;

// A file read whole is read in parts of at least this many bytes, each on a thread of its own.
constexpr size_t bytesPerReadThreadAtLeast = 16'000'000;
constexpr unsigned readThreadsAtMost = 4;

bool endsWithMarker(File& file)
{
    if (file.size() < endMarkerSize)
        return false;
    file.setPosition(endMarkerSize, StreamFromEnd);
    char tail[endMarkerSize] { };
    return file.read(tail, endMarkerSize) == endMarkerSize && std::memcmp(tail, endMarker, endMarkerSize) == 0;
}

// The previous catalogue file that an interrupted save of the older kind left beside it.
String movingPathOf(const String& path)
{
    String moving = path.withoutPathExtension();
    moving += "Moving.tmp";
    return moving;
}

// The catalogue file that the last save replaced: what a damaged file falls back to when there
// is no recovery copy. No other file of the catalogue folder takes this suffix.
constexpr char previousSuffix[] = ".previous";

String previousPathOf(const String& path)
{
    String previous = path.withoutPathExtension();
    previous += previousSuffix;
    return previous;
}

// The recovery copy wins when it is complete and the catalogue file is not, or when both are
// complete and the copy was written later. Times in UTC with their nanoseconds: local times to
// the second take the older file in the repeated hour of a change of time and within a second.
bool recoveryCopyIsNewer(const String& backupPath, const String& path)
{
    if (!checkFileEOFValid(backupPath))
        return false;
    if (!checkFileEOFValid(path))
        return true;
    return FileModificationTime(backupPath).isLaterThan(FileModificationTime(path));
}

} // namespace

bool checkFileEOFValid(String path)
{
    if (!File::exists(path))
        return false;
    File file;
    if (!file.open(path, FileReadOnly, false, false))
        return false;
    bool complete = endsWithMarker(file);
    file.close();
    return complete;
}

String MediaBrowserLibrary::filePathForName(const String& name, const char* suffix) const
{
    String path = s_librariesPath;
    String file = name;
    // Whatever a name holds, its files stay in the catalogue folder.
    file.replace(String("/"), String("-"));
    file += suffix;
    path.appendPathComponent(file);
    return path;
}

String MediaBrowserLibrary::filePath(const char* suffix) const { return filePathForName(m_name, suffix); }

void MediaBrowserLibrary::setFileError(const String& error)
{
    m_fileErrorLock.lock();
    m_fileError = error;
    m_fileErrorLock.unlock();
}

String MediaBrowserLibrary::fileError() const
{
    m_fileErrorLock.lock();
    String error = m_fileError;
    m_fileErrorLock.unlock();
    return error;
}

namespace {

Lock problemReportsLock;
std::vector<MediaBrowserLibrary::Problem>& problemReports()
{
    static auto* reports = new std::vector<MediaBrowserLibrary::Problem>;
    return *reports;
}

} // namespace

void MediaBrowserLibrary::reportProblem(const String& text, const String& damagedCatalogue)
{
    problemReportsLock.lock();
    problemReports().push_back({ text, damagedCatalogue });
    problemReportsLock.unlock();
}

std::vector<MediaBrowserLibrary::Problem> MediaBrowserLibrary::takeProblemReports()
{
    problemReportsLock.lock();
    std::vector<Problem> taken;
    taken.swap(problemReports());
    problemReportsLock.unlock();
    return taken;
}

// The file of a damaged catalogue may still hold what a repair could give back.
bool MediaBrowserLibrary::writesOverDamagedFile(const String& path)
{
    if (!m_damaged.load() || path != filePath(".tyd"))
        return false;
    setFileError(String("the catalogue file could not be read and is kept as it is"));
    return true;
}

// --- Saving

namespace {

// The content and the end marker replace the file at path in one step: a temporary file in the
// same folder, synced, then renamed over it. A complete catalogue file that it replaces is kept
// as the previous version, once the new one is in place.
bool writeCatalogueFile(const String& path, Data& content, String& error)
{
    content.setPosition(0, StreamFromEnd);
    content.write(endMarker, endMarkerSize);
    if (content.hasFailed()) {
        error = "the catalogue could not be laid out in memory";
        return false;
    }
    SafeFileWriter writer(stringToPOSIX(path));
    if (path.endsWith(String(".tyd")) && checkFileEOFValid(path))
        writer.keepReplacedFileAs(stringToPOSIX(previousPathOf(path)));
    if (!writer.open() || !writer.write(content.bytes(), size_t(content.size())) || !writer.commit()) {
        error = String(writer.error().c_str());
        return false;
    }
    error = String();
    return true;
}

} // namespace

bool MediaBrowserLibrary::saveDirect(String path)
{
    if (writesOverDamagedFile(path))
        return false;
    m_saveLock.lock();
    Data content;
    content.mode = StreamModeBinary;
    content.reserve(reservedBytesPerItem * (long long)(m_items.size() + m_ignoredFiles.size()) + 4096);
    write(content);
    String error;
    bool written = writeCatalogueFile(path, content, error);
    m_saveLock.unlock();
    setFileError(error);
    return written;
}

bool MediaBrowserLibrary::save(String path, Dictionary* dictionary)
{
    if (writesOverDamagedFile(path))
        return false;
    m_saveLock.lock();
    Data content;
    content.mode = StreamModeBinary;
    content.writeObject(dictionary);
    String error;
    bool written = writeCatalogueFile(path, content, error);
    m_saveLock.unlock();
    setFileError(error);
    return written;
}

bool MediaBrowserLibrary::save(String path, bool clearDirtyFlag, UnsettledRecords unsettled)
{
    settleRacyRecords(unsettled);
    lock(false);
    bool written = saveDirect(path);
    // A save that failed leaves the catalogue dirty, so that it is offered again at quit.
    // The saved file holds what a recovery copy would: a copy written after it would be the
    // newer one after a crash, and the catalogue, as saved, would be opened as modified.
    if (written && clearDirtyFlag) {
        clearDirty();
        clearRecoveryDirty();
        // Records it could not settle are written again, settled, by a later save.
        if (holdsUnsettledRecords())
            setUnsettledRecordsDirty();
    }
    unlock(false);
    return written;
}

bool MediaBrowserLibrary::save(UnsettledRecords unsettled)
{
    if (loadState() != LibraryLoaded || (!isDirty() && !hasUnsavedDerivedData()))
        return true;
    if (!save(filePath(".tyd"), true, unsettled)) {
        std::string text = "The catalog \"" + m_name.asCString() + "\" could not be saved: " + fileError().asCString() + ".";
        // Every save of a catalogue opened in place of its damaged file offers the way out, so
        // that the work added since is never stuck in memory.
        if (isDamaged())
            text += " \"Replace the Damaged File\" saves what the catalog holds now in its place.";
        reportProblem(String(text.c_str()), isDamaged() ? m_name : String());
        return false;
    }
    markOpen();
    return true;
}

// Only the file written is clean: a copy under another name leaves the catalogue's own
// changes unsaved.
bool MediaBrowserLibrary::saveWithName(String name)
{
    String path = filePathForName(name, ".tyd");
    return save(path, path == filePath(".tyd"));
}

// --- Loading

void MediaBrowserLibrary::load(bool inBackground)
{
    if (inBackground) {
        startBackgroundLoad();
        return;
    }
    lock(true);
    load(filePath(".tyd"), filePath(".backup"));
    markOpen();
    unlock(true);
    importMissingPreviews();
}

// The file is read into a second catalogue object, which replaces this one only once it is
// complete: nobody ever sees a catalogue half read.
void MediaBrowserLibrary::startBackgroundLoad()
{
    int notLoaded = LibraryNotLoaded;
    if (!m_loadState.compare_exchange_strong(notLoaded, LibraryLoadingInBackground))
        return;
    auto* copy = new MediaBrowserLibrary;
    copy->setName(m_name);
    setLoadingCopy(copy);
    new MBLibraryLoaderThread(copy);
}

bool MediaBrowserLibrary::load(String path, String backupPath)
{
    bool improperEnd = !AppIntrospect::wasClosedProperly();
    lock(true);
    if (!backupPath.isEmpty() && improperEnd && recoveryCopyIsNewer(backupPath, path)) {
        // A copy that cannot be read is kept aside, and the catalogue file is read instead.
        if (loadFrom(backupPath)) {
            // The catalogue file is older than what was loaded: both copies need writing.
            setFileError(String());
            setDirty();
            unlock(true);
            return true;
        }
    }
    bool loaded = loadFrom(path);
    if (loaded) {
        clearDirty();
        setFileError(String());
    } else if (File::exists(path)) {
        loaded = loadInPlaceOfDamagedFile(path, backupPath);
    }
    unlock(true);
    return loaded;
}

// The catalogue file at path exists but could not be read (a copy of it is kept aside): its
// complete recovery copy stands in for it, else the version the last save replaced.
bool MediaBrowserLibrary::loadInPlaceOfDamagedFile(const String& path, const String& backupPath)
{
    String reason = fileError();
    String damagedCopy = m_keptDamagedCopy;
    std::string report = "The catalog \"" + m_name.asCString() + "\" could not be read (" + reason.asCString() + ").";
    std::string kept = damagedCopy.isEmpty() ? std::string(" Its damaged file is kept as it is.")
                                             : " Its damaged file is kept as \"" + damagedCopy.asCString() + "\".";
    struct Standby {
        String path;
        const char* what;
    };
    const Standby standbys[] { { backupPath, "recovery copy" }, { previousPathOf(path), "previous version" } };
    for (const Standby& standby : standbys) {
        if (standby.path.isEmpty() || !checkFileEOFValid(standby.path))
            continue;
        String when = FileModificationTime(standby.path).localText();
        if (!loadFrom(standby.path))
            continue;
        // Both copies need writing: the file is damaged and the stand-in may be older than it was.
        setDirty();
        setFileError(String());
        std::string opened = std::string(" Its ") + standby.what + (when.isEmpty() ? "" : ", saved on " + when.asCString())
            + ", was opened instead: check it, then save it.";
        reportProblem(String((report + opened + kept).c_str()));
        return true;
    }
    reset();
    setFileError(reason);
    m_damaged.store(true);
    reportProblem(String((report + " It opens empty, and its file is not saved over unless you choose to replace it." + kept).c_str()),
        m_name);
    return false;
}

// A catalogue file holds values and the catalogue's own items and groups.
const ReadableTypes& MediaBrowserLibrary::catalogueReadableTypes()
{
    static const ReadableTypes types { ReadableTypes::values(),
        { MediaBrowserGroup::classTypeAsID(), MediaBrowserFile::classTypeAsID() } };
    return types;
}

bool MediaBrowserLibrary::loadFrom(String path)
{
    if (!File::exists(path)) {
        String moving = movingPathOf(path);
        if (File::exists(moving) && File::moveFile(moving, path))
            return loadFrom(path);
        setFileError(String("there is no catalogue file"));
        return false;
    }
    File file;
    if (File::dirExists(path) || !file.open(path, FileReadOnly, false, false)) {
        setFileError(String("the catalogue file cannot be opened"));
        return false;
    }
    file.mode = StreamModeBinary;
    if (!endsWithMarker(file)) {
        file.close();
        keepDamagedFile(path);
        // A save of the older kind moved the previous file aside before it was interrupted.
        String moving = movingPathOf(path);
        if (File::exists(moving) && File::erase(path) && File::moveFile(moving, path))
            return loadFrom(path);
        setFileError(String("the catalogue file is incomplete"));
        return false;
    }
    file.setPosition(0, StreamFromStart);
    file.setReadableTypes(&catalogueReadableTypes());
    uint32_t magic = 0;
    file >> magic;
    file.setPosition(0, StreamFromStart);
    file.clearFailure();
    bool loaded = false;
    m_unsafePathPassedOver = String();
    std::string leftOut;
    if (magic == catalogueMagic) {
        double started = Timer::timeStamp();
        long long size = file.size();
        // Read whole into ordinary pages: the bytes are parsed once, in order, where huge pages
        // would buy little and can stall the read while the system makes them.
        std::unique_ptr<uint8_t[]> bytes;
        if (size > 0 && size <= largestFileReadWhole)
            bytes.reset(new (std::nothrow) uint8_t[size_t(size)]);
        int readThreads = int(parallelPartsFor(size_t(size), bytesPerReadThreadAtLeast, readThreadsAtMost));
        if (bytes && file.readAllAt(bytes.get(), size, 0, readThreads)) {
            Data whole(bytes.get(), size, true);
            whole.mode = StreamModeBinary;
            whole.setReadableTypes(&catalogueReadableTypes());
            whole.setPosition(0, StreamFromStart);
            loaded = read(whole);
        } else {
            file.setPosition(0, StreamFromStart);
            loaded = read(file);
        }
        // The first read of a catalogue file gives the recovery schedule its first estimate.
        double unset = 0.0;
        MediaBrowserRecoveryThread::saveTimeDuration.compare_exchange_strong(unset, 0.8 * (Timer::timeStamp() - started));
    } else {
        Object* object = file.readObject();
        if (auto* dictionary = dynamic_cast<Dictionary*>(object)) {
            // What the file may not hold, and the entries whose path is not a clean absolute
            // path, are passed over by the reader; the rest is the catalogue.
            leftOut = file.refusedTypeError().asCString();
            m_unsafePathPassedOver = CataloguePaths::unsafePathIn(dictionary);
            assignFromDictionary(dictionary);
            loaded = true;
        } else if (!file.refusedTypeError().isEmpty()) {
            setFileError(file.refusedTypeError());
        } else {
            setFileError(String("the catalogue file holds no catalogue"));
        }
        if (object) {
            object->retain();
            object->release();
        }
    }
    file.close();
    if (!m_unsafePathPassedOver.isEmpty())
        leftOut += (leftOut.empty() ? "" : "; ") + std::string("entries whose path is not a clean absolute path, such as ")
            + m_unsafePathPassedOver.asCString();
    if (!loaded)
        keepDamagedFile(path);
    else if (!leftOut.empty())
        reportLeftOut(path, leftOut);
    return loaded;
}

// The catalogue opens without what its file held that it may not; the file itself stays beside
// it, as a damaged one does, so that a save never takes the last copy of it.
void MediaBrowserLibrary::reportLeftOut(const String& path, const std::string& leftOut)
{
    keepDamagedFile(path);
    std::string report = "The catalog \"" + m_name.asCString() + "\" was opened without part of what its file holds (" + leftOut + ").";
    if (!m_keptDamagedCopy.isEmpty()) {
        reportProblem(String((report + " Its file is kept as \"" + m_keptDamagedCopy.asCString() + "\".").c_str()));
        return;
    }
    // No copy could be made: the file is the only one left of what was passed over.
    m_damaged.store(true);
    reportProblem(String((report + " Its file could not be copied aside, and is not saved over unless you choose to replace it.").c_str()),
        m_name);
}

// A copy of a damaged file stays beside it, so that a later save never takes the last copy of
// what it held. The copy is made once per damaged file of a given size; its path is noted for
// the report.
void MediaBrowserLibrary::keepDamagedFile(const String& path)
{
    m_keptDamagedCopy = String();
    long long size = File::fileSize(path);
    for (int attempt = 1; attempt < 100; ++attempt) {
        String copy = path;
        copy += ".damaged";
        if (attempt > 1) {
            copy += "-";
            copy += formatInteger(attempt).c_str();
        }
        if (File::exists(copy)) {
            if (File::fileSize(copy) == size) {
                m_keptDamagedCopy = copy;
                return;
            }
            continue;
        }
        if (File::copyFile(path, copy))
            m_keptDamagedCopy = copy;
        return;
    }
}

} // namespace orvel
