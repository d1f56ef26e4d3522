/*
 * Turns a catalogue's groups, or a list of selected files, into plain label/value rows and counts
 * per format. A pass first copies the display filter into `formats`; the group walk then adds
 * counts to that copy and notes the formats it lacked, which registerNewFormats() finally enters
 * in the catalogue. The counters per kind and the set of volumes serve both the group walk and the
 * file rows, so a summary of several files clears them before counting. Copying and walking rely
 * on the caller's data lock, while registering takes the write lock itself.
 */
#include "browser/panes/MBInfoSummary.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaFileInfoText.h"
#include "core/NumberText.h"
#include "media/MediaType.h"
#include "platform/linux/Language.h"

namespace orvel {

namespace {

constexpr int totalSlot = 3;
constexpr int sounds = 16;
constexpr int pathSlot = 17;
constexpr int filesSlot = 24;
constexpr int widthSlot = 72;
constexpr int noSelectionSlot = 78;
constexpr int typeSlot = 98;
constexpr int modificationDateSlot = 114;
constexpr int groupsSlot = 132;
constexpr int imagesSlot = 144;
constexpr int multipleSelectionSlot = 148;
constexpr int unknownsSlot = 175;
constexpr int conditionsSlot = 204;
constexpr int durationSlot = 206;
constexpr int moviesSlot = 216;
constexpr int volumeSlot = 228;
constexpr int codecSlot = 242;
constexpr int fileSizeSlot = 262;
constexpr int nameSlot = 265;
constexpr int heightSlot = 282;
constexpr int selectedGroupSlot = 348;
constexpr int fpsSlot = 350;
constexpr int rateSlot = 399;
constexpr int volumesSlot = 400;
constexpr int creationDateSlot = 414;
constexpr int notImportedSlot = 436;
constexpr int documentSlot = 498;

// Indexed by the counted kind: kind 0 is labelled from slot 216, kind 1 from slot 16. A change of
// order would put counts under the wrong label.
constexpr int typeRowSlots[MBInfoSummary::mediaTypeCount]
    = { moviesSlot, sounds, imagesSlot, unknownsSlot, notImportedSlot, documentSlot };

// Guards the arrays indexed by kind: 0 to 5 pass, while -1 and 6 are refused.
bool knownType(int mediaType) { return mediaType >= 0 && mediaType < MBInfoSummary::mediaTypeCount; }

String numberText(long long value) { return String(formatInteger(value).c_str()); }

// "n File(s) / size".
String filesAndSize(long long count, int64_t size)
{
    String text = numberText(count);
    text += " ";
    text = String(text, tableText(filesSlot));
    text += " / ";
    return String(text, fileSizeText(size));
}

} // namespace

// Only sounds are filed under their sound codec; images, documents and the rest go by
// videoCodec(), like movies.
const String& MBInfoSummary::codecOf(const MediaBrowserFile* item)
{
    return item->mediaType == MediaTypeSound ? item->soundCodec() : item->videoCodec();
}

String MBInfoSummary::formatCaption(const String& label, const MBInfoFormatCount& count)
{
    String text = label;
    text += " (";
    text = String(text, numberText(count.fileCount));
    text += " / ";
    text = String(text, fileSizeText(count.totalSize));
    text += ")";
    return text;
}

void MBInfoSummary::copyFilter(MediaBrowserLibrary* catalogue)
{
    // Only `formats` starts afresh here. The rows, counters and seen IDs are kept, so each pass
    // needs its own object.
    formats.clear();
    // Only the shown states are copied and the counts start at zero, so a format without files in
    // the summarised groups still has an entry.
    for (auto& [type, codecs] : catalogue->displayFilter()) {
        MBInfoFormatType& entry = formats[type.mediaType];
        entry.count.shown = type.shown;
        for (const MediaLibraryDisplayCodec& codec : codecs)
            entry.codecs[codec.name].shown = codec.shown;
    }
}

// A negative slot gives an empty label, for a row that continues the one above.
void MBInfoSummary::addRow(int labelSlot, const String& value)
{
    addRow(labelSlot < 0 ? String() : tableText(labelSlot), value);
}

void MBInfoSummary::addRow(const String& label, const String& value) { rows.push_back({ label, value }); }

// `inFormats` is true for the group walk; selected files pass false, so they feed the rows without
// changing the counts of the format boxes.
void MBInfoSummary::countItem(MediaBrowserFile* item, const String& volume, bool inFormats)
{
    // The counters have one entry per known kind; anything else, as an item whose first read
    // is under way, is passed over.
    int kind = item->countedMediaType();
    if (!knownType(kind))
        return;
    ++m_counts[kind];
    m_sizes[kind] += item->fileSize;
    m_volumes.insert(volume);
    if (!inFormats)
        return;
    const String& codec = codecOf(item);
    // This test must come before formats[kind] below, which creates the missing entry. Later files
    // of the same codec then find it and are not noted as new again.
    auto type = formats.find(kind);
    if (type == formats.end() || !type->second.codecs.count(codec))
        m_newFormats[kind].insert(codec);
    MBInfoFormatType& entry = formats[kind];
    MBInfoFormatCount& codecCount = entry.codecs[codec];
    // Each file counts in its type and in its codec: two files of 10 and 20 bytes with different
    // codecs give the type 2 files and 30 bytes, and each codec 1 file.
    ++entry.count.fileCount;
    entry.count.totalSize += item->fileSize;
    ++codecCount.fileCount;
    codecCount.totalSize += item->fileSize;
}

void MBInfoSummary::processFolderInfo(MediaBrowserGroup* group)
{
    for (auto& [urlID, item] : group->files()) {
        // The marks last for the whole pass, so a file found in a group and its subgroup, or in
        // two selected groups, is counted at its first meeting only.
        if (!m_seenURLIDs.mark(urlID))
            continue;
        // Read in place: the caller holds the catalogue's data lock.
        countItem(item, item->volumeName(), true);
    }
    for (MediaBrowserGroup* subgroup : group->subgroups)
        processFolderInfo(subgroup);
}

void MBInfoSummary::addHeadingRows(MediaBrowserLibrary* catalogue, MediaBrowserGroup* group)
{
    addRow(selectedGroupSlot, group->name);
    if (group->type == SMARTGROUP)
        addRow(conditionsSlot, MediaBrowserFile::conditionListToString(group->conditions, catalogue));
    else if (group->type == DISKGROUP)
        addRow(pathSlot, group->path);
}

void MBInfoSummary::summariseGroups(
    MediaBrowserLibrary* catalogue, MediaBrowserGroup* level, const std::set<int>& selected, bool headings)
{
    if (!level)
        return;
    const std::vector<MediaBrowserGroup*>& subgroups = level->subgroups;
    // Selected rows are checked against the subgroups as they are now: with four subgroups, rows 0
    // to 3 are walked and row 4 is skipped.
    auto valid = [&](int row) { return row >= 0 && row < int(subgroups.size()); };
    if (selected.empty()) {
        if (headings)
            addHeadingRows(catalogue, level);
        processFolderInfo(level);
    } else {
        if (headings && selected.size() == 1 && valid(*selected.begin()))
            addHeadingRows(catalogue, subgroups[*selected.begin()]);
        if (headings && selected.size() > 1) {
            String value = numberText(int(selected.size()));
            value += " ";
            addRow(multipleSelectionSlot, String(value, tableText(groupsSlot)));
        }
        for (int row : selected) {
            if (valid(row))
                processFolderInfo(subgroups[row]);
        }
    }
    // The totals read the counters that the walk has just filled, so they must come last.
    if (headings)
        addTotalRows();
}

// Kinds without files get no row, but the total row is added even when it is zero.
void MBInfoSummary::addTotalRows()
{
    long long files = 0;
    int64_t bytes = 0;
    for (int type = 0; type < mediaTypeCount; ++type) {
        files += m_counts[type];
        bytes += m_sizes[type];
        if (m_counts[type] > 0)
            addRow(typeRowSlots[type], filesAndSize(m_counts[type], m_sizes[type]));
    }
    addRow(totalSlot, filesAndSize(files, bytes));
    // Only the first volume carries the label; the others follow under it with an empty one.
    bool first = true;
    for (const String& volume : m_volumes) {
        addRow(first ? volumesSlot : -1, volume);
        first = false;
    }
}

void MBInfoSummary::summariseFiles(const std::vector<MediaBrowserFile*>& files, MediaBrowserLibrary* catalogue)
{
    if (files.empty()) {
        addRow(noSelectionSlot, String());
        return;
    }
    // A single file is described from its own values, so the counters are left alone.
    if (files.size() == 1) {
        addSingleFileRows(files.front(), catalogue);
        return;
    }
    // The group walk filled the counters of the "File Formats" section; the rows describe the
    // files alone.
    for (int type = 0; type < mediaTypeCount; ++type) {
        m_counts[type] = 0;
        m_sizes[type] = 0;
    }
    m_volumes.clear();
    // The grid's files are counted without the catalogue's lock: their names are copied.
    for (MediaBrowserFile* item : files) {
        String volume;
        item->volume(volume);
        // m_seenURLIDs is not asked here: the group walk may have marked these very files already,
        // and they would be missing from the totals.
        countItem(item, volume, false);
    }
    addTotalRows();
}

void MBInfoSummary::addSingleFileRows(MediaBrowserFile* item, MediaBrowserLibrary* catalogue)
{
    String name = item->displayName();
    // A name held as "a:b" is shown as "a/b"; the path row below keeps the text of url()
    // unchanged.
    name.replace(String(":"), String("/"));
    addRow(nameSlot, name);
    addRow(pathSlot, item->url());
    // The values below are what the catalogue knew of a file that no longer reads: say why.
    String unreadable = catalogue ? catalogue->unreadableReason(item->urlID()) : String();
    if (!unreadable.isEmpty())
        addRow(localized("Unreadable", "Illisible", "Unlesbar"), unreadable);
    // No kind is told before the first read has given one.
    int type = item->countedMediaType();
    addRow(typeSlot, type < 0 ? String() : mediaTypeName(type));
    // Unknown and not imported files stop at the type row and the volume. A movie gets every row
    // below, a sound no width or height, and an image no duration.
    if (type != MediaTypeUnknown && type != MediaTypeNotImported && knownType(type)) {
        addRow(codecSlot, codecOf(item));
        if (type != MediaTypeImage)
            addRow(durationSlot, durationText(item->duration()));
        if (type != MediaTypeSound && type != MediaTypeDocument) {
            addRow(widthSlot, numberText(item->displayedWidth()));
            addRow(heightSlot, numberText(item->displayedHeight()));
        }
        if (type == MediaTypeMovie)
            addRow(fpsSlot, framesPerSecondText(item->fps()));
        addRow(fileSizeSlot, fileSizeText(item->fileSize));
        addRow(creationDateSlot, item->creationDate.date().asDisplayString());
        addRow(modificationDateSlot, item->modifDate.date().asDisplayString());
        addRow(rateSlot, numberText(item->rate));
    }
    String volume;
    item->volume(volume);
    addRow(volumeSlot, volume);
}

void MBInfoSummary::registerNewFormats(MediaBrowserLibrary* catalogue)
{
    // Most often nothing is new, and the write lock is then not taken at all.
    if (m_newFormats.empty())
        return;
    catalogue->lock(true);
    MediaLibraryDisplayFilter& filter = catalogue->displayFilter();
    for (auto& [type, codecs] : m_newFormats) {
        // Neither operator[] nor insert() replaces an equal key already there, so a format entered
        // since the copy was made keeps its shown or hidden state.
        std::set<MediaLibraryDisplayCodec>& known = filter[MediaLibraryDisplayType { type, true }];
        for (const String& codec : codecs)
            known.insert(MediaLibraryDisplayCodec { codec, true });
    }
    catalogue->unlock(true);
    // A second call then has nothing to enter.
    m_newFormats.clear();
}

} // namespace orvel
