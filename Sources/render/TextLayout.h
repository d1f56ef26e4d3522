#pragma once

namespace orvel {

// How a text is laid out in its rectangle.
enum class TextWrap : int {
    OneLine = 0,
    AtWidth = 1,
};

// Accepted by the text drawing calls; lines start at the left edge whatever the alignment.
enum class TextAlignement : int {
    Left = 0,
    Centered = 1,
    Right = 2,
};

enum class TextClipMode : int {
    Ellipsis = 1,
};

} // namespace orvel
