#pragma once

#include "core/Lock.h"
#include "core/MessageHandler.h"
#include "core/ThreadObject.h"

#include <atomic>

namespace orvel {

class MBInfoSummary;
class MBPreviewContentSources;
class MBPreviewController;
class ScrollView;
class View;

// The info pane of the Info zone: "File Formats", a check box per media type and codec of the
// current catalogue with the counts of the summarised groups, each showing or hiding its
// files in the preview grid; and "Selection", rows describing the folders panel's groups or
// the grid's selected files. Every summary is gathered and built on the pane's own thread.
class MBInfoController : public ThreadObject, public MessageHandler {
public:
    enum SummaryMode : int {
        SummaryGroups = 0,
        SummaryFiles = 1,
    };

    // Builds into `zone` and starts the thread, whose first pass runs at once. `folders` answers
    // for the folders panel; `grid` may be null.
    MBInfoController(View* zone, MBPreviewContentSources* folders, MBPreviewController* grid);
    // Returns once a pass in progress has ended and the thread has left.
    ~MBInfoController() override;

    MBInfoController(const MBInfoController&) = delete;
    MBInfoController& operator=(const MBInfoController&) = delete;

    void threadEntry() override;
    // The check boxes: a type's box (empty string ID) or a codec's box switches its entry of the
    // current catalogue's display filter; the grid is rebuilt either way.
    void handle(Message*) override;
    // Asks for one more summary pass; any thread, never waits. Calls coalesce.
    virtual void buildFields();
    virtual void buildUI();

    // What the "Selection" section describes; set by the folders panel and the grid before
    // they call buildFields().
    std::atomic<int> summaryMode { SummaryGroups };
    ScrollView* scrollView { nullptr };
    View* contentView { nullptr };
    // Passes finished so far.
    std::atomic<int> passCount { 0 };

protected:
    void wakeForStop() override { buildSignal.signal(); }
    // One pass: gather, then rebuild the views.
    virtual void summarise();

private:
    void gather(MBInfoSummary& summary);
    void rebuildViews(MBInfoSummary& summary);
    float buildFormatBoxes(MBInfoSummary& summary, float& y);

    Lock buildSignal;
    Lock viewLock;
    View* m_zone;
    MBPreviewContentSources* m_folders;
    MBPreviewController* m_grid;
};

} // namespace orvel
