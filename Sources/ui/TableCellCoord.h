#pragma once

namespace orvel {

// A cell of a table. Coordinates order column first, then row, so that a set of them walks a
// table column by column; (-1, -1) is no cell.
struct TableCellCoord {
    int column { -1 };
    int row { -1 };

    bool isCell() const { return column >= 0 && row >= 0; }
    bool operator==(const TableCellCoord&) const = default;
    bool operator<(const TableCellCoord& other) const
    {
        return column < other.column || (column == other.column && row < other.row);
    }
};

} // namespace orvel
