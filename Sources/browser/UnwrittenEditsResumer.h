#pragma once

#include <set>

namespace orvel {

class MediaBrowserLibrary;
class View;

// Writes into the files the edits that an earlier run stored but never wrote (the store notes
// them as it reads their records, LeftUnwrittenEdits), once the current catalogue holds the
// file: the program and the files agree again after a crash. Files of other catalogues wait
// until theirs is current.
class UnwrittenEditsResumer {
public:
    // Main thread, on every tick; starts at most one write job.
    void serve(MediaBrowserLibrary* current, View* dialogRoot);

private:
    std::set<int> m_waiting;
};

} // namespace orvel
