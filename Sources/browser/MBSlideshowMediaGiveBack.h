#pragma once

#include <mutex>
#include <set>
#include <vector>

namespace orvel {

// The pictures a slideshow no longer shows, handed back to the media server. A parked media
// keeps its decoded picture until the server's memory pass takes it, which happens only once
// the process is over its budget: a show of many pictures would grow to that budget and stay
// there after its end. A picture is given back when it left the screen and nothing else
// holds it; one still held (by the grid, or by a view that lets it go a moment later) is
// tried again at the next steps, a few times.
class MBSlideshowMediaGiveBack {
public:
    static constexpr int tries = 30;

    // The media of the id left the screen.
    void left(int urlID);
    // Gives back what left and is no longer on show; call it without the show's lock held,
    // since the server takes its own.
    void giveBack(const std::set<int>& onShow);
    // Every picture that left, once, without keeping any for another try.
    void giveBackAll();

private:
    struct Left {
        int urlID;
        int triesLeft;
    };
    // Gives back each one; answers those the server still holds.
    static std::vector<Left> tryGivingBack(std::vector<Left> candidates);

    std::mutex m_lock;
    std::vector<Left> m_left;
};

} // namespace orvel
