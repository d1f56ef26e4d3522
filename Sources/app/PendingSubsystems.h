#pragma once

#include "core/String.h"
#include "media/MediaService.h"

// The start and stop entries of the subsystems that the application service drives but that
// do not exist yet, under their final names. Each does nothing until its subsystem gives it
// a body, and then moves to that subsystem's folder.

namespace orvel {

// The format services, registered with the media server in the service's order.
class RawImageService : public MediaService {
public:
    RawImageService() : MediaService("RawImageService") { }
    // Takes the extension out of the camera-raw set.
    void disableExt(String extension) override;
};
class IWorksService : public MediaService {
public:
    IWorksService() : MediaService("IWorksService") { }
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
