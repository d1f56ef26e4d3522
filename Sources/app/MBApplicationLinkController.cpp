/*
 * Keeps a list of application paths that the user edits by dropping, dragging and deleting rows,
 * and stores it after each such change. The constructor turns the stored strings back into items
 * before it builds the list view, which then draws from this object as its source. The edits
 * change the shared list under one lock, and saveToPrefs() takes that lock itself, so it is called
 * after the edit has let go of it.
 */
#include "app/MBApplicationLinkController.h"

#include "app/AppCell.h"
#include "core/Preferences.h"
#include "app/SelectedRowsRemoval.h"
#include "catalog/MediaBrowserFile.h"
#include "core/AsciiCase.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/FrameFlags.h"
#include "ui/ScrollView.h"

#include <mutex>
#include <set>

namespace orvel {

namespace {

constexpr int applicationColumnWidth = 300;

// Lowered, so that "Tool.APP" and "Tool.app" are treated alike.
String extensionOf(Object* item) { return asciiLowered(item->asString().pathExtension()); }

// A Mac application bundle, or a desktop entry, through which the system opens files here.
bool isApplicationExtension(const String& extension) { return extension == "app" || extension == "desktop"; }

// Dropped items: every extension but the three-letter ones of documents (jpg, tif, ...).
bool acceptsDropped(Object* item)
{
    String extension = extensionOf(item);
    // The name test is needed because "app" is itself three letters long and the length test alone
    // would refuse it. "photo.jpg" has 3 and is refused; "tool" has 0 and passes.
    return isApplicationExtension(extension) || extension.length() != 3;
}

// Rows moved inside the list: applications and programs without extension only.
bool acceptsMoved(Object* item)
{
    String extension = extensionOf(item);
    return isApplicationExtension(extension) || extension.isEmpty();
}

} // namespace

MBApplicationLinkController::MBApplicationLinkController(MediaBrowser* browser, View* pane)
    : m_browser(browser)
{
    if (Object* stored = Preferences::object("MBApplicationLinkSupport")) {
        // A stored value of another type leaves the list empty; the reference to it is still given
        // back below.
        if (auto* paths = dynamic_cast<List*>(stored)) {
            for (int i = 0; i < paths->length(); ++i) {
                // This accessor adds a reference, which the release at the end of the loop gives
                // back.
                Object* path = paths->objectAtPos(i);
                if (!path)
                    continue;
                auto* application = new MediaBrowserFile;
                application->setURL(path->asString(), true);
                m_applications.add(application);
                path->release();
            }
        }
        stored->release();
    }
    // Done last: from here on the view may ask for rows, and the stored ones are in place.
    buildControls(pane);
}

MBApplicationLinkController::~MBApplicationLinkController() = default;

void MBApplicationLinkController::buildControls(View* pane)
{
    Rectangle frame = pane->frame();
    float width = frame.right - frame.left;
    float height = frame.bottom - frame.top;

    m_caption = Caption::newCaption(pane, 16, 10, tableText(38), &UILightColor, GetDefaultFont(DefaultFontLarge));
    // Leaves 30 free above and below: in a pane 400 high the list runs from 30 to 370.
    m_applicationList = ColumnListView::createColumnListView(pane, this, 20, { 0, 30, width, height - 30 },
        FrameRightFollowsWidth | FrameBottomFollowsHeight, false, false, nullptr);
    m_applicationList->setDefaultCell(new AppCell);
    // Wide enough for an application's own name, which is longer than a file name.
    m_applicationList->defaultColumnWidth = applicationColumnWidth;
    ObjectTypeID itemType = MediaBrowserFile::classTypeAsID();
    m_applicationList->setTableDropFlags(itemType, TableDropWholeTable | TableDropInsertAt);
    m_applicationList->setDropAcceptedTypes({ itemType });
    m_applicationList->dragEnabled = true;
    m_applicationList->moveOnDrag = true;
    m_applicationList->calibrate();
    if (auto* scroll = dynamic_cast<ScrollView*>(m_applicationList->superView())) {
        scroll->setCenterVertically(false);
        scroll->calibrate();
    }
}

// nObjects() and object() don't lock by themselves. A reader on another thread has to hold this
// across both, or a row may go between the count and the access.
void MBApplicationLinkController::lock() { m_lock.lock(); }

void MBApplicationLinkController::unlock() { m_lock.unlock(); }

int MBApplicationLinkController::nObjects(ColumnListView*) { return m_applications.length(); }

// The retaining accessor: the caller's reference keeps the entry alive even if its row is removed
// meanwhile.
Object* MBApplicationLinkController::object(ColumnListView*, int index) { return m_applications.objectAtPos(index); }

void MBApplicationLinkController::objectsDropped(ColumnListView* list, int, const std::vector<Object*>& objects, int,
    UndoAction**)
{
    {
        std::lock_guard<Lock> hold(m_lock);
        for (Object* item : objects) {
            // Null and refused objects are skipped one by one; the others are appended in the
            // order given.
            if (item && acceptsDropped(item))
                m_applications.add(item);
        }
    }
    // Outside the lock, which saveToPrefs() takes itself, and calibrate() may turn to this source
    // for its rows.
    saveToPrefs();
    list->calibrate();
}

void MBApplicationLinkController::objectsReplacedBy(ColumnListView*, const std::vector<Object*>& objects)
{
    {
        std::lock_guard<Lock> hold(m_lock);
        // The list may be handed its own entries: keep them alive while it is emptied.
        for (Object* item : objects) {
            if (item)
                item->retain();
        }
        m_applications.removeAll();
        for (Object* item : objects) {
            if (item && acceptsMoved(item))
                m_applications.add(item);
        }
        for (Object* item : objects) {
            if (item)
                item->release();
        }
    }
    saveToPrefs();
}

void MBApplicationLinkController::objectsDeleteSelection(ColumnListView* list, UndoAction**)
{
    // The lock is passed along rather than held here.
    removeSelectedRows(list, m_applications, m_lock);
    saveToPrefs();
    // The remaining rows have moved up, so old row numbers would select other entries.
    list->deselectAll();
}

void MBApplicationLinkController::saveToPrefs()
{
    auto* paths = new List;
    {
        std::lock_guard<Lock> hold(m_lock);
        // Only the paths are stored, as the strings that the constructor reads back. They are
        // copied under the lock, and the preferences are called after it is released.
        for (int i = 0; i < m_applications.length(); ++i)
            paths->add(new String(m_applications.objectAtPosNoRetain(i)->asString()));
    }
    Preferences::setObject("MBApplicationLinkSupport", paths);
    paths->release();
}

} // namespace orvel
