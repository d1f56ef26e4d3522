#pragma once

#include "core/String.h"
#include "core/ThreadObject.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <unordered_map>

namespace orvel {

class View;

// Which items of the grid have lost their file (moved or deleted behind the program's back, or
// on a volume that is gone). The cells ask while they draw and are answered from what a thread
// of its own last found on the disk, so that drawing never waits for it. The thread looks again
// at the files asked for lately each time their answers are older than the recheck time, and
// redraws the view when an answer changed.
class MBMissingFiles : public ThreadObject {
public:
    static constexpr double defaultRecheckSeconds = 2.0;
    // Files not asked for that long (no longer drawn) are forgotten.
    static constexpr double forgetSeconds = 30.0;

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
    void wakeForStop() override;

private:
    struct Answer {
        bool missing { false };
        // Never checked while 0.
        double checkedAt { 0 };
        double askedAt { 0 };
    };
    // Under m_mutex: the ids asked for lately whose answer is due, the others forgotten.
    std::set<int> dueNoLock(double now);

    View* m_view { nullptr };
    double m_recheckSeconds;
    // Guards the members below; never held while the disk is asked.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken { false };
    std::unordered_map<int, Answer> m_answers;
    // Asked for without a fresh answer, not looked at yet.
    std::set<int> m_pending;
};

} // namespace orvel
