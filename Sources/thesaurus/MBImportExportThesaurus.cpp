/*
 * Builds the import or export dialog and carries out the work behind its action button. A click
 * there opens a system file panel, whose answer reaches `handle` as a later message and leads to
 * `start`. `start` reads or writes the process's thesaurus in the form the radio buttons select,
 * closes the dialog and then reports a failure. An import reads and checks the whole file before
 * it touches the undo history or the tree, while an export builds its whole text in memory before
 * writing.
 */
#include "thesaurus/MBImportExportThesaurus.h"

#include "core/Data.h"
#include "core/RWLockGuards.h"
#include "core/UTF8.h"
#include "core/UndoManager.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/SysDialogBox.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "render/DefaultFont.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEditor.h"
#include "ui/Button.h"
#include "ui/ControlColumn.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"
#include "ui/ToggleRow.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr int importThesaurusSlot = 522;
constexpr int exportThesaurusSlot = 524;
constexpr int tabFormSlot = 525;
constexpr int commaRootFirstSlot = 526;
constexpr int commaRootLastSlot = 527;
constexpr int mergeSlot = 528;
constexpr int importButtonSlot = 177;
constexpr int exportSlot = 318;
constexpr int cancelSlot = 126;
constexpr int importPromptSlot = 117;

// Larger files are no thesaurus the program wrote, and would be read into memory whole.
constexpr long long largestText = 256LL * 1024 * 1024;

// The text forms are UTF-8 without zero bytes; anything else (a picture, a UTF-16 text, a
// thesaurus file) would be read as lines of garbage, replacing the tree.
bool isThesaurusText(const std::string& bytes)
{
    // A zero byte is well-formed UTF-8 by itself, so it needs its own test; ASCII text stored as
    // UTF-16 is full of them.
    return bytes.find('\0') == std::string::npos && isWellFormedUTF8(bytes.data(), bytes.size());
}

// "<path>" followed by what is wrong with the file.
std::string fileError(const String& path, const char* what)
{
    std::string text(1, '"');
    text += path.asCString();
    text += "\" ";
    text += what;
    return text;
}

// Fills `bytes` with the whole file, or sets `error` and returns false. The size is checked before
// the buffer grows, and a file of exactly 256 MiB still passes.
bool readWholeFile(const String& path, std::string& bytes, std::string& error)
{
    long long size = File::fileSize(path);
    File file;
    if (size < 0 || File::isFolder(path) || !file.open(path, FileReadOnly, false, false)) {
        error = fileError(path, "cannot be opened.");
        return false;
    }
    if (size > largestText) {
        error = fileError(path, "is too large for a thesaurus text.");
        return false;
    }
    bytes.resize(size_t(size));
    // An empty file skips the read and counts as a success with no bytes. A failed or short read
    // gives a count other than `size` and is refused, so half a file never reaches the tree.
    long long got = size ? file.read(bytes.data(), size) : 0;
    file.close();
    if (got != size) {
        error = fileError(path, "cannot be read.");
        return false;
    }
    return true;
}

} // namespace

MBImportExportThesaurus::MBImportExportThesaurus(View* parent, bool import)
    : FloatingMessageView(false, 20, 36)
    , isImport(import)
{
    Rectangle area = parent->frame();
    float left = (area.right - area.left) / 2 - width / 2;
    // 118.5 is half of `height` (237), which centres the dialog; in a parent 1000 wide, `left` is
    // 500 - 225 = 275.
    float top = (area.bottom - area.top) / 2 - 118.5f;
    setFrame({ left, top, left + width, top + height });
    {
        WriteLockHold hold(boxLock());
        resizable = false;
    }
    link(parent);
    Font* panelFont = GetDefaultFont(DefaultFontLarge);
    {
        WriteLockHold hold(boxLock());
        font = panelFont;
    }
    setCaption(tableText(isImport ? importThesaurusSlot : exportThesaurusSlot), orvel_LanguageAny);
    moveToFront();
    takeKeyboard();

    // The import and export dialogs can exist side by side, so each has its own group name and a
    // choice in one leaves the other's radio buttons alone.
    String group(isImport ? "__MBImportThesaurus" : "__MBExportThesaurus");
    auto addChoice = [&](int slot, Rectangle frame, ButtonStyle style, bool down) {
        Button* button = addButton(tableText(slot), frame, nullptr, 0, false, panelFont);
        {
            WriteLockHold hold(button->controlLock());
            button->style = style;
            button->toggle = true;
        }
        if (style == ButtonStyleRadio)
            button->setMutualExclusionGroup(group);
        button->setDown(down, false);
        widenToggleToCaption(button);
        return button;
    };
    // The three text forms exclude one another and TAB starts pressed, so one of them is selected
    // from the outset. The later code relies on this: it asks the TAB button first, then tells the
    // two comma forms apart by the root-first button alone.
    tabButton = addChoice(tabFormSlot, { 40, 44, 340, 60 }, ButtonStyleRadio, true);
    commaRootFirstButton = addChoice(commaRootFirstSlot, { 40, 64, 340, 80 }, ButtonStyleRadio, false);
    commaRootLastButton = addChoice(commaRootLastSlot, { 40, 84, 340, 100 }, ButtonStyleRadio, false);
    if (isImport)
        mergeButton = addChoice(mergeSlot, { 40, 114, 340, 130 }, ButtonStyleCheckBox, false);

    actionButton = addButton(tableText(isImport ? importButtonSlot : exportSlot), { 310, 156, 390, 176 },
        static_cast<FloatingView*>(this), actionButtonTag, true, panelFont);
    // Each button as wide as its caption, Cancel keeping its distance to the action's left.
    float cancelRight = widenToCaptionKeepingRight(actionButton) - 5;
    // Needs the action button's final width. If its left edge ends up at 300, Cancel starts out
    // from 215 to 295 and is then widened to the left.
    cancelButton = addCloseButton(tableText(cancelSlot), { cancelRight - 80, 156, cancelRight, 176 }, panelFont);
    widenToCaptionKeepingRight(cancelButton);
}

MBImportExportThesaurus::~MBImportExportThesaurus() = default;

void MBImportExportThesaurus::close()
{
    FloatingView::close();
}

void MBImportExportThesaurus::handle(Message* message)
{
    if (message->id() == SysDialogBoxMessage::messageID) {
        auto* answer = static_cast<SysDialogBoxMessage*>(message);
        // A cancelled panel, or one without a path, leaves the dialog open for another try. Of
        // several paths the first is used.
        if (answer->ok && !answer->paths.empty())
            start(answer->paths.front());
        return;
    }
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* report = static_cast<ControlMessage*>(message);
    if (!report->control)
        return;
    if (isCloseClick(message))
        close();
    else if (report->control->tag() == actionButtonTag)
        askForFile();
}

void MBImportExportThesaurus::askForFile()
{
    String title = tableText(isImport ? importThesaurusSlot : exportThesaurusSlot);
    // The request owns itself and answers at a later main tick.
    if (isImport) {
        new SysDialogBox(SysDialogBoxOpenFile, this, title, tableText(importPromptSlot), String("IMPORTTHESAURUS"),
            { String("txt") });
    } else {
        new SysDialogBox(SysDialogBoxSave, this, title, tableText(exportSlot), String("EXPORTTHESAURUS"),
            { String("txt") });
    }
}

void MBImportExportThesaurus::start(String path)
{
    std::string error;
    bool done = isImport ? importFrom(path, error) : exportTo(path, error);
    // Closing merely hides the dialog and leaves it in the view tree, so `report` can still find
    // the parent to put its message box in.
    close();
    if (!done)
        report(error);
}

bool MBImportExportThesaurus::exportTo(const String& path, std::string& error)
{
    MBThesaurus* thesaurus = MBThesaurus::defaultThesaurus();
    Data text;
    if (tabButton->isDown())
        thesaurus->tabSerializeToStream(text);
    else
        thesaurus->commaSerializeToStream(text, !commaRootFirstButton->isDown());
    // `rootAtEnd` above is the negation of the root-first button, so it is true when the root-last
    // button is the pressed one.
    return File::writeWholeFile(path, text.bytes(), text.size(), &error);
}

bool MBImportExportThesaurus::importFrom(const String& path, std::string& error)
{
    std::string bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    if (!isThesaurusText(bytes)) {
        error = fileError(path, "is not a thesaurus text file (UTF-8 text).");
        return false;
    }
    // The editor's undo steps hold entries and parents from the tree as it was before the import,
    // so they are dropped before the reader changes it. This comes after the file checks, which
    // means a refused file costs the user no undo history.
    if (UndoManager* history = UndoManager::currentUndoManager()) {
        history->clearGroup(String(MBThesaurusEditor::undoGroup));
        history->release();
    }
    MBThesaurus* thesaurus = MBThesaurus::defaultThesaurus();
    bool merge = mergeButton && mergeButton->isDown();
    Data text(bytes.data(), (long long)bytes.size(), true);
    // Stays true for the comma forms, whose reader reports no stopping line.
    bool complete = true;
    String stoppedAt;
    if (tabButton->isDown())
        complete = thesaurus->tabDeserializeFromStream(text, merge, &stoppedAt);
    else
        thesaurus->commaDeserializeFromStream(text, merge, !commaRootFirstButton->isDown());
    // The readers leave the dirty flag alone. This also runs after a TAB reading that stopped
    // early, because the lines before the stop are already in the tree and have to be saved and
    // shown.
    thesaurus->setDirty();
    // What was read before the line stays imported; the user learns where the rest went.
    if (!complete) {
        std::string what = "was imported only up to the line \"" + stoppedAt.asCString()
            + "\", which leads above the top level or deeper than the thesaurus keeps.";
        error = fileError(path, what.c_str());
    }
    return complete;
}

void MBImportExportThesaurus::report(const std::string& error)
{
    // The parent is fetched under the structure lock, which is released before the message box
    // links itself in. Without a parent the error is dropped.
    View* parent = nullptr;
    {
        ReadLockHold structHold(structLock());
        parent = superView();
    }
    if (!parent)
        return;
    // Links itself into the parent and goes when dismissed.
    new FloatingQuickMessageView(tableText(isImport ? importThesaurusSlot : exportThesaurusSlot), String(error.c_str()),
        parent);
}

} // namespace orvel
