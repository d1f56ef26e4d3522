#include "batch/FileReportCell.h"

#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr float textInset = 4;
constexpr int verticalPadding = 2;

int linesOf(const Font* font, const String& text, int width)
{
    if (text.isEmpty())
        return 0;
    Font::LineRanges lines;
    font->stringRect(text, width, TextWrap::AtWidth, &lines);
    return std::max(1, int(lines.size()));
}

} // namespace

FileReportCell::FileReportCell(std::vector<Row> rows, int textWidth)
    : m_rows(std::move(rows))
    , m_textWidth(std::max(textWidth, noteIndent + 40))
{
}

int FileReportCell::headingLines(const Row& row) const { return linesOf(font, row.heading, m_textWidth); }

int FileReportCell::noteLines(const Row& row) const { return linesOf(font, row.note, m_textWidth - noteIndent); }

int FileReportCell::lineCount(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return 0;
    const Row& shown = m_rows[size_t(row)];
    return headingLines(shown) + noteLines(shown);
}

int FileReportCell::rowHeight() const
{
    int lines = 1;
    for (int row = 0; row < int(m_rows.size()); ++row)
        lines = std::max(lines, lineCount(row));
    return lines * int(font->height()) + int(topInset + bottomInset) + 2 * verticalPadding;
}

void FileReportCell::draw(RenderContext* ctx, TableView* table, Object*, Rectangle cellRect, int column, int row,
    bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
    bool inHighlightView)
{
    Cell::draw(ctx, table, nullptr, cellRect, column, row, selected, tableRect, visibleRect, dragImage, focused,
        selectedCount, inHighlightView);
    if ((dragImage && !selected) || !font || row < 0 || row >= int(m_rows.size()))
        return;
    const Row& shown = m_rows[size_t(row)];
    Rectangle box = innerBox(cellRect);
    Color ink = selected ? UISelectedText : UILightColor;
    float x = box.left + textInset;
    float y = box.top + float(verticalPadding);
    ctx->drawText(shown.heading, font, m_textWidth, x, y, 0, ink, TextAlignement::Left, TextClipMode(0),
        TextWrap::AtWidth);
    if (shown.note.isEmpty())
        return;
    y += float(headingLines(shown) * font->height());
    ctx->drawText(shown.note, font, m_textWidth - noteIndent, x + float(noteIndent), y, 0, ink, TextAlignement::Left,
        TextClipMode(0), TextWrap::AtWidth);
}

} // namespace orvel
