#pragma once

#include <vector>

namespace orvel {

class Object;
class TableView;
class UndoAction;
struct Event;

// What a table asks of the data it shows. The table does not own its source; it takes lock()
// around every series of calls, so the lock must be re-entrant on the calling thread.
class TableSource {
public:
    virtual void lock() { }
    virtual void unlock() { }
    virtual int nRows(TableView*) = 0;
    // Cells answering false are neither drawn nor hit.
    virtual bool drawCell(TableView*, int, int) { return true; }
    // Retained for the caller; may be null.
    virtual Object* object(TableView*, int column, int row) = 0;
    // The source may leave an undo action in *undo.
    virtual void objectsDropped(TableView*, int, int, const std::vector<Object*>&, int, UndoAction**) { }
    virtual void notifySelectionChanged(TableView*) { }
    virtual void cellClicked(TableView*, int, int, const Event&) { }
    virtual void cellDoubleClicked(TableView*, int, int, const Event&) { }

protected:
    ~TableSource() = default;
};

// Holds a source's lock for a scope; a null source holds nothing.
template<typename Source>
class SourceLockHold {
public:
    explicit SourceLockHold(Source* source)
        : m_source(source)
    {
        if (m_source)
            m_source->lock();
    }
    ~SourceLockHold()
    {
        if (m_source)
            m_source->unlock();
    }
    SourceLockHold(const SourceLockHold&) = delete;
    SourceLockHold& operator=(const SourceLockHold&) = delete;

private:
    Source* m_source;
};

} // namespace orvel
