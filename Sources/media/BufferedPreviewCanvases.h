#pragma once

#include "core/Lock.h"

#include <map>

namespace orvel {

class Canvas;

// One buffered copy of a preview picture, and when it was last handed out.
struct MPCBuffCanv {
    Canvas* canvas { nullptr };
    double lastUse { 0.0 };
};

// The preview grid's own copies of preview pictures, one per URL id, so that it never draws a
// record's canvas that another thread may replace meanwhile. A copy drawn within the last
// 0.04 s is reserved; an older one is free, keeps its id's picture and may be taken back or
// recycled for another id; a free copy unused for 20 s is deleted, one per tick.
//
// Lock order: a preview shard's lock, then this lock, then the canvases' pixel locks.
class BufferedPreviewCanvases {
public:
    using Clock = double (*)();

    static constexpr double reserveSeconds = 0.04;
    static constexpr double keepSeconds = 20.0;

    explicit BufferedPreviewCanvases(Clock);
    ~BufferedPreviewCanvases();

    BufferedPreviewCanvases(const BufferedPreviewCanvases&) = delete;
    BufferedPreviewCanvases& operator=(const BufferedPreviewCanvases&) = delete;

    // The process's copies, kept until it ends.
    static BufferedPreviewCanvases& shared();

    // The id's copy, not retained; valid at least until the next `process` on this thread.
    Canvas* grab(int urlID, Canvas* source);
    // Once per render tick: ages the copies and deletes at most one.
    void process();
    // A new picture of the id goes into its copy, reserved or free; an id without one is left.
    void reset(int urlID, Canvas* source);

    int reservedCount();
    int freeCount();

private:
    static void copyPixels(Canvas* source, Canvas* copy);

    Clock m_clock;
    Lock m_lock;
    std::map<int, MPCBuffCanv> m_reserved;
    std::map<int, MPCBuffCanv> m_free;
};

} // namespace orvel
