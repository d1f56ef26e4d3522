#pragma once

#include "core/String.h"
#include "core/ThreadObject.h"

#include <vector>

namespace orvel {

class MediaBrowser;
class MediaBrowserLibrary;

// Carries out the user's answer to the import-error dialog once no catalogue is loading:
// puts the set-aside items back into every loaded catalogue, except the ones ignored for
// good, and ends the delayed import mode. Deletes itself when its body returns.
class QFImportErrorActionThread : public ThreadObject {
public:
    // Starts one pass. `files` are the paths to ignore (empty for a retry).
    static void start(MediaBrowser* browser, std::vector<String> files, bool ignoreFiles);

    void threadEntry() override;
    ~QFImportErrorActionThread() override;

private:
    QFImportErrorActionThread();

    // Retained, and counted among its working threads, for the life of the pass; null when
    // there was no current catalogue.
    MediaBrowserLibrary* library { nullptr };
    std::vector<String> files;
    bool ignoreFiles { false };
    MediaBrowser* browser { nullptr };
};

} // namespace orvel
