#include "metadata/LeftUnwrittenEdits.h"

#include <mutex>
#include <set>

namespace orvel {

namespace {

std::mutex s_lock;
std::set<int> s_noted;

} // namespace

void LeftUnwrittenEdits::note(int urlID)
{
    std::lock_guard hold(s_lock);
    s_noted.insert(urlID);
}

std::vector<int> LeftUnwrittenEdits::take()
{
    std::lock_guard hold(s_lock);
    std::vector<int> taken(s_noted.begin(), s_noted.end());
    s_noted.clear();
    return taken;
}

} // namespace orvel
