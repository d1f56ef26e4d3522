/*
 * Builds the question shown before files are trashed and the report of those that stayed, and acts
 * on their buttons. Each constructor sets the look, the frame and the controls, and links the
 * finished dialog to its parent last. Button presses arrive in handle, where the tag picks between
 * plain closing and trashAndClose, which closes first and then passes the items to the grid. The
 * items stay retained from the constructor until that hand-over has returned, or until the
 * destructor.
 */
#include "browser/MBMoveToTrashDialog.h"

#include "browser/MBPreviewController.h"
#include "catalog/MediaBrowserFile.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"

#include <string>

namespace orvel {

namespace {

constexpr int trashSlot = 488;
constexpr int cancelSlot = 126;

// Only 1 takes the singular, so 0 reads as "0 files".
String counted(size_t count, const char* one, const char* several)
{
    return String((std::to_string(count) + (count == 1 ? one : several)).c_str());
}

void setUpLook(MBMoveToTrashDialog& dialog)
{
    // The lock covers these two fields only and is released on return, before the constructors
    // make their further calls on the dialog.
    WriteLockHold hold(dialog.boxLock());
    dialog.resizable = false;
    dialog.font = GetDefaultFont(DefaultFontLarge);
}

} // namespace

String MBMoveToTrashDialog::questionText(size_t count)
{
    return counted(count, " file will be moved to the Trash and removed from the catalog.",
        " files will be moved to the Trash and removed from the catalog.");
}

String MBMoveToTrashDialog::failureText(size_t count)
{
    return counted(count, " file could not be moved to the Trash and stays in the catalog:",
        " files could not be moved to the Trash and stay in the catalog:");
}

MBMoveToTrashDialog::MBMoveToTrashDialog(View* parent, MBPreviewController* grid,
    const std::vector<MediaBrowserFile*>& items)
    : FloatingMessageView(false, 20, 30)
    , m_grid(grid)
    , m_items(items)
{
    for (MediaBrowserFile* item : m_items)
        item->retain();
    setUpLook(*this);
    setCaption(tableText(trashSlot), orvel_LanguageAny);
    setFrame({ 60, 82, 625, 212 });
    addCaption(questionText(m_items.size()), { 15, 27, 580, 39 }, nullptr);
    addButton(tableText(trashSlot), { 395, 51, 505, 71 }, this, trashTag, false, nullptr);
    setCancelButton(addButton(tableText(cancelSlot), { 305, 51, 385, 71 }, this, cancelTag, true, nullptr));
    refresh(true);
    link(parent);
}

MBMoveToTrashDialog::MBMoveToTrashDialog(View* parent, const std::vector<String>& failures)
    : FloatingMessageView(false, 20, 30)
{
    setUpLook(*this);
    setCaption(tableText(trashSlot), orvel_LanguageAny);
    size_t listed = std::min(failures.size(), size_t(listedFailures));
    // Each row takes 16. Three failures give 43 + 48 = 91; ten give eight paths and a "2 more"
    // row, so 43 + 144 = 187. The button starts 8 below that, and the frame is 80 taller.
    float bottom = 43 + 16 * float(listed + (failures.size() > listed ? 1 : 0));
    setFrame({ 60, 82, 625, 82 + bottom + 80 });
    addCaption(failureText(failures.size()), { 15, 27, 580, 39 }, nullptr);
    for (size_t i = 0; i < listed; ++i)
        addCaption(failures[i], { 25, 43 + 16 * float(i), 580, 55 + 16 * float(i) }, nullptr);
    if (failures.size() > listed)
        addCaption(counted(failures.size() - listed, " more", " more"), { 25, 43 + 16 * float(listed), 580,
            55 + 16 * float(listed) }, nullptr);
    setCancelButton(addButton(String("OK"), { 425, bottom + 8, 505, bottom + 28 }, this, okTag, true, nullptr));
    refresh(true);
    link(parent);
}

MBMoveToTrashDialog::~MBMoveToTrashDialog()
{
    // Empty for the report, and for a question whose items trashAndClose has taken over.
    for (MediaBrowserFile* item : m_items)
        item->release();
}

void MBMoveToTrashDialog::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID) {
        FloatingMessageView::handle(message);
        return;
    }
    auto* report = static_cast<ControlMessage*>(message);
    // Other kinds of control report are dropped here and do not reach the base class.
    if (report->kind != ControlValueChanged || !report->control)
        return;
    switch (report->control->tag()) {
    case trashTag:
        trashAndClose();
        break;
    case cancelTag:
    case okTag:
        close();
        break;
    default:
        break;
    }
}

void MBMoveToTrashDialog::trashAndClose()
{
    // Closing may delete the dialog: nothing of it is used afterwards. The report opens in
    // the same parent.
    MBPreviewController* grid = m_grid;
    View* parent = superView();
    // Keeps the parent alive across close, as the grid is given it afterwards.
    if (parent)
        parent->retain();
    std::vector<MediaBrowserFile*> items;
    // The swap takes the references along with the pointers: the destructor then finds nothing to
    // release, and the loop below gives them back once the grid is done.
    items.swap(m_items);
    close();
    if (grid)
        grid->moveItemsToTrash(items, parent);
    for (MediaBrowserFile* item : items)
        item->release();
    if (parent)
        parent->release();
}

} // namespace orvel
