#include "media/AppIntrospect.h"

#include "platform/linux/ApplicationNames.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"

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

bool AppIntrospect::wasClosedProperly() { return !File::exists(runningMarkerPath()); }

void AppIntrospect::begin() { String("Running").writeToFile(runningMarkerPath()); }

void AppIntrospect::finish() { File::erase(runningMarkerPath()); }

void AppIntrospect::beginAction(String action, String info) { info.writeToFile(actionPath(action)); }

void AppIntrospect::finishAction(String action) { File::erase(actionPath(action)); }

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
