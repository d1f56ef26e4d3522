#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace orvel::test {

// A glyph table whose numbers are obvious: lines 5 high, space 2 wide, "." 1, "a" 3, "b" 4,
// "c" 5 and "W" 10 pixels wide, every other character of 33 to 126 empty. The first row of a
// cell holds coverage 0x11, which must never be drawn; the others 0x80 + the glyph's index.
class SyntheticTable {
public:
    static constexpr uint32_t lineHeight = 5, first = 33, end = 127, count = end - first;
    static constexpr uint32_t spaceWidth = 2;

    SyntheticTable()
    {
        const std::map<char, uint32_t> widths { { '.', 1 }, { 'a', 3 }, { 'b', 4 }, { 'c', 5 }, { 'W', 10 } };
        words = { lineHeight, first, end, spaceWidth, 7 };
        // Junk advances: the font computes its own.
        words.insert(words.end(), count, 99);
        std::vector<std::pair<int32_t, int32_t>> columns;
        int32_t stripWidth = 0;
        for (uint32_t i = 0; i < count; ++i) {
            auto found = widths.find(char(first + i));
            int32_t width = found == widths.end() ? 0 : int32_t(found->second);
            columns.emplace_back(stripWidth, stripWidth + width - 1);
            stripWidth += width;
        }
        for (auto [left, right] : columns) {
            words.push_back(uint32_t(left));
            words.push_back(uint32_t(right));
        }
        words.push_back(uint32_t(stripWidth));
        words.push_back(count * lineHeight);
        for (uint32_t row = 0; row < count * lineHeight; ++row) {
            uint32_t glyph = row / lineHeight;
            for (int32_t x = 0; x < stripWidth; ++x) {
                bool inGlyph = x >= columns[glyph].first && x <= columns[glyph].second;
                words.push_back(!inGlyph ? 0 : row % lineHeight == 0 ? 0x11 : 0x80 + glyph);
            }
        }
    }

    static uint32_t glyphWord(char character) { return (0x80 + uint32_t(character) - first) << 24 | 0xFFFFFF; }

    std::vector<uint32_t> words;
};

} // namespace orvel::test
