/*
 * Feeds two list views from two lists of field descriptors and turns edits into one delayed write.
 * The view that calls is mapped to its list, the list is changed, and a main-thread periodical is
 * registered that calls the subclass's `writeBack` once. Drops, reorders and deletions share this
 * path, while filling the lists schedules nothing. The views have to be created before the
 * callbacks can find a list, since the mapping compares view pointers.
 */
#include "browser/panes/MetadataFieldLists.h"

#include "browser/panes/MBTempMetadataLayoutDesc.h"
#include "browser/panes/PaneViews.h"
#include "catalog/MediaBrowserLibrary.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/ApplicationService.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"

#include <set>

namespace orvel {

MetadataFieldLists::~MetadataFieldLists()
{
    // A pending change is dropped here and not written: the subclass part is already destroyed, so
    // its `writeBack` can no longer be called.
    cancelWriteBack();
    for (ListView* list : { availableList, chosenList })
        if (list)
            list->setColumnListSource(nullptr);
}

MBTempMetadataLayoutDesc* MetadataFieldLists::newFieldDesc(MediaBrowserLibrary* catalogue, int fieldID)
{
    String label = catalogue ? catalogue->metadataFieldIDtoString(fieldID) : String();
    label += " (";
    label = String(label, metadataGroupName(metadataGroupOf(fieldID)));
    label += ")";
    return new MBTempMetadataLayoutDesc(fieldID, label);
}

std::vector<int> MetadataFieldLists::catalogueFields(MediaBrowserLibrary* catalogue)
{
    std::vector<int> ids;
    if (catalogue)
        catalogue->getMetadataFields(ids, true);
    return ids;
}

std::vector<int> MetadataFieldLists::fieldIDsOf(List& fields)
{
    std::vector<int> ids;
    // This call leaves the list locked, so the `unlock` after the loop has to be reached on every
    // path.
    for (Object* item : fields.getVectorAndLock())
        if (auto* desc = dynamic_cast<MBTempMetadataLayoutDesc*>(item))
            ids.push_back(desc->metadataID);
    fields.unlock();
    return ids;
}

void MetadataFieldLists::createListViews(
    View* availableParent, Rectangle availableFrame, View* chosenParent, Rectangle chosenFrame, int frameFlags)
{
    // The tuples hold the addresses of the members, so each new view is stored in its member
    // before its drop flags are chosen by comparing it with `chosenList`.
    for (auto [list, parent, frame] : { std::tuple { &availableList, availableParent, availableFrame },
             std::tuple { &chosenList, chosenParent, chosenFrame } }) {
        *list = ListView::createListView(parent, this, 20, 260, frame, frameFlags, true, ScrollbarSkin(3), nullptr);
        (*list)->setDropAcceptedTypes({ MBTempMetadataLayoutDesc::classTypeAsID() });
        // The chosen list shows where a field would go; the drop itself appends.
        (*list)->setTableDropFlags(MBTempMetadataLayoutDesc::classTypeAsID(),
            *list == chosenList ? TableDropWholeTable | TableDropInsertAt : TableDropWholeTable);
        (*list)->dragEnabled = true;
        (*list)->moveOnDrag = true;
        if (auto* scroll = dynamic_cast<ScrollView*>((*list)->superView())) {
            scroll->calibrate();
            scroll->setCenterVertically(false);
        }
    }
}

void MetadataFieldLists::fillLists(MediaBrowserLibrary* catalogue, const std::vector<int>& chosen)
{
    dataLock.lock();
    availableFields.removeAll();
    chosenFields.removeAll();
    if (catalogue) {
        // With 5 and 2 chosen and a catalogue order of 1, 2, 5, 7, the chosen list shows 5, 2 and
        // the available one 1, 7. Chosen ids are not checked against the catalogue.
        std::set<int> taken(chosen.begin(), chosen.end());
        for (int id : chosen)
            chosenFields.add(newFieldDesc(catalogue, id));
        for (int id : catalogueFields(catalogue))
            if (!taken.count(id))
                availableFields.add(newFieldDesc(catalogue, id));
    }
    dataLock.unlock();
    recalibrateLists();
}

void MetadataFieldLists::recalibrateLists()
{
    for (ListView* list : { availableList, chosenList })
        if (list)
            list->calibrate();
}

List* MetadataFieldLists::fieldsOf(ColumnListView* list)
{
    // The null test matters before the views exist: a null argument would otherwise equal the null
    // member and match a list.
    if (list && list == availableList)
        return &availableFields;
    if (list && list == chosenList)
        return &chosenFields;
    return nullptr;
}

// Another view asking (the drag's image) is answered for the list the drag came from.
List* MetadataFieldLists::shownBy(ColumnListView* list)
{
    // Only the reading callbacks use this fallback. Those that change data call `fieldsOf`, so a
    // foreign view cannot alter a list.
    List* fields = fieldsOf(list);
    if (!fields && dragSourceList && dragSourceList != list)
        fields = fieldsOf(dragSourceList);
    return fields;
}

int MetadataFieldLists::nObjects(ColumnListView* list)
{
    List* fields = shownBy(list);
    return fields ? fields->length() : 0;
}

Object* MetadataFieldLists::object(ColumnListView* list, int index)
{
    List* fields = shownBy(list);
    return fields ? fields->objectAtPos(index) : nullptr;
}

void MetadataFieldLists::objectsDropped(ColumnListView* list, int, const std::vector<Object*>& objects, int, UndoAction**)
{
    if (List* fields = fieldsOf(list)) {
        for (Object* dropped : objects)
            fields->add(dropped);
        if (fields == &availableFields) {
            // Back into the catalogue's order, each field once; fields it lacks leave.
            std::vector<int> listed = fieldIDsOf(*fields);
            // The set drops duplicates and the catalogue's order decides the rest: with 7, 2, 7, 9
            // listed and a catalogue of 1, 2, 7, the list becomes 2, 7.
            std::set<int> ids(listed.begin(), listed.end());
            MediaBrowserLibrary* catalogue = retainFieldCatalogue();
            fields->removeAll();
            for (int id : catalogueFields(catalogue))
                if (ids.count(id))
                    fields->add(newFieldDesc(catalogue, id));
            // Gives back the reference that `retainFieldCatalogue` took for this call.
            if (catalogue)
                catalogue->release();
        }
    }
    scheduleWriteBack();
}

void MetadataFieldLists::objectsReplacedBy(ColumnListView* list, const std::vector<Object*>& objects)
{
    if (List* fields = fieldsOf(list)) {
        // The new order may hold the very items of the list: keep them while it is emptied.
        for (Object* item : objects)
            item->retain();
        fields->removeAll();
        for (Object* item : objects) {
            fields->add(item);
            // Balances the retain above, once the item has been added again.
            item->release();
        }
    }
    scheduleWriteBack();
}

void MetadataFieldLists::objectsDeleteSelection(ColumnListView* list, UndoAction**)
{
    List* fields = fieldsOf(list);
    if (!fields)
        return;
    removeSelectedRows(*fields, list);
    scheduleWriteBack();
}

void MetadataFieldLists::scheduleWriteBack()
{
    // The flag keeps the object registered at most once, however many changes arrive before the
    // tick.
    if (!m_pending) {
        m_pending = true;
        ApplicationService::registerMainThreadPeriodical(this);
    }
}

void MetadataFieldLists::cancelWriteBack()
{
    if (m_pending) {
        m_pending = false;
        ApplicationService::unregisterMainThreadPeriodical(this, true);
    }
}

void MetadataFieldLists::mainThreadSpendTime()
{
    if (!m_pending)
        return;
    // Cleared before `writeBack` runs, so a change scheduled from inside it registers again and
    // gets a later tick of its own.
    m_pending = false;
    ApplicationService::unregisterMainThreadPeriodical(this, false);
    writeBack();
}

} // namespace orvel
