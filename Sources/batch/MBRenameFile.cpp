/*
 * Renames a file in two stages: the dialog's messages arrive in handle, which refuses a bad or
 * taken name, and an accepted one starts a thread that runs renameNow. The thread reads the name
 * field again and repeats the name check, then leaves the move to moveCataloguedFile. The hidden
 * dialog therefore has to outlive the thread's work, both for its field and for the root view that
 * failure lists need. The constructor's reference on the object is given back once, by Cancel or
 * at the end of threadEntry.
 */
#include "batch/MBRenameFile.h"

#include "batch/BatchDialogSupport.h"
#include "batch/BatchPaths.h"
#include "batch/FileListMessageController.h"
#include "batch/MediaRelink.h"
#include "batch/RenameNameCheck.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

namespace orvel {

namespace {

constexpr int renameErrorTitleSlot = 56;
constexpr int renameErrorMessageSlot = 81;
constexpr int cancelTextSlot = 126;

String dialogTitle() { return localized("Rename File", "Renommer fichier", "Datei umbenennen"); }

} // namespace

MBRenameFile::MBRenameFile(MediaBrowserLibrary* library, String path, RootView* root)
    : ThreadObject(false)
    , m_library(library)
    , m_path(std::move(path))
{
    // Held until the destructor, because the rename thread still uses the library after the dialog
    // is hidden.
    m_library->retain();
    buildDialog();
    // For "/a/cat.jpg" the field starts as "cat"; newNameFor puts the extension back.
    String shown = diskPathOf(m_path).lastPathComponent().withoutPathExtension();
    nameField->setStringValue(shown, 0, false);
    // Owned by itself until Cancel, or until its thread has run.
    retain();
    show(root);
}

MBRenameFile::~MBRenameFile()
{
    // Until here the dialog is only hidden, never released, since renameNow reads nameField from
    // the thread.
    if (m_dialog)
        m_dialog->release();
    m_library->release();
}

void MBRenameFile::buildDialog()
{
    auto* dialog = new FloatingMessageView(true, 0, 36);
    dialog->retain();
    {
        WriteLockHold hold(dialog->boxLock());
        dialog->resizable = false;
    }
    dialog->setFrame({ 0, 0, width, height });
    dialog->setCaption(dialogTitle(), orvel_LanguageAny);
    dialog->addCaption(localized("File Name", "Nom du fichier", "Dateiname"), { 15, 32, 110, 48 }, nullptr);
    nameField = TextField::createTextField(dialog->contentView, { 115, 30, 405, 50 }, GetDefaultFont(DefaultFontLarge),
        TextFieldSkinStandard, 0, this);
    nameField->setStringID("fileName");
    // Return in the field reaches handle with nameField as the sender, which takes the same branch
    // as the Rename button.
    nameField->editFlags = TextFieldSendOnReturn;
    cancelButton = dialog->addButton(localized("Cancel", "Annuler", "Annulieren"), { 235, 90, 315, 110 }, this, 0,
        false, nullptr);
    cancelButton->setStringID("cancel");
    dialog->setCancelButton(cancelButton);
    renameButton = dialog->addButton(localized("Rename", "Renommer", "Umbenennen"), { 325, 90, 405, 110 }, this, 0,
        true, nullptr);
    renameButton->setStringID("rename");
    m_dialog = dialog;
}

void MBRenameFile::show(RootView* root)
{
    // Without a root the dialog is not linked and m_root stays null, which handle tests before it
    // shows a refusal.
    if (!m_dialog || !root)
        return;
    m_root = root;
    m_dialog->link(root);
    m_dialog->moveToFront();
    m_dialog->center();
    m_dialog->setVisible(true);
    root->setFirstResponder(nameField);
    nameField->selectAll();
}

void MBRenameFile::hideDialog()
{
    if (m_dialog && m_dialog->isVisible())
        m_dialog->setVisible(false);
}

void MBRenameFile::handle(Message* message)
{
    // Null messages and other ids leave report null, so the cast is tried only on control actions.
    auto* report = message && message->id() == ControlMessage::controlActionID ? dynamic_cast<ControlMessage*>(message)
                                                                                 : nullptr;
    if (!report || !report->control)
        return;
    View* sender = report->control;
    if (sender == cancelButton) {
        hideDialog();
        // Gives back the constructor's reference, which may delete this object: no member may be
        // touched after it.
        release();
    } else if (sender == renameButton || sender == nameField) {
        // A refused name keeps the dialog open, with the reason, and renames nothing.
        String refusal = refusalOf(nameField->stringValue(0));
        if (!refusal.isEmpty()) {
            if (m_root)
                new FloatingQuickMessageView(dialogTitle(), refusal, m_root);
            return;
        }
        // No release here: the reference passes to the thread. Hiding first takes the buttons away
        // before the rename begins.
        hideDialog();
        startThread();
    }
}

String MBRenameFile::newNameFor(const String& typed) const
{
    String extension = diskPathOf(m_path).pathExtension();
    String name = typed;
    // With "/a/cat.jpg", typing "dog" gives "dog.jpg" and typing "dog.png" gives "dog.png.jpg". A
    // path without an extension takes the typed name unchanged, with no dot added.
    if (!extension.isEmpty()) {
        name += ".";
        name = String(name, extension);
    }
    return name;
}

String MBRenameFile::faultOfTyped(const String& typed) const
{
    // The typed part alone: "." would otherwise pass as "..jpg".
    String fault = RenameNameCheck::faultOfName(typed);
    // The full name needs its own check, as a typed part of allowed length can become too long
    // with the extension.
    return fault.isEmpty() ? RenameNameCheck::faultOfName(newNameFor(typed)) : fault;
}

String MBRenameFile::refusalOf(const String& typed) const
{
    String name = newNameFor(typed);
    String fault = faultOfTyped(typed);
    // Must come before the paths are built, so that a name holding "/" is never looked up on disk.
    if (!fault.isEmpty())
        return fault;
    String oldPath = diskPathOf(m_path);
    String newPath = pathInFolder(folderOfPath(oldPath), name);
    String takenPath;
    // A negative result means that no target is taken.
    if (RenameNameCheck::firstTakenTarget({ { oldPath, newPath } }, &takenPath) >= 0)
        return RenameNameCheck::takenText(takenPath.lastPathComponent());
    return String();
}

void MBRenameFile::threadEntry()
{
    renameNow();
    // The reference the object held on itself; the pool deletes it only once this thread
    // has ended.
    release();
}

void MBRenameFile::renameNow()
{
    String catalogPath = m_path;
    String oldName = catalogPath.lastPathComponent();
    bool isSequence = false;
    String oldPath = diskPathOf(catalogPath, &isSequence);

    // The name must stay a name in its folder: nothing typed may lead elsewhere.
    String typed = nameField->stringValue(0);
    String newName = newNameFor(typed);
    // The text was read afresh on this thread, so the check made in handle does not cover it.
    if (String fault = faultOfTyped(typed); !fault.isEmpty()) {
        reportFailure(catalogPath, fault);
        return;
    }
    String newPath = pathInFolder(folderOfPath(oldPath), newName);
    // A sequence is renamed by its folder, while its catalogue path keeps the last part. If
    // "/a/shots/m" stands for the folder "/a/shots", the name "takes" gives newPath "/a/takes" and
    // finalPath "/a/takes/m".
    String finalPath = isSequence ? pathInFolder(newPath, oldName) : newPath;

    // The name the file has already: nothing to move, and nothing failed.
    if (newPath == oldPath)
        return;
    // May wait for the media server to let the file go, hence the thread. It replaces no existing
    // file, so a name taken since the dialog's check ends as a failure with a reason.
    RelinkOutcome outcome = moveCataloguedFile(m_library, catalogPath, finalPath, oldPath, newPath);
    // Syncs the path where the file now is, whether or not it moved.
    File::sync(outcome.moved ? newPath : oldPath);
    if (!outcome.moved)
        reportFailure(catalogPath, outcome.reason);
    else if (outcome.sidecarFailed)
        reportFailure(outcome.sidecarPath, outcome.reason);
}

void MBRenameFile::reportFailure(const String& path, const String& reason)
{
    // The dialog is hidden but not unlinked by this class, so it can still supply the root view;
    // without one no list is made.
    if (m_dialog && m_dialog->rootView()) {
        new FileListMessageController(tableText(renameErrorTitleSlot), tableText(renameErrorMessageSlot),
            m_dialog->rootView(), { path }, { reason });
    }
}

} // namespace orvel
