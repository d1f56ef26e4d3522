/*
 * Finds the files whose loads a previous run left unfinished, by probing one journal action per
 * worker index.
 */
#include "media/UnfinishedLoads.h"

#include "media/AppIntrospect.h"
#include "media/MediaServer.h"

#include <string>

namespace orvel {

// Prefix "FlashImport_" and index 2 give "FlashImport_2"; a load has to open its action under the
// same spelling to be found here.
String journalActionName(const char* prefix, int workerIndex)
{
    return String((prefix + std::to_string(workerIndex)).c_str());
}

std::vector<String> reportUnfinishedLoads(const char* prefix, int workerCount)
{
    std::vector<String> files;
    for (int index = 0; index < workerCount; ++index) {
        String action = journalActionName(prefix, index);
        String path;
        if (AppIntrospect::actionDidFinish(action, path))
            continue;
        MediaServer::addGrabFailledLoadingMedia(path);
        AppIntrospect::finishAction(action);
        files.push_back(path);
    }
    return files;
}

} // namespace orvel
