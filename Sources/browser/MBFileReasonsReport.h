#pragma once

#include "catalog/ImportRefusal.h"
#include "core/Lock.h"

namespace orvel {

class View;

// A summary of files that something passed over, each with why: the imports that refused
// files, the reads that failed files the catalogue knew. They end on their own threads and add
// what they met; the main tick shows what came in since the last one as one report (through the
// batch layer's file report).
class MBFileReasonsReport {
public:
    // The report's title and its one line of message for a count of files; `quietSeconds`
    // without news before it shows, so that files met one after the other share one report.
    struct Wording {
        String (*title)();
        String (*message)(size_t count);
        double quietSeconds { 0 };
    };

    explicit MBFileReasonsReport(Wording wording) : m_wording(wording) { }

    // Any thread. A file already waiting to be shown is listed once, with the later reason.
    void add(const ImportRefusals& files);
    // Main thread: shows what was added since, in `parent`, once the quiet time has gone by;
    // nothing without a parent.
    void showPending(View* parent);

    // "N files were not imported:", under "Import".
    static Wording imports();
    // "N catalogued files could not be read:", under "Unreadable Files".
    static Wording failedReads();

private:
    Wording m_wording;
    Lock m_lock;
    ImportRefusals m_pending;
    // Timer::timeStamp() of the last add; under m_lock.
    double m_lastAdd { 0 };
};

} // namespace orvel
