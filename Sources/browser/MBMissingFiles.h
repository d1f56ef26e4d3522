#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "core/ThreadObject.h"

#include <functional>
#include <set>
#include <unordered_map>

namespace orvel {

class View;

// Which items of the grid have lost their file (moved or deleted behind the program's back, or
// on a volume that is gone). The cells ask while they draw and are answered from what a thread
// of its own last found on the disk, so that drawing never waits for it; an answer older than
// the recheck time is looked at again.
class MBMissingFiles : public ThreadObject {
public:
    static constexpr double defaultRecheckSeconds = 2.0;

    // Retains `view` (may be null), redrawn when an answer changed; starts the thread.
    explicit MBMissingFiles(View* view, double recheckSeconds = defaultRecheckSeconds);
    // Returns only once the thread has left its body.
    ~MBMissingFiles() override;

    void threadEntry() override;
    // Any thread. The last answer for the file of the URL id, false before the first.
    bool isMissing(int urlID);

    // The file's path of a URL id; the media server's by default. Tests set their own.
    std::function<String(int)> pathOf;
    // For tests: the ids waiting for the thread.
    size_t pendingCount();

protected:
    void wakeForStop() override { m_wake.signal(); }

private:
    struct Answer {
        bool missing { false };
        double checkedAt { 0 };
    };

    View* m_view { nullptr };
    double m_recheckSeconds;
    std::unordered_map<int, Answer> m_answers;
    std::set<int> m_pending;
    // Held only for the map and set operations.
    Lock m_lock;
    Lock m_wake;
};

} // namespace orvel
