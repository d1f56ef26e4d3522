/*
 * Keeps a list of media a slideshow has left and asks the server to release them, trying again a
 * limited number of times. left adds an id, giveBack works on those not on show, and giveBackAll
 * makes one last attempt for the whole list. The list is guarded by m_lock, which is not held
 * during the server calls.
 */
#include "browser/MBSlideshowMediaGiveBack.h"

#include "media/MediaServer.h"

#include <algorithm>

namespace orvel {

void MBSlideshowMediaGiveBack::left(int urlID)
{
    if (urlID <= 0)
        return;
    std::lock_guard hold(m_lock);
    for (Left& entry : m_left) {
        // An id has one entry at most; leaving it again restores its full number of tries.
        if (entry.urlID == urlID) {
            entry.triesLeft = tries;
            return;
        }
    }
    m_left.push_back({ urlID, tries });
}

std::vector<MBSlideshowMediaGiveBack::Left> MBSlideshowMediaGiveBack::tryGivingBack(std::vector<Left> candidates)
{
    MediaServer* server = MediaServer::existingServer();
    if (!server)
        return {};
    for (const Left& entry : candidates)
        server->releaseUnlockedMedia(true, server->IDtoUrl(entry.urlID));
    // An entry goes once the server no longer has it parked or its tries are used up. Only a media
    // still parked loses a try: with 2 left, it survives this attempt and is dropped after the
    // next.
    std::erase_if(candidates, [&](Left& entry) { return !server->parkedMedia(entry.urlID) || --entry.triesLeft <= 0; });
    return candidates;
}

void MBSlideshowMediaGiveBack::giveBack(const std::set<int>& onShow)
{
    std::vector<Left> candidates;
    {
        std::lock_guard hold(m_lock);
        if (m_left.empty())
            return;
        // Media on show move to the front and stay listed without losing a try; the rest are taken
        // out as candidates.
        auto notShown = std::stable_partition(
            m_left.begin(), m_left.end(), [&](const Left& entry) { return onShow.count(entry.urlID) != 0; });
        candidates.assign(notShown, m_left.end());
        m_left.erase(notShown, m_left.end());
    }
    std::vector<Left> held = tryGivingBack(std::move(candidates));
    std::lock_guard hold(m_lock);
    for (const Left& entry : held) {
        // While the lock was free, left may have added the id again. That newer entry has its full
        // tries, so the older one is dropped.
        bool again = std::any_of(m_left.begin(), m_left.end(), [&](const Left& other) { return other.urlID == entry.urlID; });
        if (!again)
            m_left.push_back(entry);
    }
}

void MBSlideshowMediaGiveBack::giveBackAll()
{
    std::vector<Left> candidates;
    {
        std::lock_guard hold(m_lock);
        candidates.swap(m_left);
    }
    // The result is ignored, so what is still parked is not tried again from here.
    tryGivingBack(std::move(candidates));
}

} // namespace orvel
