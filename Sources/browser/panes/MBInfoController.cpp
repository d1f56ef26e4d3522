#include "browser/panes/MBInfoController.h"

#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "browser/panes/MBInfoSummary.h"
#include "browser/panes/PaneViews.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaFileInfoText.h"
#include "core/RWLockGuards.h"
#include "core/Thread.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/LineView.h"
#include "ui/ScrollView.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr int fileFormatsSlot = 582;
constexpr int selectionSlot = 583;

constexpr float typeBoxLeft = 129;
constexpr float codecBoxLeft = 149;
constexpr float boxWidth = 300;

// An import asks for a pass with every item it adds: passes at most this often keep the pane
// current without walking the catalogue and rebuilding the views back to back meanwhile.
constexpr double passSpacingSeconds = 0.2;
constexpr int passSpacingSteps = 4;

void newRule(View* parent, float y)
{
    LineView::createLineView(parent, LineViewLongFadeDots, LineViewHorizontal, { 18, y, 228, y + 4 }, &UILightColor,
        &UILightColorZeroAlpha);
}

float rightEdge(View* view)
{
    ReadLockHold hold(view->viewLock());
    return view->frame().right;
}

} // namespace

MBInfoController::MBInfoController(View* zone, MBPreviewContentSources* folders, MBPreviewController* grid)
    : ThreadObject(false)
    , m_zone(zone)
    , m_folders(folders)
    , m_grid(grid)
{
    buildUI();
    startThread();
}

MBInfoController::~MBInfoController() { stopThread(); }

void MBInfoController::buildUI()
{
    Rectangle zone = paneFrameOf(m_zone);
    float w = zone.right - zone.left;
    float h = zone.bottom - zone.top;
    addPaneBars(m_zone, zone, 10);
    scrollView = new ScrollView;
    scrollView->setFrame({ 0, 32, w, h - 10 });
    scrollView->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    scrollView->link(m_zone);
    contentView = new View;
    contentView->link(scrollView);
    buildFields();
}

void MBInfoController::buildFields() { buildSignal.signal(); }

void MBInfoController::threadEntry()
{
    for (;;) {
        buildSignal.waitSignal();
        if (stopRequested())
            return;
        summarise();
        passCount.fetch_add(1);
        // In steps, so that a stop waits for one of them at most.
        for (int step = 0; step < passSpacingSteps && !stopRequested(); ++step)
            Thread::sleep(passSpacingSeconds / passSpacingSteps);
    }
}

void MBInfoController::summarise()
{
    MBInfoSummary summary;
    gather(summary);
    rebuildViews(summary);
}

void MBInfoController::gather(MBInfoSummary& summary)
{
    // The list's own lock before the catalogue's, as the list takes them: the other way round
    // this thread would hold the catalogue for reading while a drop onto the list, holding the
    // list and waiting to write the catalogue, waits for it.
    std::set<int> rows;
    m_folders->folderSelection(rows);
    m_folders->lockFolders();
    MediaBrowserGroup* level = m_folders->currentLevel();
    m_folders->unlockFolders();
    bool groups = summaryMode.load() == SummaryGroups;
    // Kept for the files' rows, which are gathered without the catalogue held as current.
    MediaBrowserLibrary* catalogue = nullptr;
    {
        GetCurrentLibraryAutoRelease current;
        if ((catalogue = current.library)) {
            catalogue->retain();
            catalogue->lock(false);
            summary.copyFilter(catalogue);
            summary.summariseGroups(catalogue, level, rows, groups);
            catalogue->unlock(false);
            summary.registerNewFormats(catalogue);
        }
    }
    if (level)
        level->release();
    // Without a current catalogue (or a level to summarise) the section reads "No Selection".
    if (!groups || summary.rows.empty()) {
        std::vector<MediaBrowserFile*> files;
        if (m_grid && !groups)
            m_grid->getFiles(files, true);
        summary.summariseFiles(files, catalogue);
        for (MediaBrowserFile* item : files)
            item->release();
    }
    if (catalogue)
        catalogue->release();
}

float MBInfoController::buildFormatBoxes(MBInfoSummary& summary, float& y)
{
    Font* font = GetDefaultFont(DefaultFontLarge);
    float widest = 0;
    auto makeBox = [&](float left, float top, const String& caption, int mediaType, const String& codec,
                       const MBInfoFormatCount& count) {
        Button* box = Button::createButton(contentView, { left, top, left + boxWidth, top + 20 },
            MBInfoSummary::formatCaption(caption, count), font, ButtonStyleCheckBox, true, true, 0, this);
        box->setTag(mediaType);
        if (!codec.isEmpty())
            box->setStringID(codec);
        box->setDown(count.shown, false);
        if (count.fileCount > 0) {
            {
                WriteLockHold hold(box->controlLock());
                box->skin = ButtonSkinTextColorCheckBox;
            }
            box->refresh(false);
        }
        widest = std::max(widest, rightEdge(box));
    };
    y = 43;
    for (auto& [mediaType, entry] : summary.formats) {
        if (mediaType < 0 || mediaType >= MBInfoSummary::mediaTypeCount)
            continue;
        makeBox(typeBoxLeft, y, mediaTypeName(mediaType), mediaType, String(), entry.count);
        float y2 = y + 20;
        for (auto& [name, count] : entry.codecs) {
            if (name.isEmpty())
                continue;
            makeBox(codecBoxLeft, y2, name, mediaType, name, count);
            y2 += 22;
        }
        y = y2 + 10;
    }
    return widest;
}

void MBInfoController::rebuildViews(MBInfoSummary& summary)
{
    Font* font = GetDefaultFont(DefaultFontLarge);
    WriteLockHold frames(View::setFrameLock());
    viewLock.lock();
    {
        ReadLockHold wait(scrollView->viewLock());
    }
    contentView->deleteAllSubViews();
    newPaneCaption(contentView, { 18, 13, 128, 33 }, tableText(fileFormatsSlot), &UIDarkTextOnMiddle);
    newRule(contentView, 28);
    float y = 43;
    float widest = buildFormatBoxes(summary, y);
    newPaneCaption(contentView, { 18, y + 23, 128, y + 43 }, tableText(selectionSlot), &UIDarkTextOnMiddle);
    newRule(contentView, y + 38);
    int n = int(summary.rows.size());
    for (int i = 0; i < n; ++i) {
        const MBInfoRow& row = summary.rows[i];
        float b = y + 75 + 31 * float(i);
        float w = float(font->stringWidth(row.value));
        newPaneCaption(contentView, { 18, b - 20, 128, b }, row.label, &UIDarkTextOnMiddle);
        newPaneCaption(contentView, { 129, b - 20, 129 + w, b }, row.value, &UITextFieldTextColor);
        widest = std::max(widest, 129 + w);
    }
    contentView->setFrame({ 0, 0, widest + 11, y + 64 + 31 * float(n) });
    viewLock.unlock();
    scrollView->calibrate();
}

void MBInfoController::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* control = static_cast<ControlMessage*>(message)->control;
    auto* box = dynamic_cast<Button*>(control);
    if (!box)
        return;
    int mediaType = box->tag();
    String codec = box->stringID();
    bool shown = box->isDown();
    GetCurrentLibraryAutoRelease current;
    if (MediaBrowserLibrary* catalogue = current.library) {
        catalogue->lock(true);
        MediaLibraryDisplayFilter& filter = catalogue->displayFilter();
        auto type = filter.find(MediaLibraryDisplayType { mediaType, true });
        if (type != filter.end()) {
            if (codec.isEmpty()) {
                type->first.shown = shown;
            } else {
                auto entry = type->second.find(MediaLibraryDisplayCodec { codec, true });
                if (entry != type->second.end())
                    entry->shown = shown;
            }
        }
        catalogue->unlock(true);
    }
    if (m_grid)
        m_grid->calibrate(false, true);
}

} // namespace orvel
