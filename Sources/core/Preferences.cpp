#include "core/Preferences.h"

#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/Lock.h"
#include "core/RWLockGuards.h"
#include "core/Stream.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace orvel {

namespace {

std::atomic<Dictionary*> store { nullptr };
std::atomic<bool> dirty { false };
// Set when an unreadable preference file could not be moved aside: it is then never
// replaced, so that nothing the user had is lost. Guarded by storeLock.
bool fileMustBeKept = false;
// The file the last init could not read, for the application to tell the user. Guarded by storeLock.
Preferences::UnreadableFile unreadable;
// Installed once, before the store starts.
PreferencesHost host;
// The settings as the file holds them, in the form a write gives them, once read or written;
// empty when the file holds none. Guarded by storeLock.
std::string fileBytes;

// The crash journal's action around reading the file.
const char* const journalAction = "Preferences";
const char* const journalInfo = "preferences";

bool journalActionDidFinish()
{
    return !host.journalActionDidFinish || host.journalActionDidFinish(String(journalAction));
}

void journalBegin()
{
    if (host.journalBeginAction)
        host.journalBeginAction(String(journalAction), String(journalInfo));
}

void journalFinish()
{
    if (host.journalFinishAction)
        host.journalFinishAction(String(journalAction));
}

// Taken by init, write and cleanup only.
Lock& storeLock()
{
    static Lock lock;
    return lock;
}

// Read by every use of the store, written only to replace or drop it: a thread still reading
// a setting while the application ends (a media service's worker) never reads a deleted store.
RWLock& storeLifetime()
{
    static RWLock lock;
    return lock;
}

// Puts `next` in the store's place and deletes the store it held.
void replaceStore(Dictionary* next)
{
    Dictionary* previous;
    {
        WriteLockHold hold(storeLifetime());
        previous = store.exchange(next);
    }
    if (previous)
        deleteObject(previous);
}

// Collects the bytes a Stream writes, so that the file is written in one safe replacement.
class ByteCollector : public Stream {
public:
    long long write(const void* bytes, long long count) override
    {
        m_bytes.append(static_cast<const char*>(bytes), size_t(count));
        return count;
    }
    long long position() const override { return (long long)m_bytes.size(); }
    long long size() const override { return (long long)m_bytes.size(); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

std::string bytesOf(Dictionary* dictionary)
{
    ByteCollector collector;
    collector.mode = StreamModeXML;
    collector.writeObject(dictionary);
    return collector.bytes();
}

// Settings set again to the values they had (the window's frame at every quit) leave the file
// as it is.
bool fileHolds(const String& path, const std::string& bytes)
{
    return bytes == fileBytes && host.fileExists && host.fileExists(path);
}

// Keeps an unreadable file for repair, so that the user's settings are never overwritten
// with defaults.
void keepUnreadableFile(const String& path)
{
    String aside;
    if (host.moveUnreadableFileAside && host.moveUnreadableFileAside(path, aside)) {
        unreadable = { aside, true };
        fprintf(stderr, "Preferences: cannot read \"%s\"; kept it as \"%s\" and started with default settings\n",
            path.asCString().c_str(), aside.asCString().c_str());
        return;
    }
    fileMustBeKept = true;
    unreadable = { path, false };
    fprintf(stderr, "Preferences: cannot read \"%s\" nor move it aside; started with default settings and will not "
                    "write over it\n",
        path.asCString().c_str());
}

} // namespace

void Preferences::installHost(const PreferencesHost& installed)
{
    host = installed;
}

Preferences::UnreadableFile Preferences::unreadableFile()
{
    storeLock().lock();
    UnreadableFile file = unreadable;
    storeLock().unlock();
    return file;
}

String Preferences::filePath()
{
    if (!host.dataFolder || !host.applicationName)
        return String();
    String folder = host.dataFolder();
    if (!folder.endsWith(String("/")))
        folder += "/";
    return String(folder, String(host.applicationName(), String("Prefs.xml")));
}

void Preferences::init()
{
    storeLock().lock();
    dirty = false;
    fileMustBeKept = false;
    unreadable = {};
    String path = filePath();
    Dictionary* loaded = nullptr;
    bool hosted = host.fileExists && host.readDictionary;
    if (hosted && host.fileExists(path)) {
        // A previous run that died reading or writing this file left the journal's action
        // behind: the file may be what killed it, so it is kept aside rather than read.
        if (journalActionDidFinish()) {
            journalBegin();
            loaded = host.readDictionary(path);
        }
        if (!loaded)
            keepUnreadableFile(path);
    }
    journalFinish();
    fileBytes = loaded ? bytesOf(loaded) : std::string();
    replaceStore(loaded ? loaded : new Dictionary);
    storeLock().unlock();
}

bool Preferences::write()
{
    // The store's lock before its lifetime's, as init and cleanup take them.
    storeLock().lock();
    ReadLockHold reading(storeLifetime());
    Dictionary* dictionary = store.load();
    if (!dictionary) {
        storeLock().unlock();
        return true;
    }
    bool written = true;
    if (dirty.exchange(false)) {
        String path = filePath();
        if (!host.writeFile) {
            // Nowhere to keep them: the settings live as long as the process.
        } else if (fileMustBeKept) {
            written = false;
            fprintf(stderr, "Preferences: settings not saved, \"%s\" is kept as it was\n", path.asCString().c_str());
        } else if (std::string bytes = bytesOf(dictionary); !fileHolds(path, bytes)) {
            std::string error;
            // Not journalled: the file is replaced whole or not at all, so a death while
            // writing leaves a sound file that the next start must read, not set aside.
            written = host.writeFile(path, bytes, &error);
            if (written)
                fileBytes = bytes;
            if (!written) {
                // Still to be written: the next write tries again.
                dirty.store(true);
                fprintf(stderr, "Preferences: settings not saved: %s\n", error.c_str());
            }
        }
    }
    storeLock().unlock();
    return written;
}

void Preferences::cleanup()
{
    write();
    storeLock().lock();
    replaceStore(nullptr);
    storeLock().unlock();
}

void Preferences::setStringValue(String key, String value)
{
    ReadLockHold reading(storeLifetime());
    dirty = true;
    if (Dictionary* dictionary = store.load())
        dictionary->setObject(key, new String(value));
}

void Preferences::setIntegerValue(String key, int value)
{
    ReadLockHold reading(storeLifetime());
    dirty = true;
    if (Dictionary* dictionary = store.load())
        dictionary->setObject(key, new Integer(value));
}

void Preferences::setDoubleValue(String key, double value)
{
    ReadLockHold reading(storeLifetime());
    dirty = true;
    if (Dictionary* dictionary = store.load())
        dictionary->setObject(key, new Double(value));
}

void Preferences::setRectangleValue(String key, Rectangle value)
{
    ReadLockHold reading(storeLifetime());
    dirty = true;
    if (Dictionary* dictionary = store.load())
        dictionary->setRectangle(key, value);
}

void Preferences::setObject(String key, Object* value)
{
    ReadLockHold reading(storeLifetime());
    dirty = true;
    Dictionary* dictionary = store.load();
    if (!dictionary || !value)
        return;
    value->retain();
    dictionary->setObject(key, value);
}

String Preferences::stringValue(String key, String defaultValue)
{
    ReadLockHold reading(storeLifetime());
    Dictionary* dictionary = store.load();
    return dictionary ? dictionary->objectAsString(key, defaultValue) : defaultValue;
}

int Preferences::integerValue(String key, int defaultValue)
{
    ReadLockHold reading(storeLifetime());
    Dictionary* dictionary = store.load();
    return dictionary ? dictionary->objectAsInt(key, defaultValue) : defaultValue;
}

double Preferences::doubleValue(String key, double defaultValue)
{
    ReadLockHold reading(storeLifetime());
    Dictionary* dictionary = store.load();
    return dictionary ? dictionary->objectAsDouble(key, defaultValue) : defaultValue;
}

Rectangle Preferences::rectangleValue(String key, Rectangle defaultValue)
{
    ReadLockHold reading(storeLifetime());
    Dictionary* dictionary = store.load();
    return dictionary ? dictionary->objectAsRectangle(key, defaultValue) : defaultValue;
}

Object* Preferences::object(String key)
{
    ReadLockHold reading(storeLifetime());
    Dictionary* dictionary = store.load();
    return dictionary ? dictionary->object(key) : nullptr;
}

bool Preferences::valueExists(String key)
{
    ReadLockHold reading(storeLifetime());
    Dictionary* dictionary = store.load();
    return dictionary && dictionary->keyExists(key);
}

} // namespace orvel
