/*
 * Builds the question window and turns its two buttons into actions. The buttons report to the
 * view itself, handle tells them apart by tag, and eraseCatalogue runs the erasing steps in order
 * before closing.
 */
#include "browser/ConfirmDeleteCatalogue.h"

#include "browser/MBCatalogController.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "core/UndoManager.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

constexpr int titleSlot = 547;
constexpr int questionSlot = 545;
constexpr int trashNoteSlot = 546;
constexpr int deleteSlot = 335;
constexpr int cancelSlot = 126;

// Catalogue edits recorded by the browser's panels; they name the catalogue being erased.
const char* const catalogueEditsGroup = "_MediaLibrary_";

} // namespace

ConfirmDeleteCatalogue::ConfirmDeleteCatalogue(View* parent, MediaBrowserLibrary* catalogue, MBCatalogController* panel)
    : FloatingMessageView(false, 20, 30)
    , catalogue(catalogue)
    , panel(panel)
{
    // Keeps the catalogue alive while the window is open, even through its erasing; the destructor
    // gives the reference back.
    catalogue->retain();
    {
        // The lock covers these two fields and is let go before setCaption and the calls after it.
        WriteLockHold hold(boxLock());
        resizable = false;
        font = GetDefaultFont(DefaultFontLarge);
    }
    setCaption(tableText(titleSlot), orvel_LanguageAny);
    setFrame({ 60, 82, 625, 238 });
    String question = tableText(questionSlot);
    question.replace("<NAME>", catalogue->asString());
    addCaption(question, { 15, 27, 580, 39 }, nullptr);
    addCaption(tableText(trashNoteSlot), { 15, 43, 400, 55 }, nullptr);
    // No default: the files go to the trash only once the user has moved the focus to Delete.
    // Escape cancels.
    addButton(tableText(deleteSlot), { 415, 77, 505, 97 }, this, deleteTag, false, nullptr);
    setCancelButton(addButton(tableText(cancelSlot), { 325, 77, 405, 97 }, this, cancelTag, false, nullptr));
    refresh(true);
    // Linked last, so that the parent receives a window whose captions and buttons are complete.
    link(parent);
}

ConfirmDeleteCatalogue::~ConfirmDeleteCatalogue()
{
    catalogue->release();
}

void ConfirmDeleteCatalogue::handle(Message* message)
{
    // The cast below is valid only for this message id, so the id is tested first.
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* report = static_cast<ControlMessage*>(message);
    if (report->kind != ControlValueChanged || !report->control)
        return;
    switch (report->control->tag()) {
    case deleteTag:
        eraseCatalogue();
        break;
    case cancelTag:
        close();
        break;
    default:
        break;
    }
}

void ConfirmDeleteCatalogue::eraseCatalogue()
{
    UndoManager* undo = UndoManager::currentUndoManager();
    if (undo) {
        // The history goes before the catalogue does, so that no recorded edit outlives what it
        // names.
        undo->clearGroup(catalogueEditsGroup);
        undo->release();
    }
    MediaBrowserLibrary::eraseLibrary(catalogue);
    // The panel is told after the erasing, when the catalogue is already gone.
    if (panel)
        panel->notifyCatalogErased();
    if (RootView* root = rootView())
        root->refresh();
    setVisible(false);
    close();
}

} // namespace orvel
