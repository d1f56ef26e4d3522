/*
 * Renames items by a name pattern, first as a form and then as a running job in the same view. The
 * constructor hides the progress views and lays the form over them; the Rename button's message
 * reaches startRename through handle, which refuses bad input or hides the form and starts the
 * worker. runBody then reads the fields again, shows the progress views and does the moves. Both
 * the check and the run build their list with collectEntries and moveOrder, so the names and the
 * order that were checked are the ones carried out.
 */
#include "batch/MBBatchRename.h"

#include "batch/BatchPaths.h"
#include "batch/MediaRelink.h"
#include "batch/RenameNameCheck.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlColumn.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/ProgressBar.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <algorithm>
#include <set>

namespace orvel {

namespace {

// Marks the Rename button's message in handle; messages with other tags go on to MBBatchJob.
constexpr int startRenameTag = -100;
constexpr int newNameSlot = 192;
constexpr int fileNameSlot = 365;
constexpr int counterStartSlot = 113;
constexpr int incrementSlot = 125;
constexpr int cancelSlot = 126;
constexpr int renameSlot = 73;
constexpr int errorTitleSlot = 270;
constexpr int zeroIncrementSlot = 422;
constexpr int badCounterTagSlot = 393;
// Counted in zeros, without the angle brackets.
constexpr int longestCounterTag = 30;

constexpr float rowTops[] = { 44, 70, 96 };
constexpr float buttonTop = 156;
constexpr float fieldColumn = 100;
constexpr float captionToField = 8;
constexpr float numberFieldWidth = 40;


TextField* newField(View* parent, Rectangle frame, const String& text)
{
    TextField* field = TextField::createTextField(parent, frame, GetDefaultFont(DefaultFontLarge),
        TextFieldSkinMiddleUnderline, 0, nullptr);
    field->setStringValue(text, 0, true);
    return field;
}

} // namespace

// Status caption, progress bar and file caption take the places of the form's first two rows.
const BatchJobLook MBBatchRename::look { 450, 237, 218, 214, { 100, 48, 370, 57 }, buttonTop, -1, -1, 56, 81 };

MBBatchRename::MBBatchRename(View* parent, MediaBrowserLibrary* library, List& items)
    : MBBatchJob(parent, library, items, look)
{
    volumePollSeconds = 0.25;
    volumeSettleSeconds = 0;
    // The base class has already made these views; they stay hidden until runBody shows them,
    // since the form uses the same space.
    for (View* progressView : std::initializer_list<View*> { statusCaption, progressBar, fileCaption, abortButton })
        progressView->setVisible(false);
    fileCaption->setFrame({ 20, rowTops[1], 430, rowTops[1] + 20 });
    buildForm();
    setVisible(true);
    moveToFront();
    if (RootView* root = rootView())
        root->setFirstResponder(newNameField);
    // Selects the name part only: typing replaces it and leaves the " <0000>" behind it in place.
    newNameField->selectRange(0, tableText(fileNameSlot).length());
}

MBBatchRename::~MBBatchRename() = default;

void MBBatchRename::buildForm()
{
    View* content = contentView;
    String pattern = tableText(fileNameSlot);
    pattern += " <0000>";
    Caption* captions[] = { addCaption(tableText(newNameSlot), { 20, rowTops[0], 100, rowTops[0] + 16 }, nullptr),
        addCaption(tableText(counterStartSlot), { 20, rowTops[1], 100, rowTops[1] + 16 }, nullptr),
        addCaption(tableText(incrementSlot), { 20, rowTops[2], 100, rowTops[2] + 16 }, nullptr) };
    for (Caption* caption : captions)
        caption->resizeToTextWidth();
    // The fields start after the longest caption, so that a longer translation stays clear of them.
    float fieldLeft = fieldColumn + controlShiftPastCaptions({ std::begin(captions), std::end(captions) }, fieldColumn, captionToField);
    float numberRight = fieldLeft + numberFieldWidth;
    newNameField = newField(content, { fieldLeft, rowTops[0] - 2, 370, rowTops[0] + 16 }, pattern);
    counterStartField = newField(content, { fieldLeft, rowTops[1] - 2, numberRight, rowTops[1] + 16 }, "1");
    incrementField = newField(content, { fieldLeft, rowTops[2] - 2, numberRight, rowTops[2] + 16 }, "1");
    renameButton = addButton(tableText(renameSlot), { look.width - 130, buttonTop, look.width - 60, buttonTop + 20 },
        static_cast<FloatingMessageView*>(this), startRenameTag, true, nullptr);
    // Each button as wide as its caption, Cancel keeping its distance to Rename's left.
    float cancelRight = widenToCaptionKeepingRight(renameButton) - 10;
    Button* cancel = addCloseButton(tableText(cancelSlot), { cancelRight - 80, buttonTop, cancelRight, buttonTop + 20 },
        nullptr);
    widenToCaptionKeepingRight(cancel);
    // The views showForm switches. A control added to the form has to be listed here too, or it
    // stays visible over the progress views.
    m_formViews = { captions[0], newNameField, captions[1], counterStartField, captions[2], incrementField, cancel,
        renameButton };
}

void MBBatchRename::showForm(bool visible)
{
    for (View* view : m_formViews)
        view->setVisible(visible);
}

// Takes the Rename button's action for itself and passes everything else, a null message included,
// to the base class.
void MBBatchRename::handle(Message* message)
{
    auto* report = message && message->id() == ControlMessage::controlActionID ? dynamic_cast<ControlMessage*>(message)
                                                                                 : nullptr;
    if (report && report->control && report->control->tag() == startRenameTag) {
        startRename();
        return;
    }
    MBBatchJob::handle(message);
}

void MBBatchRename::startRename()
{
    // With an increment of 0 every item would get the same number, so this is refused before any
    // names are built.
    String refusal = incrementField->stringValue(0).asInt() == 0 ? tableText(zeroIncrementSlot) : refusalOfNames();
    if (!refusal.isEmpty()) {
        if (RootView* root = newNameField->rootView())
            new FloatingQuickMessageView(tableText(errorTitleSlot), refusal, root);
        return;
    }
    showForm(false);
    startWorker();
}

// A dry run of the job: it builds the entries, puts them in their move order and checks each name,
// then the targets as a sequence. The order matters, because a target that is occupied now may be
// free by the time its turn comes.
String MBBatchRename::refusalOfNames()
{
    String pattern = newNameField->stringValue(0);
    String tag = counterTagOf(pattern);
    // A pattern without a counter tag is refused by the job, as before any name is made.
    if (tag.isEmpty())
        return String();
    long long increment = incrementField->stringValue(0).asInt();
    long long start = counterStartField->stringValue(0).asInt();
    std::vector<RenameEntry> entries = collectEntries(pattern, tag, start, increment);
    std::vector<RenameNameCheck::Move> moves;
    for (const RenameEntry* entry : moveOrder(entries, increment)) {
        String fault = RenameNameCheck::faultOfName(entry->name);
        if (!fault.isEmpty())
            return String(String(entry->oldPath.lastPathComponent(), ": "), fault);
        moves.push_back({ entry->oldPath, entry->newPath });
    }
    // A negative result means that no target is taken; otherwise `takenPath` names the one to
    // report.
    String takenPath;
    if (RenameNameCheck::firstTakenTarget(moves, &takenPath) < 0)
        return String();
    return RenameNameCheck::takenText(takenPath.lastPathComponent());
}

// Names the items by counting through them: with the pattern "Trip <0000>", start 7 and increment
// 2, "a.jpg" and "b.jpg" become "Trip 0007.jpg" and "Trip 0009.jpg". Items skipped as empty or
// duplicate use up no number.
std::vector<MBBatchRename::RenameEntry> MBBatchRename::collectEntries(
    const String& pattern, const String& tag, long long counter, long long increment)
{
    // The tag's length without its two brackets: "<0000>" has 6 characters and gives a width of 4.
    int width = tag.length() - 2;
    std::vector<RenameEntry> entries;
    std::set<String, StringLess> taken;
    for (int i = 0; i < itemCount(); ++i) {
        ItemFacts facts = factsOfItem(i);
        RenameEntry entry;
        entry.catalogPath = facts.path;
        entry.oldPath = diskPathOf(facts.path, &entry.isSequence);
        // Duplicates are found by the path on disk, so a file or sequence folder is renamed once
        // however many items lead to it.
        if (facts.path.isEmpty() || !taken.insert(entry.oldPath).second)
            continue;
        String name = pattern;
        name.replace(tag, counterText(counter, width));
        String extension = entry.oldPath.pathExtension();
        if (!extension.isEmpty()) {
            name += ".";
            name = String(name, extension);
        }
        entry.name = name;
        // A name that is not one name of its folder stays empty: its entry fails without a move.
        if (RenameNameCheck::faultOfName(name).isEmpty())
            entry.newPath = pathInFolder(folderOfPath(entry.oldPath), name);
        counter += increment;
        File::extractVolumeName(entry.oldPath, entry.volume);
        entries.push_back(std::move(entry));
        // Stopping leaves a partial list; runBody asks shouldStop again before it moves anything.
        if (shouldStop())
            break;
    }
    return entries;
}

// The result points into `entries`, so the caller must keep that vector alive and unchanged while
// it uses the order.
std::vector<MBBatchRename::RenameEntry*> MBBatchRename::moveOrder(
    std::vector<RenameEntry>& entries, long long increment)
{
    std::set<String, StringLess> volumes;
    for (const RenameEntry& entry : entries)
        volumes.insert(entry.volume);
    // With a rising counter the last file goes first, so that "2.jpg" can become "3.jpg"
    // before "1.jpg" becomes "2.jpg".
    std::vector<RenameEntry*> inTurn;
    for (RenameEntry& entry : entries)
        inTurn.push_back(&entry);
    // A falling counter keeps the items' order, which frees names in the same way: with start 4
    // and increment -1, "3.jpg" becomes "4.jpg" before "2.jpg" becomes "3.jpg".
    if (increment > 0)
        std::reverse(inTurn.begin(), inTurn.end());
    std::vector<RenameEntry*> order;
    for (const String& volume : volumes) {
        for (RenameEntry* entry : inTurn) {
            if (entry->volume == volume)
                order.push_back(entry);
        }
    }
    return order;
}

// Tries "<>", "<0>", "<00>" and so on, one zero more each time. The closing bracket is part of
// each candidate, so "<0>" does not match inside "<00>". With several tags in the pattern the
// shortest wins, not the leftmost: "a <000> <0>" gives "<0>".
String MBBatchRename::counterTagOf(const String& pattern)
{
    String tag("<");
    for (int zeros = 0; zeros <= longestCounterTag; ++zeros) {
        String candidate(tag, ">");
        // "<>" ends the search with an empty result even when a valid tag stands elsewhere in the
        // pattern.
        if (pattern.find(candidate) >= 0)
            return zeros == 0 ? String() : candidate;
        tag += "0";
    }
    return String();
}

// The sign is taken off before padding and does not count towards the width: -5 with width 3 gives
// "-005". A number longer than the width is kept whole, so 12345 with width 4 stays "12345".
String MBBatchRename::counterText(long long counter, int width)
{
    std::string digits = std::to_string(counter < 0 ? -counter : counter);
    if (int(digits.size()) < width)
        digits.insert(0, size_t(width) - digits.size(), '0');
    return String(((counter < 0 ? "-" : "") + digits).c_str());
}

void MBBatchRename::runBody(std::vector<String>& failures)
{
    for (View* progressView : std::initializer_list<View*> { statusCaption, progressBar, fileCaption, abortButton })
        progressView->setVisible(true);
    long long counter = counterStartField->stringValue(0).asInt();
    long long increment = incrementField->stringValue(0).asInt();
    String pattern = newNameField->stringValue(0);

    String tag = counterTagOf(pattern);
    // refusalOfNames lets a pattern without a tag through, so it is turned down here, before any
    // entry is made.
    if (tag.isEmpty()) {
        if (RootView* root = newNameField->rootView())
            new FloatingQuickMessageView(tableText(errorTitleSlot), tableText(badCounterTagSlot), root);
        return;
    }
    std::vector<RenameEntry> entries = collectEntries(pattern, tag, counter, increment);
    if (shouldStop())
        return;

    long long done = 0;
    long long total = (long long)entries.size();
    for (RenameEntry* entry : moveOrder(entries, increment)) {
        if (shouldStop())
            return;
        showCurrentFile(entry->oldPath);
        // A false answer ends the whole run; the entries still to come keep their names and are
        // not listed as failures.
        if (!waitForVolume(entry->volume, entry->oldPath))
            return;
        // collectEntries left the path empty for a faulty name; the reason is worked out again
        // from the name for the report.
        if (entry->newPath.isEmpty()) {
            addFailure(failures, entry->oldPath, RenameNameCheck::faultOfName(entry->name));
        } else if (entry->newPath == entry->oldPath) {
            // The file has that name already: nothing to do, and nothing failed.
        } else {
            // A sequence's catalogue path has one more component after its folder. Only the folder
            // gets a new name, so that last component is put back behind the new folder path.
            String sequenceName = entry->catalogPath.lastPathComponent();
            String newCatalogPath = entry->isSequence ? pathInFolder(entry->newPath, sequenceName) : entry->newPath;
            RelinkOutcome outcome
                = moveCataloguedFile(library, entry->catalogPath, newCatalogPath, entry->oldPath, entry->newPath);
            if (!outcome.moved) {
                addFailure(failures, entry->oldPath, outcome.reason);
            } else {
                // The file itself has been renamed by now, so a sidecar failure is reported under
                // the sidecar's own path and the rename stands.
                if (outcome.sidecarFailed)
                    addFailure(failures, outcome.sidecarPath, outcome.reason);
                File::sync(entry->newPath);
            }
        }
        // Every entry counts as one step, also one that failed or had its name already, so the bar
        // reaches `total`.
        showProgress(++done, total);
    }
}

} // namespace orvel
