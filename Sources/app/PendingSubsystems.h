#pragma once

#include "browser/MBFullScreenController.h"
#include "browser/MediaBrowser.h"

// The subsystems that the application service drives used to wait here, under their final
// names, until each got its body in its own folder. The browser's controller was the last: this
// header now only brings it in for the files that still include it.
