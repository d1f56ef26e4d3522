#pragma once

namespace orvel {

class Canvas;
class Lock;

// A media's canvas held in a member and guarded by a lock of its own.

// The canvas of the slot, retained for the caller, or null.
Canvas* retainedUnder(Lock& lock, Canvas* const& slot);
// Puts `canvas` (retained by the caller, or null) into the slot and releases what it held.
void replaceUnder(Lock& lock, Canvas*& slot, Canvas* canvas);

} // namespace orvel
