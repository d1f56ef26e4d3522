#include "media/AppIntrospect.h"

#include "core/FileSystemPath.h"
#include "core/FolderSyncBatch.h"
#include "core/SafeFileWriter.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/FatalSignalReport.h"
#include "platform/linux/File.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace orvel {

namespace {

String journalFile(const char* suffix)
{
    String path = appPersistentDataPath();
    if (!path.isEmpty() && !path.endsWith(String("/")))
        path += "/";
    path = String(path, applicationName());
    path += suffix;
    return path;
}

} // namespace

String AppIntrospect::runningMarkerPath() { return journalFile("IntrospectRunning.log"); }

String AppIntrospect::actionPath(const String& action)
{
    String path = journalFile("Introspect");
    path = String(path, action);
    path += ".log";
    return path;
}

namespace {

// How the previous run ended, taken when this run writes its own marker (the live marker says
// nothing of the previous run). Unknown outside a run.
enum class PreviousRun { unknown, endedProperly, endedImproperly };
std::atomic<PreviousRun> previousRun { PreviousRun::unknown };
// Makes the running marker's name outlive a power cut, off the main thread. Never destroyed
// while it runs: a run ended by a signal does not wait for it.
std::thread* markerSync = nullptr;

void waitForMarkerSync()
{
    if (!markerSync)
        return;
    markerSync->join();
    delete markerSync;
    markerSync = nullptr;
}

} // namespace

bool AppIntrospect::wasClosedProperly()
{
    switch (previousRun.load()) {
    case PreviousRun::endedProperly:
        return true;
    case PreviousRun::endedImproperly:
        return false;
    case PreviousRun::unknown:
        break;
    }
    return !File::exists(runningMarkerPath());
}

void AppIntrospect::begin()
{
    String marker = runningMarkerPath();
    previousRun.store(File::exists(marker) ? PreviousRun::endedImproperly : PreviousRun::endedProperly);
    waitForMarkerSync();
    // In place at once, so that a crash from here on is noticed. Only its presence counts, and
    // the sync of its folder, a tenth of a second on a busy disk, need not hold up the start:
    // the changes it lets the next start recover are written later.
    SafeFileWriter::writeFileUnsynced(stringToPOSIX(marker), "Running");
    std::string folder = stringToPOSIX(appPersistentDataPath());
    markerSync = new std::thread([folder] { FolderSyncBatch::syncFolder(folder); });
}

void AppIntrospect::finish()
{
    waitForMarkerSync();
    File::erase(runningMarkerPath());
    previousRun.store(PreviousRun::unknown);
}

namespace {

std::atomic<bool> endingAtSignal { false };

void eraseActionFiles()
{
    std::filesystem::path folder = stringToPOSIX(appPersistentDataPath());
    std::string prefix = stringToPOSIX(String(applicationName(), String("Introspect")));
    std::string marker = std::filesystem::path(stringToPOSIX(AppIntrospect::runningMarkerPath())).filename();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::string name = entry.path().filename();
        if (name != marker && name.starts_with(prefix) && name.ends_with(".log") && entry.is_regular_file(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

} // namespace

void AppIntrospect::endAtSignal()
{
    endingAtSignal.store(true);
    eraseActionFiles();
    // An action that began just before the flag was set may still be writing its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    eraseActionFiles();
}

void AppIntrospect::beginAction(String action, String info)
{
    FatalSignalReport::noteStep(action.asCString() + ": " + info.asCString());
    if (endingAtSignal.load())
        return;
    // Begun at every load of a file: it must outlive a crash of the program, not of the system.
    SafeFileWriter::writeFileUnsynced(stringToPOSIX(actionPath(action)), info.asCString());
}

void AppIntrospect::finishAction(String action)
{
    File::erase(actionPath(action));
    FatalSignalReport::noteStep(action.asCString() + ": finished");
}

bool AppIntrospect::actionDidFinish(String action, String& info)
{
    String path = actionPath(action);
    if (!File::exists(path))
        return true;
    // What could be read, possibly nothing: the action did not finish either way.
    info = String();
    info.fillWithUTF8File(path);
    return false;
}

} // namespace orvel
