#pragma once

namespace orvel {

// Four edges in points: right and bottom are the far edges, not a width and a height.
struct Rectangle {
    float left { 0 };
    float top { 0 };
    float right { 0 };
    float bottom { 0 };

    bool operator==(const Rectangle&) const = default;
};

} // namespace orvel
