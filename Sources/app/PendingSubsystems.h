#pragma once

#include "core/String.h"
#include "media/MediaService.h"

// The start and stop entries of the subsystems that the application service drives but that
// do not exist yet, under their final names. Each does nothing until its subsystem gives it
// a body, and then moves to that subsystem's folder.

namespace orvel {

// The folder watcher and its thread.
class DirectoryWatcher {
public:
    static void init();
    static void cleanup();
};

// The format services, registered with the media server in the service's order.
class IWorksService : public MediaService {
public:
    IWorksService() : MediaService("IWorksService") { }
};
class FolderSequenceService : public MediaService {
public:
    FolderSequenceService() : MediaService("FolderSequenceService") { }
};
class FlashService : public MediaService {
public:
    FlashService() : MediaService("FlashService") { }
};
class InDesignService : public MediaService {
public:
    InDesignService() : MediaService("InDesignService") { }
};
class QTMovieService : public MediaService {
public:
    QTMovieService() : MediaService("QTMovieService") { }
};

} // namespace orvel
