#pragma once

namespace orvel {

// A point in homogeneous coordinates; w is 1 for an ordinary point.
struct Coordinate3D {
    float x { 0 };
    float y { 0 };
    float z { 0 };
    float w { 1 };
};

} // namespace orvel
