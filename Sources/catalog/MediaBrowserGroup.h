#pragma once

#include "catalog/MediaFileFindConditionBlock.h"
#include "catalog/MediaGroupType.h"
#include "core/Object.h"
#include "core/String.h"
#include "media/FilesByURLID.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace orvel {

struct CatalogueLifeline;
class CatalogueSearchIndex;
class Dictionary;
class List;
class MediaBrowserFile;
class MediaBrowserLibrary;
class MediaBrowserLibrarySerializeContext;
class Stream;

// One node of a catalogue's group tree. Every operation here expects its caller to hold the
// catalogue's data lock: for writing when it changes the tree, the counts or the manual
// positions, for reading for the queries.
//
// A group retains its subgroups and the items it holds; it does not retain its catalogue, and
// its super group only while it is detached for undo.
class MediaBrowserGroup : public Object {
public:
    // A plain group; neither pointer is retained. The caller adds the group to the super
    // group's subgroups itself.
    MediaBrowserGroup(MediaBrowserLibrary* catalogue, MediaBrowserGroup* superGroup);
    ~MediaBrowserGroup() override;

    // Makes the group and its subtree part of another catalogue, its items exchanged for that
    // catalogue's own objects and its manual order carried over.
    virtual void relinkToLibrary(MediaBrowserLibrary* catalogue);
    // Puts a group detached with `holdSuper` back at its old index; nothing otherwise.
    virtual void reattach(MediaBrowserLibrary* catalogue);
    // Takes the subtree out of its catalogue, its items uncounted but kept. The caller removes
    // the group from its super group's subgroups and passes the index it had there.
    virtual void detach(bool holdSuper, int position);
    // Gives up the items, the subgroups and a held super group. The destructor calls it.
    virtual void cleanup();
    // A deep copy for `catalogue` (this group's own when null), without super group, floating.
    // With `counted` the copy holds the catalogue's own items and counts them.
    virtual MediaBrowserGroup* duplicate(bool counted, MediaBrowserLibrary* catalogue);
    // The number of items of `files()`.
    virtual int nObjects();
    // Appends, retained, the items of the own content of the group and then of its subtree,
    // depth first, in URL-id order within each group.
    virtual void addFilesToList(List* list);
    // A smart group whose rebuild flag is set computes its content again: every item of its
    // super group and of the groups below it (its own content aside) that satisfies its
    // conditions. It passes the request on to its subgroups; nothing otherwise. The caller holds the data
    // lock for writing.
    virtual void rebuildSmartFolder();
    // The same with the catalogue's items as `index` holds them, current, shared by the groups
    // that rebuild together.
    void rebuildSmartFolderWith(const std::shared_ptr<const CatalogueSearchIndex>& index);
    // Makes a disk-folder group's content agree with its folder; nothing for other types.
    virtual void rebuildDiskFolder();
    // The media files that lie directly in a folder, as a disk-folder group takes them: hidden
    // names, subfolders, links and special files (pipes, sockets, devices) left out. False
    // when the folder cannot be listed. Takes no lock: a change of a watched folder is listed
    // before the catalogue is locked.
    static bool listDiskFolder(const String& folder, std::set<String, StringLess>& found);
    // Applies a listing of the group's folder made after a change was reported: as a rebuild,
    // except that an item whose file the listing misses leaves only once it has been missing
    // for `absenceGrace` seconds, so that a file another program saves by deleting it (or
    // moving it aside) and writing it again keeps its item; the folder is reported again then.
    // The caller holds the data lock for writing.
    void applyDiskFolderChange(const std::set<String, StringLess>& found);
    static double absenceGrace();
    static void setAbsenceGraceForTesting(double seconds);
    // Removes every item of a disk-folder group, keeping its folder and its subgroups.
    virtual void emptyDiskFolder();
    // Puts back, in the whole subtree, the items set aside at loading that are no longer
    // ignored; the others leave. The caller holds the data lock for writing.
    virtual void unignoreTempGroupIgnoredFiles();
    // Adds the items set aside in the whole subtree under their URL ids. Groups read from the
    // dictionary form hold objects of their own for them, so one id may list several.
    void collectIgnoredFiles(std::map<int, std::vector<MediaBrowserFile*>>& byURLID) const;

    // The catalogue file's group record with the records of the subgroups; items are named by
    // the context's item indexes.
    virtual void write(Stream& stream, MediaBrowserLibrarySerializeContext& context);
    // Fills this new group of its catalogue from a record of the context's version and makes
    // its subgroups. False when the record is damaged.
    virtual bool read(Stream& stream, MediaBrowserLibrarySerializeContext& context);
    // The dictionary form of the group and its subtree, retained for the caller.
    virtual Dictionary* asDictionary();
    // Fills this new group of its catalogue, subgroups included.
    virtual void assignFromDictionary(Dictionary* dictionary);

    // The items that make the group's content: the catalogue's item map for the root, its
    // last import for LASTIMPORTS, the own content otherwise.
    FilesByURLID& files();
    // 0 also when the group has no super group or is not among its subgroups.
    int findPositionInSuperGroup() const;
    // The sorter id, taken from the catalogue's counter on first use; 0 without catalogue.
    int gragGroupSorterID();
    // The catalogue is going away: forget it in the whole subtree.
    void libraryWillDie();
    // Carries an item's manual position under oldSortID over to its replacement under this
    // group's sorter id.
    void convertGroupIDForFile(int oldSortID, MediaBrowserFile* oldItem, MediaBrowserFile* newItem);
    // Queues the group for the listeners of its catalogue, told by the catalogue's next main
    // tick. For worker threads, which must not call the listeners themselves.
    void notifyModified();
    // Attaches the descriptor of the catalogue the group is copied from to every item of the
    // group's content and of its subgroups'.
    void setMetadataSourceDescriptor(Dictionary* descriptor);
    // Re-keys the user field values of those items to `target`'s user fields.
    void convertMetadataToLibraryUsingDescriptor(MediaBrowserLibrary* target);

    // Adds a subgroup at the end (retained) and makes this group its super group.
    void appendSubgroup(MediaBrowserGroup*);
    // Takes a subgroup out of the list and gives up the list's reference; the group is not
    // cleaned up. False when it is not a subgroup of this group.
    bool removeSubgroup(MediaBrowserGroup*);

    MediaBrowserLibrary* catalogue() const { return m_catalogue; }
    void setCatalogue(MediaBrowserLibrary* catalogue) { linkCatalogue(catalogue); }
    MediaBrowserGroup* superGroup() const { return m_superGroup; }
    void setSuperGroup(MediaBrowserGroup* superGroup) { m_superGroup = superGroup; }
    bool holdsSuperGroup() const { return m_holdsSuper; }
    int detachedPosition() const { return m_detachedPosition; }

    // Its NAME.
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("MGRP"); }

    // The item whose picture stands for the group; -1 none.
    int altImage { -1 };
    String altName;
    // Items set aside when the group was loaded because their media failed in an earlier
    // run; retained.
    std::set<MediaBrowserFile*> ignoredFiles;
    // Key of the items' manual position maps; 0 until first needed.
    int sortID { 0 };
    std::vector<MediaFileFindConditionBlock> conditions;
    MediaGroupType type { GROUP };
    String name;
    // The folder a disk-folder group mirrors.
    String path;
    // A smart group is rebuilt from its conditions only while set.
    bool smartRebuild { true };
    // The content items are counted in the catalogue.
    bool counted { true };
    // Display order; retained.
    std::vector<MediaBrowserGroup*> subgroups;
    // URL id -> item; retained.
    FilesByURLID content;

private:
    void linkCatalogue(MediaBrowserLibrary* catalogue);
    void uncountContent();
    // Uncounts these items in the catalogue unless it has ended meanwhile.
    void uncountIfCatalogueLives(const FilesByURLID& items);
    // The dictionary form's "CONTENT": the content, then the items set aside at loading.
    List* contentList() const;
    // Removes every item of the own content but those whose URL is among `keptPaths`; true when
    // any went. Subgroups stay.
    bool dropContentExcept(const std::set<String, StringLess>& keptPaths);
    // Hands the found paths that the group does not hold yet to an import into the group.
    void importNewDiskFiles(const std::set<String, StringLess>& foundPaths);

    MediaBrowserLibrary* m_catalogue;
    std::shared_ptr<CatalogueLifeline> m_lifeline;
    // Disk-folder groups: the paths of items the last listings missed, with when they were
    // first missed. Under the data lock.
    std::map<String, double, StringLess> m_absentSince;
    bool m_holdsSuper { false };
    int m_detachedPosition { -1 };
    MediaBrowserGroup* m_superGroup;
};

} // namespace orvel
