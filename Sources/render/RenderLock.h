#pragma once

namespace orvel {

class Lock;
class RWLock;

// The one lock of drawing into the windows: held while a view tree draws and while the host
// changes a window under it.
Lock& renderLock();

// The view trees' class-wide locks, taken after renderLock() in this order: a tree change
// write-holds both, a frame change write-holds the frame lock and read-holds the structure
// lock, a render pass read-holds both. The host takes them around its calls into a tree.
RWLock& viewFrameLock();
RWLock& viewStructureLock();

} // namespace orvel
