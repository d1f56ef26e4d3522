#pragma once

#include <mutex>

namespace orvel {

// Shared by a catalogue and its groups, so that a group that outlives the catalogue (taken out
// of the tree and held by an undo record, deleted later by the deletion thread) knows it ended.
// The catalogue clears `alive` under `lock` before it is taken apart; a group calls into the
// catalogue only under `lock` while `alive` holds.
struct CatalogueLifeline {
    std::mutex lock;
    bool alive { true };
};

} // namespace orvel
