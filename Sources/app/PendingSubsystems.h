#pragma once

#include "browser/MBFullScreenController.h"
#include "browser/MediaBrowser.h"
#include "media/MediaService.h"

// The start and stop entries of the subsystems that the application service drives but that
// do not exist yet, under their final names. Each does nothing until its subsystem gives it
// a body, and then moves to that subsystem's folder.

namespace orvel {

// The format services, registered with the media server in the service's order.
class FlashService : public MediaService {
public:
    FlashService() : MediaService("FlashService") { }
};

} // namespace orvel
