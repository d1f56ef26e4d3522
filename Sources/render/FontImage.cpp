/*
 * Measures, cuts, wraps and draws UTF-16 text with the glyph strip of a compiled-in table, turning
 * to the system's fonts for characters outside it. Measuring and drawing walk the text unit by
 * unit through the same accent composition and add up the same widths, so measured and drawn
 * positions agree. Wrapped drawing first asks the measuring code for line ranges, then draws each
 * range as a single line. After construction only the map of system glyphs changes, under a lock;
 * the table's memory stays in use for the font's whole life.
 */
#include "render/FontImage.h"

#include "core/ComposedUnit.h"
#include "core/String.h"
#include "render/Canvas.h"
#include "render/UnicharToCanvas.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace orvel {

namespace {

// The unit drawn at `index`: a letter followed by accents, as decomposed text holds them, is
// drawn as the one character they compose to, and its accents then take no room; 0 draws
// nothing. Every unit keeps its own place, so positions in the text stay those of its units.
uint16_t shownUnit(const String& text, int index)
{
    uint16_t unit = text.unitAt(index);
    if (!isCombiningAccent(unit) && !isCombiningAccent(text.unitAt(index + 1)))
        return unit;
    // Walks back to the base letter and forward past its last accent, so each unit of a group
    // finds the same range. With a letter at 4, one accent at 5 and none at 6, both indexes get
    // start 4 and end 6; if the pair composes, index 4 returns the composed character and index 5
    // returns 0.
    int start = index;
    while (start > 0 && isCombiningAccent(text.unitAt(start)))
        --start;
    int end = start + 1;
    while (isCombiningAccent(text.unitAt(end)))
        ++end;
    uint16_t composed = composedUnit(text.units() + start, end - start);
    // A group without a composed form is drawn unit by unit, its accents as characters of their
    // own.
    if (composed == 0)
        return unit;
    return index == start ? composed : 0;
}

} // namespace

// Keeps pointers into the table instead of copying it, so the table must be writable and outlive
// the font. Fonts built on one table share its advances: the spacing of the last one built applies
// to them all.
FontImage::FontImage(uint32_t* table, int32_t spacing)
    : m_height(int32_t(table[0]))
    , m_first(int32_t(table[1]))
    , m_end(int32_t(table[2]))
    , m_spaceWidth(int32_t(table[3]))
    , m_metric(int32_t(table[4]))
{
    size_t count = size_t(m_end - m_first);
    m_advances = table + 5;
    m_columns = m_advances + count;
    // The columns are inclusive, hence the 1: left 10, right 16 and spacing 1 give an advance of
    // 8. An empty glyph whose right is one below its left advances by the spacing alone. The loop
    // reads m_columns, which must be set before it.
    for (size_t i = 0; i < count; ++i)
        m_advances[i] = uint32_t(rightColumn(int32_t(i)) - leftColumn(int32_t(i)) + spacing + 1);

    const uint32_t* stripHeader = m_columns + 2 * count;
    int32_t stripWidth = int32_t(stripHeader[0]);
    int32_t stripHeight = int32_t(stripHeader[1]);
    const uint32_t* coverage = stripHeader + 2;

    m_strip = new Canvas;
    m_strip->retain();
    m_strip->setSize(stripWidth, stripHeight);
    uint32_t* pixels = m_strip->lockPixels(false);
    size_t pixelCount = size_t(m_strip->width()) * size_t(m_strip->height());
    // The low byte of a coverage word becomes the alpha of a white pixel: 0x80 gives 0x80FFFFFF.
    // Nothing is written when the lock yields no pixels.
    for (size_t i = 0; pixels && i < pixelCount; ++i)
        pixels[i] = (coverage[i] & 0xFF) << 24 | 0x00FFFFFFu;
    m_strip->unlockPixels();
}

FontImage::~FontImage()
{
    m_strip->release();
    for (auto& [character, glyph] : m_glyphs)
        glyph->release();
}

Canvas* FontImage::localFontToCanvas(uint16_t character) const
{
    if (character < 255)
        return nullptr;
    // Held while the glyph is rendered too, so two threads asking for a new character can't both
    // make and store it. Entries stay until the destructor, which keeps the returned pointer valid
    // after the lock is dropped.
    std::lock_guard guard(m_glyphLock);
    auto found = m_glyphs.find(character);
    if (found != m_glyphs.end())
        return found->second;
    Canvas* glyph = UnicharToCanvas(character, height());
    if (glyph)
        m_glyphs.emplace(character, glyph);
    return glyph;
}

// These tests must keep the order and widths of drawString's branches, or text would be drawn
// elsewhere than measured. Tab and space come before the table, so the space width applies even
// when the table's range covers code 32. Any other code below 255 outside the table has width 0.
int32_t FontImage::characterWidth(uint16_t character) const
{
    if (character == tab)
        return 3 * m_spaceWidth;
    if (character == space)
        return m_spaceWidth;
    if (isInTable(character))
        return advance(character);
    Canvas* glyph = localFontToCanvas(character);
    return glyph ? glyph->width() : 0;
}

int32_t FontImage::stringWidth(const String& text) const
{
    int32_t width = 0;
    for (int i = 0; i < text.length(); ++i)
        width += characterWidth(shownUnit(text, i));
    return width;
}

void FontImage::stringWidthTable(const String& text, std::vector<int32_t>& widths) const
{
    widths.clear();
    widths.reserve(size_t(text.length()));
    for (int i = 0; i < text.length(); ++i)
        widths.push_back(characterWidth(shownUnit(text, i)));
}

void FontImage::stringCharOffsets(const String& text, std::vector<int32_t>& offsets) const
{
    offsets.clear();
    offsets.reserve(size_t(text.length()) + 1);
    int32_t offset = 0;
    offsets.push_back(offset);
    for (int i = 0; i < text.length(); ++i) {
        offset += characterWidth(shownUnit(text, i));
        offsets.push_back(offset);
    }
}

String FontImage::stringForWidth(const String& text, int32_t width) const
{
    const int32_t ellipsisWidth = 3 * characterWidth('.');
    int32_t limit = width;
    int32_t running = 0;
    // With units 10 wide, a full stop 4 wide and width 45, a text of six units overflows at k = 4
    // with 50. The limit drops to 45 - 12 = 33, and taking units away gives 40, then 30, so three
    // units and the ellipsis remain, 42 wide.
    for (int k = 0; k < text.length(); ++k) {
        running += characterWidth(shownUnit(text, k));
        if (running <= limit)
            continue;
        limit -= ellipsisWidth;
        if (limit < 1)
            return String();
        if (k == 0) {
            // The first character alone is too wide: it is kept while the ellipsis fits, and
            // every further overflow makes room for another one.
            continue;
        }
        // Take characters away from k backwards until the prefix leaves room for the ellipsis.
        int32_t prefixWidth = running;
        for (int j = k; j >= 0; --j) {
            prefixWidth -= characterWidth(shownUnit(text, j));
            if (prefixWidth < 1)
                return String();
            if (prefixWidth < limit)
                return String(text.subString(0, j), String("..."));
        }
        return String();
    }
    return text;
}

Rectangle FontImage::stringRect(const String& text, int32_t width, TextWrap wrap, LineRanges* lines) const
{
    const int n = text.length();
    if (n == 0)
        return {};
    if (wrap == TextWrap::OneLine)
        return { 0, 0, float(std::min(stringWidth(text), width)), float(m_height) };

    std::vector<int32_t> offsets, widths;
    stringCharOffsets(text, offsets);
    stringWidthTable(text, widths);
    auto isSeparator = [&text](int i) { return text.unitAt(i) == space || text.unitAt(i) == tab; };

    int32_t widest = 0;
    int lineCount = 0;
    int start = 0;
    // Closes the line [start, lineEnd) and opens the next at nextStart. Units between the two,
    // such as a line feed or the separator at a break, belong to no line and add no width.
    auto endLine = [&](int lineEnd, int nextStart) {
        widest = std::max(widest, offsets[size_t(lineEnd)] - offsets[size_t(start)]);
        ++lineCount;
        if (lines)
            lines->emplace_back(start, lineEnd);
        start = nextStart;
    };

    int i = 0;
    while (i < n) {
        if (text.unitAt(i) == lineFeed) {
            endLine(i, i + 1);
            i = start;
            continue;
        }
        if (offsets[size_t(i)] + widths[size_t(i)] - offsets[size_t(start)] <= width) {
            ++i;
            continue;
        }
        if (isSeparator(i)) {
            endLine(i, i + 1);
        } else if (start < i) {
            // Breaks at the line's last separator; i then returns to the new start, so the
            // carried-over word is measured again. "ab cd" with units 10 wide and width 35
            // overflows at index 3, breaks at the space and gives [0, 2) and [3, 5).
            int j = i - 1;
            while (j >= start && !isSeparator(j))
                --j;
            if (j >= start)
                endLine(j, j + 1);
            else
                endLine(i, i); // a word longer than the line is split
        } else {
            endLine(i, i + 1); // a character wider than the line is left out
        }
        i = start;
    }
    // A text ending in a line feed leaves start at n, so no empty line is added after it.
    if (start < n)
        endLine(n, n);
    return { 0, 0, float(widest), float(lineCount * m_height) };
}

void FontImage::drawString(Canvas* target, int32_t x, int32_t y, const String& text, BlendFunc srcFactor,
    BlendFunc dstFactor, uint32_t channelMask) const
{
    if (!target)
        return;
    target->lockPixels(false);
    m_strip->lockPixels(true);
    int32_t pen = x;
    for (int i = 0; i < text.length(); ++i) {
        // An accent already composed into its letter comes back as 0. As long as the table starts
        // above 0, that matches no branch and the pen stays where it is.
        uint16_t character = shownUnit(text, i);
        if (character == tab) {
            pen += 3 * m_spaceWidth;
        } else if (character == space) {
            pen += m_spaceWidth;
        } else if (isInTable(character)) {
            int32_t glyph = character - m_first;
            int32_t left = leftColumn(glyph), right = rightColumn(glyph);
            if (right + 1 > left) {
                // For glyph 2 of a font 12 high the cell runs from row 25 up to 36, leaving out
                // row 24, the first of the glyph's cell.
                Rectangle cell { float(left), float(glyph * m_height + 1), float(right + 1),
                    float((glyph + 1) * m_height) };
                target->draw(m_strip, cell, pen, y, srcFactor, dstFactor, channelMask);
            }
            pen += advance(character);
        } else if (Canvas* glyph = localFontToCanvas(character)) {
            target->drawFull(glyph, pen, y - 2, srcFactor, dstFactor, channelMask);
            pen += glyph->width();
        }
    }
    m_strip->unlockPixels();
    target->unlockPixels();
}

void FontImage::drawStringInRect(Canvas* target, Rectangle rect, const String& text, TextWrap wrap,
    TextAlignement, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask) const
{
    if (rect.bottom - rect.top < float(m_height))
        return;
    int32_t left = int32_t(rect.left);
    int32_t top = int32_t(rect.top);
    int32_t width = int32_t(rect.right - rect.left);
    if (wrap == TextWrap::OneLine) {
        drawString(target, left, top, stringForWidth(text, width), srcFactor, dstFactor, channelMask);
        return;
    }
    LineRanges lines;
    stringRect(text, width, wrap, &lines);
    int32_t y = top;
    for (auto [first, end] : lines) {
        if (float(y + m_height) > rect.bottom)
            break;
        drawString(target, left, y, text.subString(first, end), srcFactor, dstFactor, channelMask);
        y += m_height;
    }
}

} // namespace orvel
