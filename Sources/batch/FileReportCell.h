#pragma once

#include "core/String.h"
#include "ui/Cell.h"

#include <vector>

namespace orvel {

// One row of a job's report: the file's name, and under it, indented, why the file failed and
// where it is, each wrapped at the row's width so that nothing of them is cut.
class FileReportCell : public Cell {
public:
    struct Row {
        String name;
        String note;
        String place;
    };

    // `textWidth` is the width the texts wrap at.
    FileReportCell(std::vector<Row> rows, int textWidth);

    void draw(RenderContext* ctx, TableView* table, Object* object, Rectangle cellRect, int column, int row,
        bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
        bool inHighlightView) override;

    // The height every row needs to show its longest texts whole.
    int rowHeight() const;
    // The number of lines a row takes.
    int lineCount(int row) const;

    static constexpr int noteIndent = 16;
    // The room the cell's box and text margins take from the column's width.
    static constexpr int horizontalMargins = int(2 * sideInset) + 8;

private:
    int linesOf(const String& text, int indent) const;

    const std::vector<Row> m_rows;
    const int m_textWidth;
};

} // namespace orvel
