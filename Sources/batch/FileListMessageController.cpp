/*
 * Builds a floating report window around a list of paths and serves as that list's source. The
 * constructor copies paths and notes, then gives the list a FileReportCell that holds its own copy
 * of the texts and sets the row height. Button presses come back through handle and are told apart
 * by tag: closing detaches the list first, revealing walks the selected rows.
 */
#include "batch/FileListMessageController.h"

#include "batch/FileReportCell.h"

#include "core/RWLockGuards.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Language.h"
#include "render/Font.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"

#include <set>

namespace orvel {

namespace {

constexpr int okTextSlot = 410;
constexpr int revealTextSlot = 116;
constexpr int minimumRowHeight = 20;
constexpr float revealTextMargin = 16;
constexpr int buttonFlags = FrameLeftFollowsWidth | FrameTopFollowsHeight | FrameRightFollowsWidth
    | FrameBottomFollowsHeight;

// The notes may be fewer than the paths, or none: such a row gets an empty String instead of a
// read past the end.
String noteOf(const std::vector<String>& notes, size_t index) { return index < notes.size() ? notes[index] : String(); }

String placeOf(const String& path)
{
    String text("(");
    text = String(text, path);
    text += " )";
    return text;
}

String headingOf(const String& path)
{
    String text = path.lastPathComponent();
    text += "      ";
    return String(text, placeOf(path));
}

// The report's rows, each the width of the list less its vertical scroll bar, so that nothing
// goes past the right edge.
FileReportCell* reportCellFor(const std::vector<String>& paths, const std::vector<String>& notes, int rowWidth)
{
    std::vector<FileReportCell::Row> rows;
    rows.reserve(paths.size());
    for (size_t index = 0; index < paths.size(); ++index)
        rows.push_back({ paths[index].lastPathComponent(), noteOf(notes, index), placeOf(paths[index]) });
    // The cell's margins come off here, so the width it wraps and measures at is the one left for
    // text.
    return new FileReportCell(std::move(rows), rowWidth - FileReportCell::horizontalMargins);
}

} // namespace

FileListMessageController::FileListMessageController(const String& title, const String& message, View* parent,
    const std::vector<String>& paths, const std::vector<String>& notes)
    : FloatingMessageView(true, 20, 36)
    , m_paths(paths)
    , m_notes(notes)
{
    Rectangle area = parent->frame();
    // Only the parent's size counts, not its position: a parent 1000 wide puts the left edge at
    // 500 - 320 = 180.
    float left = (area.right - area.left) / 2 - width / 2;
    float top = (area.bottom - area.top) / 2 - height / 2;
    setFrame({ left, top, left + width, top + height });
    {
        // The write hold ends with this block; revealWidthFor takes the same lock for reading
        // later in this constructor.
        WriteLockHold hold(boxLock());
        minWidth = width;
        minHeight = 150;
    }
    link(parent);
    setCaption(title, orvel_LanguageAny);

    Rectangle content = contentView->frame();
    float cw = content.right - content.left;
    float ch = content.bottom - content.top;
    addCaption(message, { 15, 3, 400, 15 }, nullptr);
    Button* ok = addCloseButton(tableText(okTextSlot), { cw - 90, ch - 30, cw - 20, ch - 10 }, nullptr);
    String revealText = tableText(revealTextSlot);
    // The right edge stays at cw - 280, so a longer text widens the button to the left, away from
    // "Ok": with cw at 640, the least width spans 200 to 360.
    Button* reveal = addButton(revealText, { cw - 280 - revealWidthFor(revealText), ch - 30, cw - 280, ch - 10 }, this,
        FileListRevealTag, false, nullptr);
    ok->setFrameFlags(buttonFlags);
    reveal->setFrameFlags(buttonFlags);

    Rectangle listFrame { content.left, content.top + 20, content.right, content.bottom - 36 };
    int rowWidth = int(listFrame.right - listFrame.left - ScrollView::barWidth) - 2;
    // Made before the list, since its rowHeight gives the one height that all rows share.
    FileReportCell* cell = reportCellFor(m_paths, m_notes, rowWidth);
    listView = new ListView;
    listView->setDefaultCell(cell);
    ListView::createListView(this, this, std::max(minimumRowHeight, cell->rowHeight()), rowWidth, listFrame,
        FrameRightFollowsWidth | FrameBottomFollowsHeight, false, ScrollbarSkinMiddleKnob, listView);
    listView->selectAll();
    if (auto* scroll = dynamic_cast<ScrollView*>(listView->superView())) {
        // Rows start at the top, as in every list, however few there are.
        scroll->setCenterVertically(false);
        // The rows fit beside the vertical bar and their texts wrap, so there is nothing to scroll
        // to sideways.
        scroll->hScrollerAllowed = false;
        scroll->calibrate();
    }
}

FileListMessageController::~FileListMessageController() = default;

// 160 pixels, or as much as a longer translation of its text needs.
float FileListMessageController::revealWidthFor(const String& text)
{
    Font* panelFont = nullptr;
    {
        ReadLockHold hold(boxLock());
        panelFont = font;
    }
    // A text 150 pixels wide needs 150 + 2 * 16 = 182; without a font the need is 0 and the
    // minimum holds.
    float needed = panelFont ? float(panelFont->stringWidth(text)) + 2 * revealTextMargin : 0;
    return std::max(160.0f, needed);
}

// "/a/b.jpg" with the note "gone" gives "b.jpg: gone      (/a/b.jpg )"; the blank before the
// closing parenthesis is there without a note too.
String FileListMessageController::rowText(const String& path, const String& note)
{
    if (note.isEmpty())
        return headingOf(path);
    String text = path.lastPathComponent();
    text += ": ";
    text = String(text, note);
    text += "      (";
    text = String(text, path);
    text += " )";
    return text;
}

int FileListMessageController::nObjects(ColumnListView*) { return int(m_paths.size()); }

Object* FileListMessageController::object(ColumnListView*, int index)
{
    if (index < 0 || index >= int(m_paths.size()))
        return nullptr;
    // FileReportCell draws from its own rows and ignores this object, so a change to the text on
    // screen belongs in reportCellFor.
    auto* row = new String(rowText(m_paths[size_t(index)], noteOf(m_notes, size_t(index))));
    row->retain();
    return row;
}

void FileListMessageController::handle(Message* message)
{
    auto* report = message && message->id() == ControlMessage::controlActionID ? dynamic_cast<ControlMessage*>(message)
                                                                                 : nullptr;
    // A null message, another kind of message or one without a control ends here, so the tags
    // below can be read without further tests.
    if (!report || !report->control)
        return;
    if (report->control->tag() == FloatingViewCloseButtonTag) {
        // The list must not ask a source that is going away.
        listView->setColumnListSource(nullptr);
        close();
        return;
    }
    if (report->control->tag() == FileListRevealTag) {
        // The set gives each selected row once, in rising order; the range test skips a row that
        // m_paths does not hold.
        std::set<int> rows;
        listView->getMultiSelection(rows);
        for (int row : rows) {
            if (row >= 0 && row < int(m_paths.size()))
                reveal(m_paths[size_t(row)]);
        }
    }
}

void FileListMessageController::reveal(const String& path) { ApplicationService::revealFileWorkspace(path); }

} // namespace orvel
