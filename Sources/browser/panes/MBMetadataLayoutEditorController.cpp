/*
 * Edits the metadata layouts of one catalogue: a popup chooses a layout, and two lists hold the
 * fields outside it and the fields in it. The work is done on `layouts`, a copy taken from the
 * catalogue that was current at the time, which is kept as m_source; dataLock guards the copy and
 * currentLayout. Buttons and the name field change the copy and store it at once. Drops,
 * reordering and deletions change the lists first, and a main thread periodical later reads the
 * layout back from its list, stores it and rebuilds both lists. Storing replaces all the layouts
 * of m_source, and the host is told only if that catalogue is still current.
 */
#include "browser/panes/MBMetadataLayoutEditorController.h"

#include "browser/panes/MBPaneHost.h"
#include "browser/panes/MBTempMetadataLayoutDesc.h"
#include "browser/panes/PaneViews.h"
#include "browser/panes/PaneViews.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/MenuMessage.h"
#include "core/RWLockGuards.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/ListView.h"
#include "ui/PopupButton.h"
#include "ui/PullDownMenu.h"
#include "ui/ScrollView.h"
#include "ui/SplitView.h"
#include "ui/TextField.h"

#include <set>

namespace orvel {

namespace {

constexpr int noneSlot = 244;
constexpr int untitledSlot = 407;
// Top and bottom both follow the page's height, so the buttons keep their own height and their
// distance from the lower edge.
const int bottomRowFlags = FrameTopFollowsHeight | FrameBottomFollowsHeight;

// A negative tooltipSlot leaves the button without a tooltip.
Button* pageButton(View* page, Rectangle frame, int textSlot, int tag, MessageHandler* handler, int tooltipSlot)
{
    Button* button = Button::createButton(page, frame, tableText(textSlot), GetDefaultFont(DefaultFontLarge),
        ButtonStylePush, false, true, tag, handler);
    if (tooltipSlot >= 0)
        button->setTooltip(tableText(tooltipSlot), -1);
    return button;
}

// The label reads "field (group)"; without a catalogue the field's part stays empty.
MBTempMetadataLayoutDesc* descOf(MediaBrowserLibrary* catalogue, int id)
{
    String label = catalogue ? catalogue->metadataFieldIDtoString(id) : String();
    label += " (";
    label = String(label, MBMetadataLayoutEditorController::metadataTypeToString(metadataGroupOf(id)));
    label += ")";
    return new MBTempMetadataLayoutDesc(id, label);
}

// The order of these IDs is the order of the available list. Without a catalogue the result is
// empty.
std::vector<int> catalogueFields(MediaBrowserLibrary* catalogue)
{
    std::vector<int> ids;
    if (catalogue)
        catalogue->getMetadataFields(ids, true);
    return ids;
}

} // namespace

MBMetadataLayoutEditorController::MBMetadataLayoutEditorController(MBPaneHost* owner, View* page)
    : host(owner)
    , pageView(page)
{
    Rectangle frame;
    {
        ReadLockHold hold(page->viewLock());
        frame = page->frame();
    }
    // The lower row and the right edges are placed from the page's present size: with a height of
    // 400 the buttons span 375 to 395 and the split view ends at 360, 15 above them. The frame
    // flags keep these distances when the page is resized.
    float w = frame.right - frame.left;
    float h = frame.bottom - frame.top;
    Font* font = GetDefaultFont(DefaultFontLarge);

    layoutPopup = new PopupButton;
    layoutPopup->setFrame({ 16, 6, 176, 26 });
    layoutPopup->messageHandler = this;
    layoutPopup->font = font;
    layoutPopup->setTag(layoutPopupTag);
    layoutPopup->link(page);
    layoutPopup->setTooltip(tableText(266), -1);
    pageButton(page, { 196, 6, 296, 26 }, 90, addTag, this, 133);
    removeButton = pageButton(page, { 306, 6, 406, 26 }, 231, removeTag, this, -1);
    addAllButton = pageButton(page, { 16, h - 25, 116, h - 5 }, 75, addAllTag, this, 161);
    addAllButton->setFrameFlags(bottomRowFlags);
    removeAllButton = pageButton(page, { 126, h - 25, 226, h - 5 }, 405, removeAllTag, this, 163);
    removeAllButton->setFrameFlags(bottomRowFlags);

    copyToCatalogMenu = new PullDownMenu(nullptr);
    // All four edges follow the page, so the menu stays in the lower right corner with its width
    // of 170.
    copyToCatalogMenu->setFrameFlags(FrameLeftFollowsWidth | FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight);
    copyToCatalogMenu->setFrame({ w - 200, h - 25, w - 30, h - 5 });
    copyToCatalogMenu->setCaption(tableText(549), orvel_LanguageAny);
    copyToCatalogMenu->link(page);
    copyToCatalogMenu->font = font;
    copyToCatalogMenu->changeListener = this;
    copyToCatalogMenu->setTag(copyToCatalogTag);
    copyToCatalogMenu->messageHandler = this;

    layoutNameField = new TextField;
    layoutNameField->link(page);
    layoutNameField->font = font;
    layoutNameField->setFrame({ 426, 6, 526, 26 });
    {
        WriteLockHold hold(layoutNameField->controlLock());
        layoutNameField->skin = 4;
    }
    layoutNameField->setStringValue(tableText(untitledSlot), 0, false);
    layoutNameField->setTag(nameTag);
    layoutNameField->messageHandler = this;
    layoutNameField->setTooltip(tableText(202), -1);

    instructionCaption = Caption::newCaption(page, 16, 40, tableText(221), &UILightColor, font);

    splitView = new SplitView;
    splitView->link(page);
    splitView->setFrame({ 12, 62, w - 11, h - 40 });
    splitView->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    {
        WriteLockHold hold(View::setFrameLock());
        splitView->dividerStyle = 4;
    }
    splitView->setOrientation(SplitViewPanesSideBySide);
    // Both lists are served by this object and accept the same item type, so fields can be dragged
    // either way. The comparison with layoutList holds only on the second turn, which gives 0x21
    // to the layout's list and 0x01 to the other.
    for (ListView** list : { &availableList, &layoutList }) {
        *list = ListView::createListView(splitView, this, 20, 260, { }, FrameRightFollowsWidth | FrameBottomFollowsHeight,
            true, ScrollbarSkin(3), nullptr);
        (*list)->setDropAcceptedTypes({ MBTempMetadataLayoutDesc::classTypeAsID() });
        (*list)->setTableDropFlags(MBTempMetadataLayoutDesc::classTypeAsID(), *list == layoutList ? 0x21 : 0x01);
        (*list)->dragEnabled = true;
        (*list)->moveOnDrag = true;
        if (auto* scroll = dynamic_cast<ScrollView*>((*list)->superView())) {
            scroll->calibrate();
            scroll->setCenterVertically(false);
        }
    }
    splitView->calibrate();

    GetCurrentLibraryAutoRelease current;
    // This comes last because updateUI() sets the popup, the name field and both lists, which must
    // exist by then.
    takeLayoutsOfCurrentCatalogue();
    updateUI();
}

MBMetadataLayoutEditorController::~MBMetadataLayoutEditorController()
{
    // The periodical must be gone first, or the service could call this object after its end.
    cancelWriteBack();
    // The lists belong to the page's views and may outlive this object, so they must stop asking
    // it for rows. The menu's listener is cleared for the same reason.
    for (ListView* list : { availableList, layoutList })
        list->setColumnListSource(nullptr);
    copyToCatalogMenu->changeListener = nullptr;
    if (m_source)
        m_source->release();
}

String MBMetadataLayoutEditorController::metadataTypeToString(int group) { return metadataGroupName(group); }

void MBMetadataLayoutEditorController::takeLayoutsOfCurrentCatalogue()
{
    GetCurrentLibraryAutoRelease current;
    if (m_source)
        m_source->release();
    m_source = current.library;
    // The layouts pass through a local copy so that the catalogue's lock and dataLock are not held
    // together. Without a current catalogue it stays empty, and updateUI() then hides the editing
    // controls.
    std::vector<CustomMetadataLayout> taken;
    if (m_source) {
        // Held until the next take or the destructor, because changes are stored in this catalogue
        // even after another has become current.
        m_source->retain();
        m_source->lock(false);
        taken = m_source->customLayouts();
        m_source->unlock(false);
    }
    dataLock.lock();
    layouts = taken;
    dataLock.unlock();
}

void MBMetadataLayoutEditorController::reset()
{
    // A change still waiting was made to the other catalogue's layouts.
    cancelWriteBack();
    // currentLayout is carried over from the other catalogue; updateUI() brings it within the new
    // array.
    takeLayoutsOfCurrentCatalogue();
    updateUI();
}

// The layout popup and the Add button are left out on purpose: with no layout yet, they are what
// remains to create the first one.
void MBMetadataLayoutEditorController::showEditing(bool shown)
{
    for (View* view : { static_cast<View*>(removeButton), static_cast<View*>(layoutNameField),
             static_cast<View*>(splitView), static_cast<View*>(addAllButton), static_cast<View*>(removeAllButton),
             static_cast<View*>(instructionCaption), static_cast<View*>(copyToCatalogMenu) })
        view->setVisible(shown);
}

void MBMetadataLayoutEditorController::rebuildPopup()
{
    std::vector<MenuItem> items;
    dataLock.lock();
    // Each item's identifier is its index in `layouts`, the number that the popup's value is read
    // back as in handle().
    for (size_t i = 0; i < layouts.size(); ++i)
        items.push_back(MenuItem(int(i), layouts[i].name, false, 0, 0, orvel_LanguageAny));
    // An empty array still gives the popup one item, with index 0, to match the currentLayout that
    // updateUI() sets in that case.
    if (layouts.empty())
        items.push_back(MenuItem(0, tableText(noneSlot), false, 0, 0, orvel_LanguageAny));
    dataLock.unlock();
    layoutPopup->setItems(items);
}

void MBMetadataLayoutEditorController::updateUI()
{
    dataLock.lock();
    bool editing = !layouts.empty();
    // An index past the end moves to the last layout: 3 becomes 1 when two layouts are left.
    if (!editing)
        currentLayout = 0;
    else if (currentLayout >= int(layouts.size()))
        currentLayout = int(layouts.size()) - 1;
    // The name and index are copied under the lock so that the controls can be set after it is
    // released; rebuildPopup() and buildLists() take the same lock themselves.
    String name = editing ? layouts[size_t(currentLayout)].name : String();
    int shown = currentLayout;
    dataLock.unlock();
    if (editing)
        layoutNameField->setStringValue(name, 0, false);
    showEditing(editing);
    // The items must be in place before the value that chooses one of them.
    rebuildPopup();
    layoutPopup->setDoubleValue(shown, 0, false);
    buildLists();
}

void MBMetadataLayoutEditorController::refreshMetadataFields() { buildLists(); }

// Rebuilds both lists from `layouts`, so a list change not yet read back would be lost here.
// currentLayout must already lie within the array, which updateUI() and the removal in handle()
// see to.
void MBMetadataLayoutEditorController::buildLists()
{
    dataLock.lock();
    availableFields.removeAll();
    layoutFields.removeAll();
    if (!layouts.empty() && m_source) {
        std::set<int> inLayout;
        // The layout's list keeps the layout's own order, and the other takes what is left in the
        // catalogue's order: layout 7, 3 with catalogue fields 3, 5, 7 shows 7, 3 and 5.
        for (int id : layouts[size_t(currentLayout)].metadata) {
            inLayout.insert(id);
            layoutFields.add(descOf(m_source, id));
        }
        for (int id : catalogueFields(m_source))
            if (!inLayout.count(id))
                availableFields.add(descOf(m_source, id));
    }
    dataLock.unlock();
    availableList->calibrate();
    layoutList->calibrate();
}

// Null means that the list is neither of the two, which the callers have to allow for.
List* MBMetadataLayoutEditorController::fieldsOf(ColumnListView* list)
{
    if (list == availableList)
        return &availableFields;
    if (list == layoutList)
        return &layoutFields;
    return nullptr;
}

int MBMetadataLayoutEditorController::nObjects(ColumnListView* list)
{
    List* fields = fieldsOf(list);
    // During a drag, a list that is neither of the two is answered with the fields of the list
    // being dragged from. object() follows the same rule, so that every index below this count
    // finds its item there.
    if (!fields && dragSourceList && dragSourceList != list)
        fields = fieldsOf(dragSourceList);
    return fields ? fields->length() : 0;
}

Object* MBMetadataLayoutEditorController::object(ColumnListView* list, int index)
{
    List* fields = fieldsOf(list);
    if (!fields && dragSourceList && dragSourceList != list)
        fields = fieldsOf(dragSourceList);
    return fields ? fields->objectAtPos(index) : nullptr;
}

void MBMetadataLayoutEditorController::objectsDropped(
    ColumnListView* list, int, const std::vector<Object*>& objects, int, UndoAction**)
{
    if (List* fields = fieldsOf(list)) {
        for (Object* dropped : objects)
            fields->add(dropped);
        if (fields == &availableFields) {
            // Back into the catalogue's order, each field once.
            std::set<int> ids;
            for (Object* item : fields->getVectorAndLock())
                if (auto* desc = dynamic_cast<MBTempMetadataLayoutDesc*>(item))
                    ids.insert(desc->metadataID);
            // getVectorAndLock() leaves the list locked, so it is unlocked before removeAll() and
            // add() work on it again.
            fields->unlock();
            fields->removeAll();
            // With catalogue order 3, 5, 7 and a list of 3, 7, dropping 5 first gives 3, 7, 5 and
            // then, after this loop, 3, 5, 7. A field the catalogue does not list drops out.
            for (int id : catalogueFields(m_source))
                if (ids.count(id))
                    fields->add(descOf(m_source, id));
        }
    }
    scheduleWriteBack();
}

void MBMetadataLayoutEditorController::objectsReplacedBy(ColumnListView* list, const std::vector<Object*>& objects)
{
    if (List* fields = fieldsOf(list)) {
        // The new order may hold the very items of the list: keep them while it is emptied.
        for (Object* item : objects)
            item->retain();
        fields->removeAll();
        for (Object* item : objects) {
            fields->add(item);
            // Gives back the hold taken above, now that the list has the item again.
            item->release();
        }
    }
    scheduleWriteBack();
}

void MBMetadataLayoutEditorController::objectsDeleteSelection(ColumnListView* list, UndoAction**)
{
    List* fields = fieldsOf(list);
    if (!fields)
        return;
    // Only the rows go here. The rebuild after the write-back lists a field taken out of the
    // layout as available, and brings back one deleted from the available list, as long as the
    // catalogue has it.
    removeSelectedRows(*fields, list);
    scheduleWriteBack();
}

// Changes made before the periodical runs share one write-back. A drag that touches both lists in
// separate calls can thus be stored once, with both in their final state.
void MBMetadataLayoutEditorController::scheduleWriteBack()
{
    if (!m_pending) {
        m_pending = true;
        ApplicationService::registerMainThreadPeriodical(this);
    }
}

void MBMetadataLayoutEditorController::cancelWriteBack()
{
    if (m_pending) {
        m_pending = false;
        ApplicationService::unregisterMainThreadPeriodical(this, true);
    }
}

void MBMetadataLayoutEditorController::mainThreadSpendTime()
{
    if (!m_pending)
        return;
    // Clearing the flag and unregistering make this run once per request; a later change registers
    // again.
    m_pending = false;
    ApplicationService::unregisterMainThreadPeriodical(this, false);
    dataLock.lock();
    if (currentLayout < int(layouts.size())) {
        std::vector<int>& ids = layouts[size_t(currentLayout)].metadata;
        ids.clear();
        // The rows of the layout's list, from top to bottom, become the layout's new field order.
        // The available list is not read, as it follows from the layout.
        for (Object* item : layoutFields.getVectorAndLock())
            if (auto* desc = dynamic_cast<MBTempMetadataLayoutDesc*>(item))
                ids.push_back(desc->metadataID);
        layoutFields.unlock();
    }
    dataLock.unlock();
    availableList->calibrate();
    layoutList->calibrate();
    storeLayouts(false, true);
    buildLists();
}

// `fields` is passed as true where the fields of a layout may have changed, and false for a new
// empty layout or a new name. `resetChoice` is true only after a removal.
void MBMetadataLayoutEditorController::storeLayouts(bool resetChoice, bool fields)
{
    // Only the catalogue the layouts were taken from receives them, whichever is current now.
    if (!m_source)
        return;
    dataLock.lock();
    // A copy is taken so that dataLock is released before the catalogue's write lock is requested.
    std::vector<CustomMetadataLayout> stored = layouts;
    dataLock.unlock();
    m_source->lock(true);
    m_source->customLayouts() = stored;
    m_source->unlock(true);
    m_source->setDirty();
    GetCurrentLibraryAutoRelease current;
    if (host && current.library == m_source)
        host->customLayoutsChanged(resetChoice, fields);
}

void MBMetadataLayoutEditorController::handle(Message* message)
{
    // A choice in the copy menu comes as a menu message with its own tag, so it is sorted out
    // before a reporting control is looked for.
    if (message->id() == MenuMessage::messageID) {
        auto* menu = static_cast<MenuMessage*>(message);
        if (menu->tag == copyToCatalogTag)
            copyCurrentLayoutToCatalog(menu->identifier);
        return;
    }
    Control* control = reportingControl(message);
    if (!control)
        return;
    switch (control->tag()) {
    case layoutPopupTag:
        dataLock.lock();
        // A negative value counts as the first layout; updateUI() then takes care of the upper
        // end.
        currentLayout = std::max(0, int(layoutPopup->doubleValue(0)));
        dataLock.unlock();
        updateUI();
        break;
    case addTag:
        dataLock.lock();
        layouts.push_back(CustomMetadataLayout(tableText(untitledSlot), { }));
        currentLayout = int(layouts.size()) - 1;
        dataLock.unlock();
        updateUI();
        storeLayouts(false, false);
        break;
    case removeTag:
        dataLock.lock();
        if (currentLayout < int(layouts.size())) {
            layouts.erase(layouts.begin() + currentLayout);
            // Removing index 2 of three layouts selects index 1, the new last one. Removing the
            // only layout gives min(0, -1), which is raised to 0.
            currentLayout = std::max(0, std::min(currentLayout, int(layouts.size()) - 1));
        }
        dataLock.unlock();
        updateUI();
        storeLayouts(true, true);
        break;
    case addAllTag:
    case removeAllTag:
        {
            // Adding all replaces the layout's fields with the catalogue's list, so an order
            // arranged by hand is lost; removing all leaves the layout in place with no fields.
            std::vector<int> all = control->tag() == addAllTag ? catalogueFields(m_source) : std::vector<int> { };
            dataLock.lock();
            if (currentLayout < int(layouts.size()))
                layouts[size_t(currentLayout)].metadata = all;
            dataLock.unlock();
            storeLayouts(false, true);
            buildLists();
        }
        break;
    case nameTag:
        dataLock.lock();
        if (currentLayout < int(layouts.size()))
            layouts[size_t(currentLayout)].name = layoutNameField->text();
        dataLock.unlock();
        // Only the popup shows the name elsewhere. The lists do not depend on it and the field
        // already holds the text, so updateUI() is not needed.
        rebuildPopup();
        storeLayouts(false, false);
        break;
    default:
        break;
    }
}

// The items are made anew at each opening, so the menu shows the catalogues loaded at that moment.
void MBMetadataLayoutEditorController::pullDownMenuWillOpen(PullDownMenu* menu)
{
    std::vector<MenuItem> items;
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary::librariesLock.lock();
    for (size_t i = 0; i < MediaBrowserLibrary::itsLibraries.size(); ++i) {
        MediaBrowserLibrary* catalogue = MediaBrowserLibrary::itsLibraries[i];
        // The edited catalogue and those not fully loaded are left out, but the others keep their
        // index in itsLibraries as identifier: with m_source at 0 and two more loaded, the items
        // carry 1 and 2.
        if (catalogue == m_source || catalogue->loadState() != LibraryLoaded)
            continue;
        catalogue->lock(false);
        items.push_back(MenuItem(int(i), catalogue->name(), false, 0, 0, orvel_LanguageAny));
        catalogue->unlock(false);
    }
    MediaBrowserLibrary::librariesLock.unlock();
    menu->setItems(items);
}

void MBMetadataLayoutEditorController::copyCurrentLayoutToCatalog(int catalogIndex)
{
    MediaBrowserLibrary* target = nullptr;
    MediaBrowserLibrary::librariesLock.lock();
    if (catalogIndex >= 0 && size_t(catalogIndex) < MediaBrowserLibrary::itsLibraries.size()) {
        target = MediaBrowserLibrary::itsLibraries[size_t(catalogIndex)];
        // Retained while librariesLock still protects the array, so the catalogue stays alive
        // until the release below even if it leaves the array meanwhile.
        target->retain();
    }
    MediaBrowserLibrary::librariesLock.unlock();
    if (!target)
        return;
    CustomMetadataLayout copy;
    dataLock.lock();
    if (currentLayout < int(layouts.size()))
        copy = layouts[size_t(currentLayout)];
    dataLock.unlock();
    target->lock(true);
    // The fields are remapped for the target before the layout is added there. This works on the
    // copy, so the layout being edited stays as it is.
    if (m_source)
        target->remapLayoutUserMetadataComingFrom(copy, m_source);
    // The layout is appended without a look at the names, so copying it twice gives the target two
    // of them.
    target->customLayouts().push_back(copy);
    target->unlock(true);
    target->setDirty();
    target->release();
    // Told without comparing catalogues, since the target may be the current one even when
    // m_source is not.
    if (host)
        host->customLayoutsChanged(false, true);
}

} // namespace orvel
