#pragma once

namespace orvel {

class Font;

// The two built-in faces: semibold sans serif at 10 points (line height 12) and at 11 points
// (line height 13).
enum DefaultFont : int {
    DefaultFontSmall = 0,
    DefaultFontLarge = 1,
};

// The built-in font, built on first use from any thread and kept for the rest of the run; the
// caller never deletes it. Null for any other id.
Font* GetDefaultFont(DefaultFont id);

} // namespace orvel
