/*
 * Gives tree view tests an in-memory tree and a source that serves it while recording what the
 * view reports. Folders hold references to their children, and the source holds one to the root.
 * Drops, clicks, menu commands, level changes and similar reports become short strings in a single
 * log, in order of arrival, for tests to compare. Some reports also act: a drop can move nodes, a
 * rename can change a name, and a level change can set off another. Free functions turn a tree's
 * columns and a column's selection into strings.
 */
#pragma once

#include "ListTestSupport.h"

#include "ui/ColumnListView.h"
#include "ui/TreeSource.h"
#include "ui/TreeView.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace orvel::test {

// A node of a test tree: a folder with children, or a leaf.
class Node : public Item {
public:
    Node(std::string name, bool leaf)
        : Item(std::move(name))
        , leaf(leaf)
    {
    }
    // Gives back the reference that add or move left in children, so a subtree goes with its
    // folder unless something else still holds its nodes.
    ~Node() override
    {
        for (Node* child : children)
            child->release();
    }
    // The one reference taken here belongs to children. The returned pointer is borrowed, so a
    // caller that wants to keep the node beyond its folder must retain it.
    Node* add(const std::string& childName, bool childLeaf = false)
    {
        auto* child = static_cast<Node*>((new Node(childName, childLeaf))->retain());
        child->parent = this;
        children.push_back(child);
        return child;
    }
    // Looks at direct children only and gives -1 for any other node.
    int indexOf(Node* child) const
    {
        auto found = std::find(children.begin(), children.end(), child);
        return found == children.end() ? -1 : int(found - children.begin());
    }
    bool leaf;
    // Not retained, because a counted link upwards would form a cycle with the parent's reference
    // to this node and keep both alive.
    Node* parent { nullptr };
    std::vector<Node*> children;
};

inline std::string nodeNames(const std::vector<Object*>& objects) { return names(objects); }

// A tree source over Nodes that logs what it is told, with the super object's name. Drops move
// the objects: onto a row (mode 2) into that child, otherwise into super at index or at the end.
class RecordingTreeSource : public TreeSource {
public:
    RecordingTreeSource()
        : root(static_cast<Node*>((new Node("root", false))->retain()))
    {
    }
    ~RecordingTreeSource() { root->release(); }

    // Folders named by path, "a/b", and their leaves "a/b/x" when leaf is set.
    Node* node(const std::string& path)
    {
        // Each round cuts out one part and steps down to the child of that name. For "a/b" the
        // first part ends at 1, the next starts at 2, and finding no further slash ends the walk.
        // An empty path gives the root, an unknown part gives null, and among children of equal
        // name the first wins. The result is not retained.
        Node* at = root;
        size_t start = 0;
        while (start < path.size()) {
            size_t end = path.find('/', start);
            std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            auto found = std::find_if(at->children.begin(), at->children.end(),
                [&](Node* child) { return child->name == part; });
            if (found == at->children.end())
                return nullptr;
            at = *found;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return at;
    }

    // This and superObject return pointers without adding a reference, unlike object below. For
    // the root, superObject gives null.
    Object* rootObject(TreeView*) override { return root; }
    Object* superObject(TreeView*, Object* object) override { return static_cast<Node*>(object)->parent; }
    bool isLeaf(TreeView*, Object* object) override { return static_cast<Node*>(object)->leaf; }
    int nObjects(TreeView*, Object* super) override { return int(static_cast<Node*>(super)->children.size()); }
    // The returned object carries a reference for the caller to release. An index outside the
    // children gives null.
    Object* object(TreeView*, Object* super, int index) override
    {
        auto& children = static_cast<Node*>(super)->children;
        if (index < 0 || index >= int(children.size()))
            return nullptr;
        return children[size_t(index)]->retain();
    }
    void objectsDropped(TreeView*, Object* super, int index, const std::vector<Object*>& objects, int mode,
        UndoAction**) override
    {
        // Logged before anything moves, so the entry shows the call as it arrived, even when
        // movesOnDrop is off.
        log.push_back("dropped " + name(super) + " " + std::to_string(index) + " mode " + std::to_string(mode) + " "
            + names(objects));
        if (!movesOnDrop)
            return;
        auto* into = static_cast<Node*>(super);
        // The target is settled before the loop because the index counts children as they stood at
        // the drop. With a, b, c in super, dropping a at index 1 in mode 2 goes into b; once a was
        // taken out, index 1 would mean c.
        if (mode == 2 && index >= 0 && index < int(into->children.size()))
            into = into->children[size_t(index)];
        for (Object* object : objects)
            move(static_cast<Node*>(object), into);
    }
    void objectsReplacedBy(TreeView*, Object* super, const std::vector<Object*>& objects) override
    {
        log.push_back("replaced " + name(super) + " " + names(objects));
    }
    void objectsDeleteSelection(TreeView*, Object* super, ColumnListView*, UndoAction**) override
    {
        log.push_back("delete " + name(super));
    }
    void objectsCopySelection(TreeView*, Object* super, ColumnListView*) override { log.push_back("copy " + name(super)); }
    void objectsPaste(TreeView*, Object* super, ColumnListView*) override { log.push_back("paste " + name(super)); }
    bool canPasteCurrentClipboard(TreeView*) override { return true; }
    bool supportClipboardCopy(TreeView*) override { return true; }
    void notifyCurrentLevelChanged(TreeView* tree, Object* level) override
    {
        log.push_back("level " + name(level));
        if (Object* nested = nestedLevelRequest) {
            // Cleared before the call, since setCurrentLevel may notify this method again and a
            // request still set would then repeat without end.
            nestedLevelRequest = nullptr;
            tree->setCurrentLevel(nested, true, true);
        }
    }
    void notifyCurrentLevelSelectionChanged(TreeView*) override { log.push_back("levelSelection"); }
    void notifyDragWillStart(TreeView*) override { log.push_back("dragWillStart"); }
    void notifyDragDidEnd(TreeView*, bool aborted) override
    {
        log.push_back(std::string("dragDidEnd") + (aborted ? " aborted" : ""));
    }
    void notifyKeyDown(TreeView*, const Event& e) override { log.push_back("key " + e.key.asCString()); }
    bool notifyHandleMenuMessage(TreeView*, Object* object, int command, bool contextual, ColumnListView*) override
    {
        log.push_back("menu " + std::to_string(command) + " " + name(object) + (contextual ? " contextual" : ""));
        return true;
    }
    bool notifyUpdateMenuItem(TreeView*, Object* object, MenuItem*, bool) override
    {
        log.push_back("update " + name(object));
        return true;
    }
    void notifyContextualMenuWillBegin(TreeView*, View*, ColumnListView*, int index, Object* super) override
    {
        log.push_back("contextual " + name(super) + " " + std::to_string(index));
    }
    bool acceptDropOver(TreeView*, Object* super, int index) override
    {
        log.push_back("accept " + name(super) + " " + std::to_string(index));
        return true;
    }
    void cellClicked(TreeView*, Object* super, int index, const Event&) override
    {
        log.push_back("clicked " + name(super) + " " + std::to_string(index));
    }
    void cellDoubleClicked(TreeView*, Object* super, int index, const Event&) override
    {
        log.push_back("doubleClicked " + name(super) + " " + std::to_string(index));
    }
    bool supportEditField(TreeView*) override { return renames; }
    void renameObject(TreeView*, Object* object, String newName) override
    {
        // The entry is built before the name changes, so it holds the old name, and it is written
        // even when renames is off.
        log.push_back("rename " + name(object) + " to " + newName.asCString());
        if (renames)
            static_cast<Node*>(object)->name = newName.asCString();
    }

    // Accepts null, so reports without an object can be logged too. It does not release the
    // object.
    static std::string name(Object* object) { return object ? object->asString().asCString() : "null"; }

    static void move(Node* moved, Node* into)
    {
        Node* from = moved->parent;
        // The root has no parent to leave, and a node already in the target keeps its position
        // instead of going to the end.
        if (!from || from == into)
            return;
        // The reference passes from one list to the other, so no retain or release is needed. The
        // erase relies on parent and children agreeing, as indexOf must find the node.
        from->children.erase(from->children.begin() + from->indexOf(moved));
        moved->parent = into;
        into->children.push_back(moved);
    }

    Node* root;
    std::vector<std::string> log;
    // Serves one level change and is then reset to null. It is not retained here, so the object
    // must stay alive until then.
    Object* nestedLevelRequest { nullptr };
    bool renames { false };
    // When false, drops are only logged and the tree keeps its shape.
    bool movesOnDrop { true };
};

// The super objects of a tree's columns, left to right: "root,a,b".
inline std::string columnPath(TreeView* tree)
{
    std::string text;
    for (ColumnListView* column : tree->columnList()) {
        Object* super = tree->tableToSuperObject(column);
        if (!text.empty())
            text += ',';
        text += RecordingTreeSource::name(super);
        // tableToSuperObject hands over a reference, which has to be given back once the name has
        // been copied into the text.
        if (super)
            super->release();
    }
    return text;
}

inline std::string selectedIn(ColumnListView* column)
{
    // The set keeps indices in ascending order without duplicates, so the text does not depend on
    // the order in which rows were selected.
    std::set<int> indices;
    column->getMultiSelection(indices);
    return joined(indices);
}

} // namespace orvel::test
