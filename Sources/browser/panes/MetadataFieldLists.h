#pragma once

#include "core/List.h"
#include "core/Lock.h"
#include "core/Rectangle.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "ui/ColumnListSource.h"

#include <vector>

namespace orvel {

class ListView;
class MBTempMetadataLayoutDesc;
class MediaBrowserLibrary;
class View;

// The two lists of metadata fields that the metadata layout page and the gallery model editor's
// field picker share: the catalogue's fields still available and the chosen ones, in order,
// between which fields are dragged. A drop onto the available list puts it back into the
// catalogue's order. Changes made during a drag are only noted; `writeBack` runs on the next
// main tick, so several changes in one tick cost one write. Main thread only.
class MetadataFieldLists : public ColumnListSource, public ApplicationMainThreadPeriodical {
public:
    MetadataFieldLists() = default;
    ~MetadataFieldLists() override;

    MetadataFieldLists(const MetadataFieldLists&) = delete;
    MetadataFieldLists& operator=(const MetadataFieldLists&) = delete;

    // A field as the lists show it: its name in `catalogue` and its group, "Client (User Metadata)".
    static MBTempMetadataLayoutDesc* newFieldDesc(MediaBrowserLibrary* catalogue, int fieldID);
    // The catalogue's fields in display order, file information first; none without a catalogue.
    static std::vector<int> catalogueFields(MediaBrowserLibrary* catalogue);
    // The field ids of a list's items, in order.
    static std::vector<int> fieldIDsOf(List& fields);

    void lock() override { dataLock.lock(); }
    void unlock() override { dataLock.unlock(); }
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void objectsDropped(ColumnListView*, int index, const std::vector<Object*>&, int flags, UndoAction**) override;
    void objectsReplacedBy(ColumnListView*, const std::vector<Object*>&) override;
    void objectsDeleteSelection(ColumnListView*, UndoAction**) override;
    void notifyDragWillStart(ColumnListView* list) override { dragSourceList = list; }

    void mainThreadSpendTime() override;
    // Whether a write-back waits for the next tick.
    bool writeBackPending() const { return m_pending; }

    Lock dataLock;
    ListView* availableList { nullptr };
    ListView* chosenList { nullptr };
    ColumnListView* dragSourceList { nullptr };
    List availableFields;
    List chosenFields;

protected:
    // Makes the two list views, each in its own scroll view in its parent, fed by this object.
    void createListViews(View* availableParent, Rectangle availableFrame, View* chosenParent, Rectangle chosenFrame,
        int frameFlags);
    // The chosen list holds `chosen` in order, the available one the catalogue's other fields;
    // both lists are empty without a catalogue.
    void fillLists(MediaBrowserLibrary* catalogue, const std::vector<int>& chosen);
    void recalibrateLists();
    void scheduleWriteBack();
    // Drops a change not yet written back.
    void cancelWriteBack();

    // The catalogue whose fields are offered, retained for the caller; may be null.
    virtual MediaBrowserLibrary* retainFieldCatalogue() = 0;
    // Stores the chosen list where it belongs; called on the tick after a change.
    virtual void writeBack() = 0;

private:
    List* fieldsOf(ColumnListView* list);
    List* shownBy(ColumnListView* list);

    bool m_pending { false };
};

} // namespace orvel
