#pragma once

#include "catalog/MarkedURLIDs.h"
#include "catalog/MediaLibraryDisplayFilter.h"
#include "core/String.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace orvel {

class MediaBrowserFile;
class MediaBrowserGroup;
class MediaBrowserLibrary;

// One label/value row of the info pane's "Selection" section.
struct MBInfoRow {
    String label;
    String value;
};

// How many files, and how many bytes, a format counts in the summarised groups.
struct MBInfoFormatCount {
    bool shown { true };
    int fileCount { 0 };
    int64_t totalSize { 0 };
};

// The info pane's working copy of a catalogue's display filter, with the counts of one pass.
struct MBInfoFormatType {
    MBInfoFormatCount count;
    std::map<String, MBInfoFormatCount, StringLess> codecs;
};
using MBInfoFormats = std::map<int, MBInfoFormatType>;

// One summary pass of the info pane, computed into plain data before any view is touched: the
// format counts of the groups summarised and the rows of the "Selection" section.
class MBInfoSummary {
public:
    static constexpr int mediaTypeCount = 6;

    // Copies the catalogue's filter; the caller holds its data lock.
    void copyFilter(MediaBrowserLibrary* catalogue);
    // The walk of the folders panel's selection: `level` and its subtree when no row is selected,
    // else each selected row's subgroup of `level` and its subtree. With `headings` the heading
    // rows and, after the walk, the type, "Total" and volume rows. The caller holds the
    // catalogue's data lock for reading.
    void summariseGroups(MediaBrowserLibrary* catalogue, MediaBrowserGroup* level, const std::set<int>& rows,
        bool headings);
    // Adds one group and its subgroups; every item counts once per pass.
    void processFolderInfo(MediaBrowserGroup* group);
    // The rows of the preview grid's selected files; a single file that `catalogue` (when
    // given) could not read says why. Takes the catalogue's data lock itself.
    void summariseFiles(const std::vector<MediaBrowserFile*>& files, MediaBrowserLibrary* catalogue = nullptr);
    // Enters the formats met during the walk that the catalogue's filter lacks, shown; an entry
    // it has already keeps its state. Takes the catalogue's data lock for writing itself.
    void registerNewFormats(MediaBrowserLibrary* catalogue);

    // The caption of a "File Formats" box: "label (count / size)".
    static String formatCaption(const String& label, const MBInfoFormatCount& count);
    // The codec that files of the item's kind are filed under.
    static const String& codecOf(const MediaBrowserFile* item);

    MBInfoFormats formats;
    std::vector<MBInfoRow> rows;

private:
    void countItem(MediaBrowserFile* item, const String& volume, bool inFormats);
    void addHeadingRows(MediaBrowserLibrary* catalogue, MediaBrowserGroup* group);
    void addTotalRows();
    void addSingleFileRows(MediaBrowserFile* item, MediaBrowserLibrary* catalogue);
    void addRow(int labelSlot, const String& value);
    void addRow(const String& label, const String& value);

    int m_counts[mediaTypeCount] { };
    int64_t m_sizes[mediaTypeCount] { };
    MarkedURLIDs m_seenURLIDs;
    std::set<String, StringLess> m_volumes;
    // Formats met by the walk that the copied filter did not hold.
    std::map<int, std::set<String, StringLess>> m_newFormats;
};

} // namespace orvel
