/*
 * Shows the files that failed to load and turns the user's choice into a pass of
 * QFImportErrorActionThread. The constructor copies the failed paths once and sizes the list from
 * them; afterwards the window serves as the list's row source and as the handler of its buttons.
 * Retry and Ignore both go through finish, which starts the thread and closes the window, while
 * Reveal leaves it open for another answer.
 */
#include "app/QFImportErrorController.h"

#include "app/QFImportErrorActionThread.h"
#include "core/RWLockGuards.h"
#include "media/MediaServer.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"

#include <algorithm>
#include <set>

namespace orvel {

namespace {

constexpr int titleSlot = 87;
constexpr int captionSlot = 304;
constexpr int listFrameFlags = 24;
constexpr int buttonFrameFlags = 29;

// The edges are distances from the right side of the content, turned into positions by the
// constructor: in a content 600 wide, the Retry button spans 480 to 580.
struct ButtonPlace {
    int textSlot;
    float leftFromRight;
    float rightFromRight;
    QFImportErrorController::ButtonTag tag;
};

constexpr ButtonPlace buttonPlaces[] = {
    { 421, 120, 20, QFImportErrorController::RetryButton },
    { 353, 270, 130, QFImportErrorController::IgnoreButton },
    { 116, 470, 310, QFImportErrorController::RevealButton },
};

} // namespace

// For "/a/b.jpg" the row reads "b.jpg", six spaces, then "(/a/b.jpg )". The constructor measures
// this same text, so a change here also changes the column width.
String QFImportErrorController::rowText(const String& path)
{
    String text = path.lastPathComponent();
    text += "      (";
    text += path.asCString().c_str();
    text += " )";
    return text;
}

QFImportErrorController::QFImportErrorController(MediaBrowser* browser, Rectangle frame)
    : FloatingMessageView(false, 20, 36)
    , browser(browser)
{
    setFrame(frame);
    {
        WriteLockHold hold(boxLock());
        font = GetDefaultFont(DefaultFontLarge);
    }
    setCaption(tableTextWithAppName(titleSlot), orvel_LanguageAny);
    minWidth = 400;
    minHeight = 150;

    Rectangle content = contentView->frame();
    float w = content.right - content.left;
    float h = content.bottom - content.top;
    addCaption(tableTextWithAppName(captionSlot), { 15, 3, 400, 15 }, nullptr);
    for (const ButtonPlace& place : buttonPlaces) {
        Button* button = addButton(tableText(place.textSlot),
            { w - place.leftFromRight, h - 30, w - place.rightFromRight, h - 10 }, this, place.tag, false, nullptr);
        button->setFrameFlags(buttonFrameFlags);
    }

    // The shared list is copied under its lock, so that later reads of failedFiles need none and
    // row numbers keep meaning the same file while the window is open. The copy must come before
    // the list view is made, because that view takes its rows from it.
    MediaServer::introspectFailledMediaLock.lock();
    failedFiles = MediaServer::introspectFailledMedia;
    MediaServer::introspectFailledMediaLock.unlock();

    Font* rowFont = GetDefaultFont(DefaultFontSmall);
    // The column fits the widest row plus 20, but is never below 200: a widest text of 350 gives
    // 370, one of 150 stays at 200.
    int columnWidth = 200;
    for (const String& path : failedFiles)
        columnWidth = std::max(columnWidth, int(rowFont->stringWidth(rowText(path))) + 20);

    fileList = ListView::createListView(this, this, 20, columnWidth,
        { content.left, content.top + 20, content.right, content.bottom - 36 }, listFrameFlags, true,
        ScrollbarSkinNoTrack, nullptr);
    // All rows start selected, so Ignore without a further click applies to the whole list.
    fileList->selectAll();
    fileList->setFrameFlags(listFrameFlags);
    if (auto* scroller = dynamic_cast<ScrollView*>(fileList->superView()))
        scroller->calibrate();
}

QFImportErrorController::~QFImportErrorController() = default;

int QFImportErrorController::nObjects(ColumnListView*) { return int(failedFiles.size()); }

// Makes a new String on every call; an index outside the list gives null.
Object* QFImportErrorController::object(ColumnListView*, int index)
{
    if (index < 0 || index >= int(failedFiles.size()))
        return nullptr;
    return new String(rowText(failedFiles[size_t(index)]));
}

std::vector<String> QFImportErrorController::selectedFiles()
{
    // The set yields the rows in ascending order without duplicates, so the paths come out in list
    // order. With nothing selected the result is empty.
    std::set<int> rows;
    fileList->getMultiSelection(rows);
    std::vector<String> paths;
    for (int row : rows)
        if (row >= 0 && row < int(failedFiles.size()))
            paths.push_back(failedFiles[size_t(row)]);
    return paths;
}

void QFImportErrorController::finish(std::vector<String> ignored, bool ignoreFiles)
{
    QFImportErrorActionThread::start(browser, std::move(ignored), ignoreFiles);
    // The list is detached from this window before the close, so that it no longer asks a closing
    // object for rows.
    fileList->setColumnListSource(nullptr);
    close();
}

bool QFImportErrorController::holdsWindowKeys()
{
    return isVisible();
}

void QFImportErrorController::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* report = static_cast<ControlMessage*>(message);
    if (report->kind != ControlValueChanged || !report->control)
        return;
    switch (report->control->tag()) {
    case RevealButton:
        for (const String& path : selectedFiles())
            ApplicationService::revealFileWorkspace(path);
        break;
    case IgnoreButton:
        finish(selectedFiles(), true);
        break;
    case RetryButton:
        // The empty list with false adds nothing to the ignored files, so the set-aside items are
        // all put back.
        finish({}, false);
        break;
    default:
        break;
    }
}

} // namespace orvel
