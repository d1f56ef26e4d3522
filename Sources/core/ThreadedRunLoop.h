#pragma once

#include "core/RunLoop.h"
#include "core/ThreadObject.h"

namespace orvel {

// A run loop that owns the thread that runs it.
//
// A subclass constructs it with `start` false and starts the thread at the end of its own
// constructor: a thread started earlier would run on a half-built object.
class ThreadedRunLoop : public RunLoop, public ThreadObject {
public:
    explicit ThreadedRunLoop(bool start);
    ~ThreadedRunLoop() override;

    void threadEntry() override;

protected:
    bool keepsRunning() const override;
    void wakeForStop() override;
};

} // namespace orvel
