#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// Why a rename is refused before anything is renamed, so that the form that asked for it can
// stay open with the reason: a new name that is not one name of its folder, or a target that
// is taken when its turn comes.
class RenameNameCheck {
public:
    // The longest name, in bytes on disk, that Linux file systems take.
    static constexpr size_t longestNameBytes = 255;

    // The reason, for the user, that a file's new name (extension included) is refused: empty,
    // "." or "..", a "/", a zero unit, longer than `longestNameBytes`. Empty when accepted.
    static String faultOfName(const String& name);

    struct Move {
        String oldPath;
        String newPath;
    };
    // The first of the moves, in the order they run, whose target, or its sidecar's where the
    // file has one, is taken at its turn: by a file outside the moves, or by one of them that
    // has not moved away yet or has moved there. A move to its own path takes nothing. -1 when
    // every target is free; else `takenPath`, when given, is the path that is taken.
    static int firstTakenTarget(const std::vector<Move>& moves, String* takenPath = nullptr);
    // The reason shown for a taken target.
    static String takenText(const String& name);
};

} // namespace orvel
