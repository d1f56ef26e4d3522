#pragma once

#include "browser/MBFullScreenController.h"
#include "browser/MediaBrowser.h"

// The start and stop entries of the subsystems that the application service drives but that
// do not exist yet, under their final names. Each does nothing until its subsystem gives it
// a body, and then moves to that subsystem's folder.
