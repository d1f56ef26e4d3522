/*
 * Draws a report row as up to three wrapped texts, one under the other, and measures the height
 * they need. linesOf is the measure both sides share: rowHeight adds up its counts through
 * lineCount, and draw moves down by them. Width, indent and wrap mode must therefore stay the same
 * in linesOf and in draw, or texts overlap or get cut.
 */
#include "batch/FileReportCell.h"

#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr float textInset = 4;
constexpr int verticalPadding = 2;


} // namespace

// A width below noteIndent + 40 = 56 is raised to 56, which leaves indented texts at least 40
// pixels to wrap in.
FileReportCell::FileReportCell(std::vector<Row> rows, int textWidth)
    : m_rows(std::move(rows))
    , m_textWidth(std::max(textWidth, noteIndent + 40))
{
}

int FileReportCell::linesOf(const String& text, int indent) const
{
    if (text.isEmpty())
        return 0;
    Font::LineRanges lines;
    font->stringRect(text, m_textWidth - indent, TextWrap::AtWidth, &lines);
    // A text that is not empty counts as one line even when no ranges come back; with 0, the next
    // text would be drawn over it.
    return std::max(1, int(lines.size()));
}

int FileReportCell::lineCount(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return 0;
    const Row& shown = m_rows[size_t(row)];
    return linesOf(shown.name, 0) + linesOf(shown.note, noteIndent) + linesOf(shown.place, noteIndent);
}

int FileReportCell::rowHeight() const
{
    int lines = 1;
    for (int row = 0; row < int(m_rows.size()); ++row)
        lines = std::max(lines, lineCount(row));
    // The row with the most lines decides for all: three lines of a font 14 high take 42, plus the
    // insets and 4 of padding.
    return lines * int(font->height()) + int(topInset + bottomInset) + 2 * verticalPadding;
}

void FileReportCell::draw(RenderContext* ctx, TableView* table, Object*, Rectangle cellRect, int column, int row,
    bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
    bool inHighlightView)
{
    Cell::draw(ctx, table, nullptr, cellRect, column, row, selected, tableRect, visibleRect, dragImage, focused,
        selectedCount, inHighlightView);
    // In a drag image, rows that are not selected get no text.
    if ((dragImage && !selected) || !font || row < 0 || row >= int(m_rows.size()))
        return;
    const Row& shown = m_rows[size_t(row)];
    Rectangle box = innerBox(cellRect);
    Color ink = selected ? UISelectedText : UILightColor;
    float y = box.top + float(verticalPadding);
    auto drawLines = [&](const String& text, int indent) {
        if (text.isEmpty())
            return;
        ctx->drawText(text, font, m_textWidth - indent, box.left + textInset + float(indent), y, 0, ink,
            TextAlignement::Left, TextClipMode(0), TextWrap::AtWidth);
        // An empty text returns before this step, so a row without a note shows its place right
        // under the name.
        y += float(linesOf(text, indent) * font->height());
    };
    drawLines(shown.name, 0);
    drawLines(shown.note, noteIndent);
    drawLines(shown.place, noteIndent);
}

} // namespace orvel
