/*
 * Turns the selection into the tree of nodes that the pages are generated from. buildHTMLNodes
 * tells catalogue, groups and files apart, buildHTMLNodesForGroups walks the groups recursively,
 * and both end in addFileAsNode, which gives a file its export name and its alternatives. Files
 * that cannot be published are collected on the way and go to the report through reportLeftOut.
 * The nodes hold references to their files until releaseNodes is called, and the name tables point
 * into the tree, so a node must not move once it is added.
 */
#include "webexport/HTMLExportThread.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/NaturalSort.h"
#include "media/MediaType.h"
#include "platform/linux/File.h"
#include "webexport/GalleryText.h"

#include <algorithm>

namespace orvel {

namespace {

// Name order first; a group ordered by hand puts its placed items first, in their order.
std::vector<MediaBrowserFile*> itemsInDisplayOrder(MediaBrowserGroup* group)
{
    std::vector<MediaBrowserFile*> items;
    for (auto& [id, item] : group->files())
        items.push_back(item);
    // Natural order of the file names, each name taken once for its sort key.
    sortNaturally(items, [](MediaBrowserFile* item) { return item->url().lastPathComponent(); });
    // A sortID of 0 leaves the group in name order.
    if (group->sortID == 0)
        return items;
    int sorter = group->gragGroupSorterID();
    std::vector<std::pair<long long, MediaBrowserFile*>> keyed;
    for (size_t i = 0; i < items.size(); ++i) {
        auto found = items[i]->manualPositions().find(sorter);
        // An unplaced item gets a key from the item count upward, behind positions smaller than
        // that count. With a, b and c in name order and only c placed, at 0, the keys are 3, 4 and
        // 0, and the order becomes c, a, b.
        long long position = found != items[i]->manualPositions().end() ? found->second
                                                                      : (long long)(items.size() + i);
        keyed.emplace_back(position, items[i]);
    }
    // The sort has to be stable so that items with equal positions stay in name order.
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        items[i] = keyed[i].second;
    return items;
}

// A negative id counts as no item, like an id the catalogue does not hold. The pointer is returned
// without a reference of its own.
MediaBrowserFile* catalogueItem(MediaBrowserLibrary* library, int urlID)
{
    if (!library || urlID < 0)
        return nullptr;
    auto found = library->items().find(urlID);
    return found != library->items().end() ? found->second : nullptr;
}

} // namespace

// Returns true if the selection holds nothing to build from, and false once it has been walked.
// False does not promise any nodes, as each file may have been turned down.
bool HTMLExportThread::buildHTMLNodes()
{
    if (!selection || selection->length() == 0)
        return true;
    Object* first = selection->objectAtPosNoRetain(0);
    if (!first)
        return true;
    // The first element sets the kind for the whole selection; elements of another kind are passed
    // over in the loops below.
    ObjectTypeID kind = first->typeAsID();
    if (kind == MediaBrowserLibrary::classTypeAsID()) {
        auto* catalogue = static_cast<MediaBrowserLibrary*>(first);
        // The lock is held for the whole walk, because the items and groups are read in place.
        catalogue->lock(false);
        MediaBrowserGroup* root = catalogue->rootGroup();
        // A catalogue without groups is published as one flat list of clips.
        if (!root || root->subgroups.empty()) {
            for (auto& [id, item] : catalogue->items())
                addFileAsNode(rootNode, item, false);
        } else {
            buildHTMLNodesForGroups(rootNode, &root->subgroups);
        }
        catalogue->unlock(false);
        return false;
    }
    bool groups = kind == MediaBrowserGroup::classTypeAsID();
    if (!groups && kind != MediaBrowserFile::classTypeAsID())
        return true;
    // Selected groups and files are read under the lock of the library member, which may be null.
    if (library)
        library->lock(false);
    if (groups) {
        std::vector<MediaBrowserGroup*> selected;
        for (int i = 0; i < selection->length(); ++i) {
            Object* element = selection->objectAtPosNoRetain(i);
            if (element && element->typeAsID() == MediaBrowserGroup::classTypeAsID())
                selected.push_back(static_cast<MediaBrowserGroup*>(element));
        }
        buildHTMLNodesForGroups(rootNode, &selected);
    } else {
        for (int i = 0; i < selection->length(); ++i) {
            Object* element = selection->objectAtPosNoRetain(i);
            if (element && element->typeAsID() == MediaBrowserFile::classTypeAsID())
                addFileAsNode(rootNode, static_cast<MediaBrowserFile*>(element), false);
        }
    }
    if (library)
        library->unlock(false);
    return false;
}

void HTMLExportThread::buildHTMLNodesForGroups(HTMLNode& parent, std::vector<MediaBrowserGroup*>* groups)
{
    for (MediaBrowserGroup* group : *groups) {
        if (!group)
            continue;
        // A LIBRARY group gets no node of its own: its subgroups are attached to the same parent.
        // LASTIMPORTS is skipped together with whatever lies below it.
        if (group->type == LIBRARY) {
            buildHTMLNodesForGroups(parent, &group->subgroups);
            continue;
        }
        if (group->type == LASTIMPORTS)
            continue;
        parent.children.emplace_back();
        HTMLNode& node = parent.children.back();
        node.title = group->name;
        node.alternativeName = group->altName;
        node.isGroup = true;
        // The picture's node goes under groupImageNodes, so it is not counted or paged as one of
        // the group's clips. It stays null if the picture cannot be published.
        if (MediaBrowserFile* image = catalogueItem(library, group->altImage))
            node.groupImage = addFileAsNode(groupImageNodes, image, false);
        // Clips are added before the subgroups, so they come first among the children.
        for (MediaBrowserFile* item : itemsInDisplayOrder(group))
            addFileAsNode(node, item, false);
        buildHTMLNodesForGroups(node, &group->subgroups);
    }
}

// Adds a node for the file and returns it, or null if there is nothing to publish. Clips and
// alternatives have separate name tables, so the same file can appear in both under one name.
HTMLNode* HTMLExportThread::addFileAsNode(HTMLNode& parent, MediaBrowserFile* item, bool asAlternative)
{
    if (!item)
        return nullptr;
    if (item->mediaType != MediaTypeImage && item->mediaType != MediaTypeMovie) {
        // A group's picture or a clip's alternative is chosen as a picture; a clip the user
        // selected or grouped is told of.
        if (!asAlternative && &parent != &groupImageNodes)
            noteLeftOut(item);
        return nullptr;
    }
    // A file deleted or renamed since it was catalogued has nothing to publish.
    if (!File::exists(item->url())) {
        noteMissing(item);
        return nullptr;
    }
    String baseName = prepareForFileSystem(item->url().lastPathComponent(), false);
    auto& used = asAlternative ? usedAlternativeNames : usedNames;
    auto& byName = asAlternative ? alternativeNodesByName : nodesByName;

    String name = baseName;
    auto met = byName.find(name);
    // The same file met again under this name, for instance in a second group, keeps the name
    // instead of getting a number.
    bool same = met != byName.end() && met->second->file && met->second->file->url() == item->url();
    if (!same) {
        String baseStem = baseName.withoutPathExtension();
        String baseExtension = baseName.pathExtension();
        // Names are compared without their extension, because previews made from them differ by
        // stem alone. If photo.jpg is taken, photo.png becomes photo2.png, and a following
        // photo.tif becomes photo3.tif.
        for (int k = 2; used.count(name.withoutPathExtension()); ++k) {
            name = String(String(baseStem, String(std::to_string(k).c_str())), String(String("."), baseExtension));
        }
    }
    used.insert(name.withoutPathExtension());

    auto& list = asAlternative ? parent.alternativeImages : parent.children;
    list.emplace_back();
    HTMLNode& node = list.back();
    // The node works on its own duplicate; the reference taken here is given back in releaseNodes.
    node.file = item->duplicate();
    node.file->retain();
    node.exportName = name;
    node.title = item->url().lastPathComponent().withoutPathExtension();

    if (!same) {
        // The clip itself comes first among its alternatives, followed by the others in the
        // record's order. Passing true ends the recursion there, since an alternative does not
        // gather alternatives of its own.
        if (!asAlternative && !item->alternativeImages().empty()) {
            addFileAsNode(node, item, true);
            for (int id : item->alternativeImages()) {
                if (MediaBrowserFile* image = catalogueItem(library, id))
                    addFileAsNode(node, image, true);
            }
        }
        // The table keeps the node's address, so the lists must not relocate their elements when
        // they grow.
        byName[name] = &node;
    }
    return &node;
}

void HTMLExportThread::noteLeftOut(MediaBrowserFile* item)
{
    // The insertion succeeds once per URL, so a file that sits in several groups is named once.
    if (leftOutURLs.insert(item->url()).second)
        leftOutNames.push_back(item->url().lastPathComponent());
}

void HTMLExportThread::noteMissing(MediaBrowserFile* item)
{
    if (missingURLs.insert(item->url()).second)
        missingNames.push_back(item->url().lastPathComponent());
}

namespace {

// The first names, then a count of the others.
String namesListed(const std::vector<String>& names)
{
    constexpr size_t namesShown = 10;
    String listed;
    for (size_t i = 0; i < names.size() && i < namesShown; ++i)
        listed = i == 0 ? names[i] : String(String(listed, String(", ")), names[i]);
    // Thirteen names give the first ten and a count of 3.
    if (names.size() > namesShown) {
        String more = GalleryText::format(GalleryText::AndMore, String(std::to_string(names.size() - namesShown).c_str()));
        listed = String(String(listed, String(" ")), more);
    }
    return listed;
}

} // namespace

void HTMLExportThread::reportLeftOut()
{
    if (!leftOutNames.empty())
        addToReport(GalleryText::format(GalleryText::NotPublished, namesListed(leftOutNames)));
    if (!missingNames.empty())
        addToReport(GalleryText::format(GalleryText::NoLongerThere, namesListed(missingNames)));
}

// Adds to the counters and keeps a firstClip that is already set, so the caller must start with
// zeros and null. Groups are counted at every depth, but not those without a clip below them. A
// group whose one subgroup holds two clips gives two groups and two clips.
void HTMLExportThread::findGroupInfo(HTMLNode* node, HTMLNode*& firstClip, int& groupCount, int& clipCount)
{
    for (HTMLNode& child : node->children) {
        if (child.isGroup) {
            int below = 0;
            findGroupInfo(&child, firstClip, groupCount, below);
            if (below != 0) {
                clipCount += below;
                groupCount += 1;
            }
        } else {
            clipCount += 1;
            // The walk goes depth first, so this is the first clip in display order.
            if (!firstClip)
                firstClip = &child;
        }
    }
}

// Clearing the pointer lets a second call pass without a double release. The groupImage pointers
// are not followed: their nodes belong to groupImageNodes, which needs a call of its own.
void HTMLExportThread::releaseNodes(HTMLNode& node)
{
    if (node.file) {
        node.file->release();
        node.file = nullptr;
    }
    for (HTMLNode& child : node.children)
        releaseNodes(child);
    for (HTMLNode& image : node.alternativeImages)
        releaseNodes(image);
}

} // namespace orvel
