#pragma once

#include "core/List.h"
#include "core/Lock.h"
#include "ui/ColumnListSource.h"

namespace orvel {

class Caption;
class ColumnListView;
class MediaBrowser;
class View;

// The Other Applications tab of the preferences window: the applications that the user drags
// in, offered by the grid's contextual menu for opening files. Each entry is a catalogue item
// that only carries the application's path. Main thread; the list view also reads the
// entries while it draws, under the source lock.
class MBApplicationLinkController : public ColumnListSource {
public:
    MBApplicationLinkController(MediaBrowser* browser, View* pane);
    virtual ~MBApplicationLinkController();
    MBApplicationLinkController(const MBApplicationLinkController&) = delete;
    MBApplicationLinkController& operator=(const MBApplicationLinkController&) = delete;

    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    // Appends the applications among the objects, wherever they were dropped.
    void objectsDropped(ColumnListView*, int index, const std::vector<Object*>& objects, int, UndoAction**) override;
    // The list's own rows, reordered by a drag.
    void objectsReplacedBy(ColumnListView*, const std::vector<Object*>& objects) override;
    void objectsDeleteSelection(ColumnListView*, UndoAction**) override;

    void saveToPrefs();

    ColumnListView* applicationList() const { return m_applicationList; }

private:
    void buildControls(View* pane);

    MediaBrowser* m_browser;
    ColumnListView* m_applicationList { nullptr };
    Caption* m_caption { nullptr };
    List m_applications;
    Lock m_lock;
};

} // namespace orvel
