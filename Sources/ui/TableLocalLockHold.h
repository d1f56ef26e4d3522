/*
 * Calls a virtual lock method of the table on construction and its counterpart on destruction, so
 * a subclass's overrides take part and the lock is given back on every way out of the scope.
 */
#pragma once

#include "ui/TableView.h"

namespace orvel {

// Scoped holds of a table's local lock, which subclasses may widen.
class TableLocalReadHold {
public:
    explicit TableLocalReadHold(TableView& table)
        : m_table(table)
    {
        m_table.localLock();
    }
    ~TableLocalReadHold() { m_table.localUnlock(); }
    TableLocalReadHold(const TableLocalReadHold&) = delete;
    TableLocalReadHold& operator=(const TableLocalReadHold&) = delete;

private:
    // Not retained: the table must outlive the hold.
    TableView& m_table;
};

class TableLocalWriteHold {
public:
    explicit TableLocalWriteHold(TableView& table)
        : m_table(table)
    {
        m_table.localWriteLock();
    }
    ~TableLocalWriteHold() { m_table.localWriteUnlock(); }
    TableLocalWriteHold(const TableLocalWriteHold&) = delete;
    TableLocalWriteHold& operator=(const TableLocalWriteHold&) = delete;

private:
    TableView& m_table;
};

} // namespace orvel
