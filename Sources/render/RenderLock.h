#pragma once

namespace orvel {

class Lock;

// The one lock of drawing into the windows: held while a view tree draws and while the host
// changes a window under it.
Lock& renderLock();

} // namespace orvel
