#pragma once

#include "core/Rectangle.h"

#include <algorithm>
#include <cmath>

namespace orvel {

// The rectangle arithmetic of the view tree: dirty areas, clips and absolute frames.

// No area: left at or past right, or top at or past bottom.
inline bool isEmptyRect(const Rectangle& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// Whether a and b share area; rectangles that only touch do not.
inline bool rectsOverlap(const Rectangle& a, const Rectangle& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The shared area, or the zero rectangle when there is none.
inline Rectangle overlap(const Rectangle& a, const Rectangle& b)
{
    if (!rectsOverlap(a, b))
        return {};
    return { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
}

inline Rectangle boundingBox(const Rectangle& a, const Rectangle& b)
{
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

// Each edge toward zero: drawing works in whole pixels.
inline Rectangle truncated(const Rectangle& r)
{
    return { std::trunc(r.left), std::trunc(r.top), std::trunc(r.right), std::trunc(r.bottom) };
}

inline Rectangle offset(const Rectangle& r, float dx, float dy)
{
    return { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

} // namespace orvel
