// The column browser's model, its columns and their layout, navigation and selection.

#include "ui/TreeView.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/Cell.h"
#include "ui/FrameFlags.h"
#include "ui/ListView.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"
#include "ui/TableLocalLockHold.h"
#include "ui/TreeSource.h"

#include <algorithm>

namespace orvel {

namespace {

using TreeSourceHold = SourceLockHold<TreeSource>;

// Makes the field hold its own reference to value, or none for null. The caller keeps whatever
// reference it had.
void retainInto(Object*& field, Object* value)
{
    // Retaining comes before releasing: when value is already in the field, the opposite order
    // could destroy it in between.
    if (value)
        value->retain();
    if (field)
        field->release();
    field = value;
}

} // namespace

TreeView::TreeView(bool zoneSelection)
    : columnZoneSelection(zoneSelection)
{
    // This reference belongs to the tree; the destructor or setDefaultCell gives it back.
    defaultCell = static_cast<Cell*>((new Cell)->retain());
}

TreeView::~TreeView()
{
    // Gives back the references the tree holds: one for each open column's level, one for each
    // dragged object, and those of the root, current and drag levels.
    WriteLockHold hold(treeLock);
    for (auto& [column, level] : columnLevels)
        level->release();
    columnLevels.clear();
    for (Object* dragged : draggedObjects)
        dragged->release();
    draggedObjects.clear();
    retainInto(currentLevel, nullptr);
    retainInto(rootLevel, nullptr);
    retainInto(dragLevel, nullptr);
    if (dragColumn && dragColumn->superView())
        dragColumn->superView()->release();
    dragColumn = nullptr;
    if (defaultCell)
        defaultCell->release();
    defaultCell = nullptr;
}

// Builds a scroll view under parent with the tree inside it and answers the tree. Source, frame,
// row height, column width and cell are set before calibrate, because calibrate makes the first
// columns from them and does nothing without a source.
TreeView* TreeView::createTreeView(View* parent, TreeSource* treeSource, int rows, int width, Rectangle frame,
    int frameFlags, bool zoneSelection, Cell* cell)
{
    auto* scroll = new ScrollView;
    scroll->link(parent);
    scroll->setFrame(frame);
    scroll->setFrameFlags(frameFlags);
    scroll->zoneSelectionEnabled = false;
    scroll->fitContentHeight = true;
    auto* tree = new TreeView(false);
    tree->link(scroll);
    tree->columnZoneSelection = zoneSelection;
    tree->setSource(treeSource);
    Rectangle f = scroll->frame();
    // Offset by one but of the same size: a scroll view of 300 by 200 gives 1, 1, 301, 201. New
    // columns take their height from this frame.
    tree->setFrame({ 1, 1, f.right - f.left + 1, f.bottom - f.top + 1 });
    tree->rowHeight = rows;
    tree->columnWidth = width;
    tree->setFrameFlags(FrameBottomFollowsHeight);
    if (cell)
        tree->setDefaultCell(cell);
    tree->calibrate();
    scroll->calibrate();
    return tree;
}

void TreeView::setSource(TreeSource* newSource)
{
    // A null source is ignored, so the earlier one stays in use.
    if (!newSource)
        return;
    {
        WriteLockHold hold(treeLock);
        source = newSource;
    }
    notifyRootChanged();
}

// Makes the source's present root both the root and the current level. The columns are not rebuilt
// here; that waits for the next calibrate.
void TreeView::notifyRootChanged()
{
    TreeSource* data = source;
    if (!data)
        return;
    // The render thread takes treeLock before the source's lock: the root is asked first, and
    // stored once the source's lock is given back, so that neither lock waits inside the other.
    Object* root = nullptr;
    {
        TreeSourceHold dataHold(data);
        root = data->rootObject(this);
        // The source hands out the root without a reference, so one is taken before its lock is
        // given back and dropped once the fields hold their own.
        if (root)
            root->retain();
    }
    {
        WriteLockHold hold(treeLock);
        // A null root empties both fields.
        retainInto(rootLevel, root);
        retainInto(currentLevel, root);
    }
    if (root)
        root->release();
}

// The cell is handed to columns as they are created, so columns already open keep the one they
// have.
void TreeView::setDefaultCell(Cell* cell)
{
    if (!cell)
        return;
    WriteLockHold hold(treeLock);
    cell->retain();
    if (defaultCell)
        defaultCell->release();
    defaultCell = cell;
}

// The answer is not retained: a caller that needs it for longer must make sure that something else
// holds it.
Object* TreeView::currentLevelObject()
{
    ReadLockHold hold(treeLock);
    return currentLevel;
}

std::vector<ColumnListView*> TreeView::columnList()
{
    ReadLockHold hold(treeLock);
    return columns;
}

// The level whose children the column shows, or null for a column that is not open. The caller
// holds treeLock and gets no reference.
Object* TreeView::liveSuperObjectNoLock(ColumnListView* column) const
{
    auto found = columnLevels.find(column);
    return found == columnLevels.end() ? nullptr : found->second;
}

Object* TreeView::tableToSuperObject(ColumnListView* column)
{
    ReadLockHold hold(treeLock);
    Object* super = liveSuperObjectNoLock(column);
    // The column a drag started from may have been taken out of the open columns, and its map
    // entry with it; dragLevel still tells what it shows. The caller must release the answer.
    if (!super && column && column == dragColumn)
        super = dragLevel;
    return super ? super->retain() : nullptr;
}

// Answers a new reference that the caller releases, or null when the index is outside 0 to
// nObjects - 1. Callers hold the source's lock, so that the count and the object belong together.
Object* TreeView::childAt(Object* super, int index)
{
    if (!source || !super || index < 0 || index >= source->nObjects(this, super))
        return nullptr;
    return source->object(this, super, index);
}

// Changing the current level.

void TreeView::setCurrentLevel(Object* level, bool update, bool notify)
{
    if (!level)
        return;
    treeLock.writeLock();
    // A call that arrives while another is still running, for example from the source's
    // notification, is dropped and not queued.
    if (levelChangeDepth != 0) {
        treeLock.writeUnlock();
        return;
    }
    levelChangeDepth = 1;
    Object* parentHeld = nullptr;
    // An object being moved away cannot be the level shown, so its parent takes its place. When it
    // is the root or has no parent, the current level stays as it was.
    if (!dragIsCopy && draggedObjects.count(level)) {
        if (level == rootLevel) {
            levelChangeDepth = 0;
            treeLock.writeUnlock();
            return;
        }
        // treeLock is given back while the source is asked, and the parent is retained so that it
        // outlives the source's lock.
        treeLock.writeUnlock();
        {
            TreeSourceHold dataHold(source);
            Object* parent = source ? source->superObject(this, level) : nullptr;
            parentHeld = parent ? parent->retain() : nullptr;
        }
        treeLock.writeLock();
        if (!parentHeld) {
            levelChangeDepth = 0;
            treeLock.writeUnlock();
            return;
        }
        level = parentHeld;
    }
    bool changed = level != currentLevel;
    if (changed)
        retainInto(currentLevel, level);
    treeLock.writeUnlock();
    // When the level changed, currentLevel now has its own reference, so the temporary one can go.
    if (parentHeld)
        parentHeld->release();

    if (changed && update) {
        calibrate();
        bool levelHasChildren = false;
        {
            WriteLockHold frameHold(setFrameLock());
            TreeSourceHold dataHold(source);
            // Read again rather than taken from level, because calibrate may have replaced a leaf
            // by its parent.
            Object* now = currentLevelObject();
            if (source && now) {
                if (notify)
                    source->notifyCurrentLevelChanged(this, now);
                levelHasChildren = source->nObjects(this, currentLevelObject()) > 0;
            }
        }
        scrollToLastColumn(levelHasChildren);
    }
    WriteLockHold hold(treeLock);
    // Cleared only after the rebuild, the notification and the scrolling, so that the guard above
    // covers all of them.
    levelChangeDepth = 0;
}

void TreeView::scrollToLastColumn(bool levelHasChildren)
{
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold hold(treeLock);
    if (columns.empty())
        return;
    // The last column shows the children of the current level. When it is empty, the one before it
    // is brought into view: with three columns, index 2 if there are children, else index 1.
    size_t target = columns.size() - 1;
    if (!levelHasChildren && columns.size() > 1)
        --target;
    if (View* scroll = columns[target]->superView())
        scrollToRect(scroll->frame());
}

// Rebuilding the columns.

std::vector<Object*> TreeView::pathToCurrentLevelNoLock()
{
    std::vector<Object*> path;
    // Climbs from the current level to the root, then reverses: B inside A gives B, A, root and
    // becomes root, A, B. The pointers are not retained, so the caller keeps the source's lock and
    // treeLock while using them.
    for (Object* at = currentLevel; at; at = source->superObject(this, at)) {
        path.push_back(at);
        if (at == rootLevel)
            break;
    }
    // A current level that does not lie under the root falls back to the root alone.
    if (path.empty() || path.back() != rootLevel)
        return { rootLevel };
    std::reverse(path.begin(), path.end());
    return path;
}

// Closes columns from the right until first are left, and releases the level each one held.
void TreeView::removeColumnsFromNoLock(size_t first)
{
    while (columns.size() > first) {
        ColumnListView* column = columns.back();
        columns.pop_back();
        if (Object* level = liveSuperObjectNoLock(column)) {
            level->release();
            columnLevels.erase(column);
        }
        View* scroll = column->superView();
        if (!scroll)
            continue;
        // The column of a running drag is only hidden, so that it lives on and addColumnNoLock can
        // show it again.
        if (column == dragColumn)
            scroll->setVisible(false);
        else
            scroll->unlink();
    }
}

void TreeView::addColumnNoLock(Object* level, size_t position)
{
    // When the drag's level comes back into the path, its hidden column is used again instead of
    // making a second one for the same level.
    if (dragColumn && level == dragLevel) {
        columnLevels[dragColumn] = level->retain();
        columns.push_back(dragColumn);
        if (View* scroll = dragColumn->superView())
            scroll->setVisible(true);
        return;
    }
    auto* list = new ListView;
    list->setDefaultCell(defaultCell);
    list->ownerTree = this;
    if (!columnMenuItems.empty())
        list->setContextualMenuItems(columnMenuItems, PullDownMenuSkin(0));
    columnLevels[list] = level->retain();
    columns.push_back(list);
    float height = frame().bottom - frame().top;
    // Only a provisional place, as if all columns had the standard width;
    // applySettingsAndLayoutNoLock sets the final one.
    float left = float(position) * float(columnWidth);
    ListView::createListView(this, this, rowHeight, columnWidth - 30,
        { left, 0, left + float(columnWidth), height }, FrameBottomFollowsHeight, columnZoneSelection,
        ScrollbarSkin(3), list);
    if (auto* scroll = dynamic_cast<ScrollView*>(list->superView()))
        scroll->setCenterVertically(false);
}

// Copies the tree's settings to every open column, which is how a later change to them reaches
// columns that already exist, and places the columns side by side. x enters as the left edge of
// the first and leaves as the right edge of the last.
void TreeView::applySettingsAndLayoutNoLock(float& x)
{
    Font* font = GetDefaultFont(DefaultFontSmall);
    for (ColumnListView* column : columns) {
        column->dragEnabled = dragEnabled;
        for (auto [type, flags] : dropFlags)
            column->setTableDropFlags(type, flags);
        std::copy(std::begin(dropMargins), std::end(dropMargins), column->dropMargins);
        column->wholeTableDropHighlight = wholeTableDropHighlight;
        column->moveOnDrag = columnsMoveOnDrag;
        column->setDropAcceptedTypes(dropAcceptedTypesForColumns);
        column->behaviourFlags = columnBehaviourFlags;

        // With a columnWidth of 200, a longest text of 180 gives 220 and one of 100 stays at 200.
        // The scroll view is 30 wider, so after the 220 column the next starts 250 further right.
        int width = std::max(columnWidth, column->maxTextWidth(font) + 40);
        column->defaultColumnWidth = width;
        column->setColumnWidth(0, width);
        View* scroll = column->superView();
        if (!scroll)
            continue;
        Rectangle f = scroll->frame();
        scroll->setFrame({ x, f.top, x + float(width) + 30, f.bottom });
        x += float(width) + 30;
    }
}

// Brings the columns in line with the path from the root to the current level: keeps or re-points
// those it can, closes the surplus, adds the missing, then lays them out and selects the path in
// them.
void TreeView::calibrate()
{
    TreeSource* data = source;
    if (!data)
        return;
    float x = 0;
    Rectangle own = frame();
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        TreeSourceHold dataHold(data);
        WriteLockHold hold(treeLock);
        // The selections set below are not the user's; while this is above zero,
        // notifySelectionChanged ignores them.
        ++quietSelectionDepth;

        Object* leafToSelect = nullptr;
        if (currentLevel && data->isLeaf(this, currentLevel)) {
            // A leaf has no column, so its parent becomes the level. The leaf is retained first,
            // because replacing currentLevel drops the tree's reference to it.
            leafToSelect = currentLevel->retain();
            retainInto(currentLevel, data->superObject(this, leafToSelect));
        }
        // Must follow the leaf step, or the path would end in the leaf and a column would be
        // opened for it.
        std::vector<Object*> path = pathToCurrentLevelNoLock();

        size_t position = 0;
        for (; position < columns.size() && position < path.size(); ++position) {
            ColumnListView* column = columns[position];
            auto entry = columnLevels.find(column);
            if (entry == columnLevels.end() || entry->second == path[position]) {
                column->calibrate();
                continue;
            }
            // The dragged column must keep its level, and dragLevel must be shown by that very
            // column, so neither is re-pointed; the columns from here on are closed and added
            // anew.
            if (column == dragColumn || path[position] == dragLevel)
                break;
            // Re-pointing keeps the view. With columns for root, A and A1 and a path of root, B,
            // the second column turns to B, the third is closed and none is added. The old
            // selection belonged to other objects and is cleared.
            retainInto(entry->second, path[position]);
            column->deselectAll();
            column->calibrate();
        }
        removeColumnsFromNoLock(std::min(position, path.size()));
        for (size_t n = columns.size(); n < path.size(); ++n)
            addColumnNoLock(path[n], n);

        applySettingsAndLayoutNoLock(x);

        // Each column selects the object that the next column shows. The last has no next one and
        // starts with no selection, except for a leaf found below.
        for (size_t i = 0; i + 1 < columns.size(); ++i)
            columns[i]->selectObject(path[i + 1]);
        if (!columns.empty())
            columns.back()->deselectAll();
        if (leafToSelect && !columns.empty()) {
            for (int i = 0, n = data->nObjects(this, currentLevel); i < n; ++i) {
                Object* child = data->object(this, currentLevel, i);
                bool found = child == leafToSelect;
                // Each object call hands out a new reference, so it is released for every child
                // tried; the comparison was made before.
                if (child)
                    child->release();
                if (found) {
                    columns.back()->setSelection(i);
                    break;
                }
            }
        }
        if (leafToSelect)
            leafToSelect->release();
        --quietSelectionDepth;
    }
    // The tree becomes as wide as its columns together, while its left, top and bottom stay.
    setFrame({ own.left, own.top, own.left + x, own.bottom });
}

// Navigation and selection.

void TreeView::notifySelectionChanged(ColumnListView* column)
{
    {
        ReadLockHold hold(treeLock);
        if (quietSelectionDepth > 0)
            return;
    }
    int count = column->nSelected();
    std::set<int> selected;
    column->getMultiSelection(selected);
    Object* candidate = nullptr;
    Object* super = nullptr;
    {
        ReadLockHold hold(treeLock);
        super = liveSuperObjectNoLock(column);
        // Several or no rows selected in the current level's own column change no level, so there
        // is no candidate and only the notification at the end is sent.
        if (super && (count == 1 || super != currentLevel))
            candidate = super->retain();
        // A reference apart from the candidate's, since the candidate may be swapped for the child
        // while super is still needed.
        if (super)
            super->retain();
    }
    if (count == 1 && super && source) {
        TreeSourceHold dataHold(source);
        if (Object* child = childAt(super, *selected.begin())) {
            if (source->isLeaf(this, child)) {
                child->release();
            } else {
                if (candidate)
                    candidate->release();
                // The child's reference from childAt passes to candidate and is released with it
                // below.
                candidate = child;
            }
        }
    }
    if (super)
        super->release();
    if (candidate) {
        setCurrentLevel(candidate, true, true);
        candidate->release();
        {
            WriteLockHold hold(treeLock);
            ++quietSelectionDepth;
        }
        // The rebuild clears the selection of the last column, so the user's rows are put back,
        // with notifications quiet to keep this from starting over.
        column->setMultiSelection(selected);
        WriteLockHold hold(treeLock);
        --quietSelectionDepth;
    }
    if (TreeSource* data = source) {
        TreeSourceHold dataHold(data);
        data->notifyCurrentLevelSelectionChanged(this);
    }
}

void TreeView::keyDown(const Event& e)
{
    TreeSource* data = source;
    if (!data)
        return;
    Object* target = nullptr;
    {
        TreeSourceHold dataHold(data);
        Object* level = currentLevelObject();
        if (!level)
            return;
        // The left arrow goes up to the parent and does nothing at the root; any other key that
        // gets here goes to the first child.
        if (e.key == "LEFTARROW") {
            Object* parent = level == rootLevel ? nullptr : data->superObject(this, level);
            // Retained to match childAt, which answers a new reference, so that one release after
            // the move serves both ways.
            target = parent ? parent->retain() : nullptr;
        } else {
            target = childAt(level, 0);
        }
    }
    if (!target)
        return;
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    ReadLockHold hold(treeLock);
    setCurrentLevel(target, true, true);
    target->release();
    if (columns.size() > 1) {
        // The column before the last holds the selected row that leads to the current level, so it
        // gets the keyboard.
        ColumnListView* focus = columns[columns.size() - 2];
        if (RootView* root = focus->rootView())
            root->setFirstResponder(focus);
        focus->refresh(false);
    }
}

// Selects rows in the last column. A single index of an object that is not a leaf opens it as the
// new level; no index, several, or a leaf only change the selection.
void TreeView::setSelectionForCurrentLevel(const std::set<int>& indexes)
{
    TreeSource* data = source;
    if (!data)
        return;
    ColumnListView* last = nullptr;
    {
        ReadLockHold hold(treeLock);
        if (!columns.empty())
            last = columns.back();
    }
    if (indexes.size() != 1) {
        if (last)
            last->setMultiSelection(indexes);
        return;
    }
    Object* child = nullptr;
    bool leaf = false;
    {
        TreeSourceHold dataHold(data);
        child = childAt(currentLevelObject(), *indexes.begin());
        leaf = child && data->isLeaf(this, child);
    }
    if (!child)
        return;
    if (leaf) {
        if (last)
            last->setMultiSelection(indexes);
    } else {
        setCurrentLevel(child, true, true);
    }
    child->release();
}

void TreeView::selectionForCurrentLevel(std::set<int>& indexes)
{
    indexes.clear();
    ColumnListView* last = nullptr;
    {
        ReadLockHold hold(treeLock);
        // While the current level is the one being dragged from, the answer is an empty selection;
        // nSelectedForCurrentLevel answers 0 to match.
        if (columns.empty() || (dragLevel && currentLevel == dragLevel))
            return;
        last = columns.back();
    }
    last->getMultiSelection(indexes);
}

int TreeView::nSelectedForCurrentLevel()
{
    ColumnListView* last = nullptr;
    {
        ReadLockHold hold(treeLock);
        if (columns.empty() || (dragLevel && currentLevel == dragLevel))
            return 0;
        last = columns.back();
    }
    return last->nSelected();
}

// Appends to objects without clearing it, in row order. Each one carries a new reference that the
// caller must release.
void TreeView::selectedObjectsForSuperObject(Object* super, std::vector<Object*>& objects)
{
    TreeSource* data = source;
    if (!data || !super)
        return;
    TreeSourceHold dataHold(data);
    ReadLockHold hold(treeLock);
    for (ColumnListView* column : columns) {
        if (liveSuperObjectNoLock(column) != super)
            continue;
        std::set<int> selected;
        column->getMultiSelection(selected);
        // Counting over the source's rows leaves out stale selections: rows 1 and 7 selected among
        // 5 objects give only row 1.
        for (int i = 0, n = data->nObjects(this, super); i < n; ++i) {
            if (!selected.count(i))
                continue;
            if (Object* child = data->object(this, super, i))
                objects.push_back(child);
        }
    }
}

// Scrolling and renaming.

void TreeView::scrollToIndex(Object* super, int index)
{
    ReadLockHold hold(treeLock);
    for (ColumnListView* column : columns) {
        if (liveSuperObjectNoLock(column) != super)
            continue;
        // Two steps: the column itself is brought into view, then the row within it. Nothing
        // happens when super has no open column.
        if (View* scroll = column->superView())
            scrollToRect(scroll->frame());
        column->scrollToIndex(index);
        return;
    }
}

void TreeView::displayFullPath()
{
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold hold(treeLock);
    for (ColumnListView* column : columns) {
        // Stays -1 for a column that reports no selection, which is then left where it is.
        int index = -1;
        column->selection(index);
        if (index >= 0)
            column->scrollToIndex(index);
    }
}

void TreeView::beginFieldEdit(Object* super, int index)
{
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    ReadLockHold hold(treeLock);
    for (ColumnListView* column : columns) {
        if (liveSuperObjectNoLock(column) == super) {
            column->beginFieldEdit(index);
            return;
        }
    }
}

void TreeView::endFieldEdit()
{
    ReadLockHold hold(treeLock);
    for (ColumnListView* column : columns)
        column->endFieldEdit();
}

void TreeView::setDropAcceptedTypes(const TypeSet& types)
{
    WriteLockHold hold(treeLock);
    // Only stored here; open columns receive it at the next calibrate.
    dropAcceptedTypesForColumns = types;
}

void TreeView::setContextualMenuItems(const std::vector<MenuItem>& items, PullDownMenuSkin skin)
{
    View::setContextualMenuItems(items, skin);
    std::vector<ColumnListView*> existing;
    {
        WriteLockHold hold(treeLock);
        // Kept for columns created later, while those already open are updated from a copy of the
        // list, so that treeLock is not held during the calls.
        columnMenuItems = items;
        existing = columns;
    }
    for (ColumnListView* column : existing)
        column->setContextualMenuItems(items, PullDownMenuSkin(0));
}

// Separators between the columns, solid in the middle and fading out at both ends.
void TreeView::drawContent(RenderContext* ctx, Rectangle r)
{
    Color separator = UIStandardWindowsBackColor;
    if (UIDarkAndMiddleSameColors()) {
        separator = UILightColor;
        separator.alpha = 0.5f;
    }
    // The same colour with no opacity, so that the ends fade without changing hue.
    Color faded = separator;
    faded.alpha = 0;
    ReadLockHold hold(treeLock);
    for (ColumnListView* column : columns) {
        View* scroll = column->superView();
        if (!scroll)
            continue;
        // Whole pixels, just inside the column's right edge: 250.7 gives 248.
        float x = float(int(scroll->frame().right)) - 2;
        ctx->drawVGradientDotLine(0, r.bottom - r.top, x, faded, separator, DotLineFadeInOut);
    }
}

} // namespace orvel
