#pragma once

#include "core/Lock.h"

#include <set>
#include <vector>

namespace orvel {

// The periodicals one clock calls: a set ordered by address (each periodical at most once,
// called in address order) and the queue of registrations and removals that the next tick
// applies before it calls anyone.
//
// Lock order: the set lock, held for a whole tick, before the queue lock, held only for
// moments. Register and queued removal take only the queue lock, so they are safe from
// inside a tick; an immediate removal from another thread waits for a running tick.
template<typename Periodical>
class PeriodicalRegistry {
public:
    void add(Periodical* periodical)
    {
        m_queueLock.lock();
        m_queue.push_back({ true, periodical });
        m_queueLock.unlock();
    }

    void remove(Periodical* periodical, bool now)
    {
        m_queueLock.lock();
        if (now)
            std::erase_if(m_queue, [periodical](const Change& change) { return change.periodical == periodical; });
        else
            m_queue.push_back({ false, periodical });
        m_queueLock.unlock();
        if (!now)
            return;
        // Re-entrant on the ticking thread, so a periodical may remove itself during its call.
        m_setLock.lock();
        m_set.erase(periodical);
        m_setLock.unlock();
    }

    // Applies the queue and returns the set with the set lock held, for one tick.
    std::set<Periodical*>& lockAndGet()
    {
        m_setLock.lock();
        m_queueLock.lock();
        for (const Change& change : m_queue) {
            if (change.adds)
                m_set.insert(change.periodical);
            else
                m_set.erase(change.periodical);
        }
        m_queue.clear();
        m_queueLock.unlock();
        return m_set;
    }

    void unlock() { m_setLock.unlock(); }

    // One tick: every periodical of the set, in address order. The successor is found by
    // value after each call, so a periodical may remove itself at once from its own call.
    template<typename Call>
    void tick(Call call)
    {
        std::set<Periodical*>& set = lockAndGet();
        for (auto next = set.begin(); next != set.end();) {
            Periodical* periodical = *next;
            call(periodical);
            next = set.upper_bound(periodical);
        }
        unlock();
    }

private:
    struct Change {
        bool adds;
        Periodical* periodical;
    };

    Lock m_setLock;
    Lock m_queueLock;
    std::set<Periodical*> m_set;
    std::vector<Change> m_queue;
};

} // namespace orvel
