#pragma once

#include "catalog/ImportRefusal.h"
#include "core/Lock.h"

namespace orvel {

class View;

// The summary of the imports that passed over files: which files, and why. Imports end on
// their own threads and add what they refused; the main tick shows what came in since the last
// one as one report (through the batch layer's file report).
class MBImportReport {
public:
    // Any thread.
    void add(const ImportRefusals& refused);
    // Main thread: shows what was added since, in `parent`; nothing without a parent.
    void showPending(View* parent);

    // The report's one line of message: how many files were not imported.
    static String messageFor(size_t count);

private:
    Lock m_lock;
    ImportRefusals m_pending;
};

} // namespace orvel
