#pragma once

namespace orvel {

// The shape of one corner of a rounded box, drawn from a built-in corner mask.
enum BoxCornerStyle : int {
    CornerSquare = 0,
    CornerSoft = 1,
    CornerMiddle = 2,
    CornerLessHard = 3,
    CornerHard = 4,
};

} // namespace orvel
