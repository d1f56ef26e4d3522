#include "app/QFApp.h"

#include "app/CatalogueProblemReporter.h"
#include "app/MBPreferencesController.h"
#include "batch/FileListMessageController.h"
#include "batch/MBBatchJob.h"
#include "batch/MetadataWriteFailures.h"
#include "browser/MediaBrowser.h"
#include "browser/SaveDocumentsMessageView.h"
#include "browser/WorkspaceEditView.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "media/AppIntrospect.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/Language.h"
#include "platform/linux/Window.h"
#include "platform/linux/Workspace.h"
#include "render/TextLayout.h"
#include "thesaurus/MBThesaurus.h"
#include "ui/Caption.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/RectangleGeometry.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "webexport/GalleryText.h"
#include "webexport/MBHTMLModel.h"

namespace orvel {

namespace {

constexpr int saveDialogTitleSlot = 395;
constexpr int cancelSlot = 126;
constexpr int oneFileUnsavedSlot = 338;
constexpr int filesUnsavedSlot = 341;
constexpr int quitAnywaySlot = 347;
constexpr int metadataFileNotWrittenSlot = 196;
constexpr int metadataFileDamagedSlot = 198;
// A logout waits only a little before it kills the program.
constexpr double metadataCloseSeconds = 3.0;
// How long a signal waits for a move or a copy to finish the file it is at.
constexpr double jobStopSeconds = 2.0;

// The warning of unsaved metadata: its text wraps in the content's width below the top strip,
// and the content grows with its lines down to the strip of the buttons.
constexpr float lossContentWidth = 612;
constexpr float lossTextLeft = 15;
constexpr float lossTextTop = 25;
constexpr float lossTextGap = 12;
constexpr float lossButtonsStrip = 36;
// Edits the store keeps but the files did not take: listed by file, a few at most.
constexpr size_t unwrittenFilesListed = 10;
String oneFileUnwrittenText()
{
    return localized("The edits of one file could not be written into it:",
        "Les modifications d'un fichier n'ont pas pu y être écrites :",
        "Die Änderungen einer Datei konnten nicht in sie geschrieben werden:");
}
String filesUnwrittenText()
{
    return localized("The edits of <NUMBER> files could not be written into them:",
        "Les modifications de <NUMBER> fichiers n'ont pas pu y être écrites :",
        "Die Änderungen von <NUMBER> Dateien konnten nicht in sie geschrieben werden:");
}
String unwrittenKeptText()
{
    return localized("They are kept and tried again at the next start.",
        "Elles sont gardées et seront écrites au prochain démarrage.",
        "Sie bleiben erhalten und werden beim nächsten Start erneut versucht.");
}
String moreUnwrittenText() { return localized("and <NUMBER> more", "et <NUMBER> autres", "und <NUMBER> weitere"); }
constexpr int minimizeCommand = -300;
constexpr int zoomCommand = -301;

} // namespace

bool QFApp::galleryModelsKeptOrSaved()
{
    if (!MBHTMLModel::dirty || galleryModelsFailureShown)
        return true;
    String reason;
    if (MBHTMLModel::writeModels(&reason))
        return true;
    RootView* root = mainWindow ? mainWindow->rootView() : nullptr;
    if (!root)
        return true;
    // Told once: the next quit leaves without the models.
    galleryModelsFailureShown = true;
    new FileListMessageController(GalleryText::text(GalleryText::ModelsTitle),
        GalleryText::format(GalleryText::ModelsNotSaved, reason), root, { MBHTMLModel::modelsFilePath() });
    return false;
}

int QFApp::wantsTerminate()
{
    RootView* root = mainWindow ? mainWindow->rootView() : nullptr;
    if (metadataLossWarning) {
        metadataLossWarning->moveToFront();
        return TerminateLater;
    }
    if (root && !metadataLossAccepted && warnOfMetadataLoss(root))
        return TerminateLater;
    if (!galleryModelsKeptOrSaved()) {
        quitRequested = false;
        return TerminateCancel;
    }
    List dirty;
    MediaBrowserLibrary::addDirtyLibrariesToList(dirty);
    if (dirty.length() == 0)
        return TerminateNow;
    if (saveDialog) {
        saveDialog->moveToFront();
        return TerminateLater;
    }
    if (!root)
        return TerminateNow;
    saveDialog = new SaveDocumentsMessageView(root, tableTextWithAppName(saveDialogTitleSlot), dirty, this);
    return TerminateLater;
}

// A logout or shutdown waits for no answer: what the save dialog would ask about goes where the
// next start recovers it after a kill, the catalogue files staying as the user last saved them.
bool QFApp::keepForRecoveryAtSignal()
{
    // A move, a copy or a rename under way ends with the file it is at, so that the catalogue
    // kept below holds every file it moved.
    MBBatchJob::stopEveryJobForEnd(jobStopSeconds);
    if (MBHTMLModel::dirty)
        MBHTMLModel::writeModels();
    if (!MediaBrowserLibrary::oneLibraryDirty())
        return false;
    MediaBrowserLibrary::keepRecoveryCopiesForEnd();
    MBThesaurus::saveDefault();
    // Last: a shard's files closed now have their header on disk, so that the next start
    // finds its records.
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->saveAndCloseForEnd(metadataCloseSeconds);
    // The loads under way end with the process, unfinished but not at fault.
    AppIntrospect::endAtSignal();
    return true;
}

bool QFApp::saveChosenCatalogues()
{
    bool allSaved = true;
    // The program still runs on the main thread: the quit's last saves, which may wait, settle
    // what these leave undated.
    for (int i = 0; cataloguesToSave && i < cataloguesToSave->length(); ++i)
        allSaved = static_cast<MediaBrowserLibrary*>(cataloguesToSave->objectAtPosNoRetain(i))
                       ->save(MediaBrowserLibrary::UnsettledRecords::SaveUndated)
            && allSaved;
    if (allSaved)
        discardUnsavedCatalogues();
    return allSaved;
}

void QFApp::discardUnsavedCatalogues()
{
    List dirty;
    MediaBrowserLibrary::addDirtyLibrariesToList(dirty);
    for (int i = 0; i < dirty.length(); ++i)
        static_cast<MediaBrowserLibrary*>(dirty.objectAtPosNoRetain(i))->discardUnsavedChanges();
}

namespace {

String withNumber(const String& text, size_t number)
{
    String result(text);
    result.replace(String("<NUMBER>"), String(std::to_string(number).c_str()));
    return result;
}

String addedLine(const String& text, const String& line)
{
    return text.isEmpty() ? line : String(String(text, String("\n")), line);
}

// The files whose edits did not reach them, each with why.
String unwrittenEditsText(const std::vector<MetadataWriteFailures::Failure>& failures)
{
    String text(failures.size() == 1 ? oneFileUnwrittenText() : withNumber(filesUnwrittenText(), failures.size()));
    for (size_t i = 0; i < failures.size() && i < unwrittenFilesListed; ++i) {
        String line = failures[i].path;
        if (!failures[i].reason.isEmpty())
            line = String(String(line, String(": ")), failures[i].reason);
        text = addedLine(text, line);
    }
    if (failures.size() > unwrittenFilesListed)
        text = addedLine(text, withNumber(moreUnwrittenText(), failures.size() - unwrittenFilesListed));
    return addedLine(text, unwrittenKeptText());
}

} // namespace

bool QFApp::warnOfMetadataLoss(RootView* root)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    MBMetadataDatabase::UnsavedChanges unsaved = store ? store->unsavedChanges() : MBMetadataDatabase::UnsavedChanges();
    std::vector<MetadataWriteFailures::Failure> unwritten = MetadataWriteFailures::list();
    if (unsaved.records == 0 && unwritten.empty())
        return false;
    String text;
    if (unsaved.records > 0) {
        text = tableTextWithAppName(unsaved.records == 1 ? oneFileUnsavedSlot : filesUnsavedSlot);
        text.replace(String("<NUMBER>"), String(std::to_string(unsaved.records).c_str()));
    }
    for (const MBMetadataDatabase::UnsavedChanges::Cause& cause : unsaved.causes) {
        String line = tableText(cause.damaged ? metadataFileDamagedSlot : metadataFileNotWrittenSlot);
        line.replace(String("<FILE>"), cause.file);
        text = addedLine(text, line);
    }
    if (!unwritten.empty())
        text = addedLine(text, unwrittenEditsText(unwritten));

    metadataLossWarning = new FloatingMessageView(false, 20, lossButtonsStrip);
    metadataLossWarning->setFrame(offset(FloatingView::frameForContent(lossContentWidth, 100), 80, 100));
    metadataLossWarning->setCaption(tableTextWithAppName(saveDialogTitleSlot), orvel_LanguageAny);
    float textRight = lossContentWidth - lossTextLeft;
    float textBottom = lossTextTop;
    if (Caption* caption = metadataLossWarning->addCaption(text, { lossTextLeft, lossTextTop, textRight, lossTextTop + 12 }, nullptr)) {
        caption->resizeToWrappedText();
        textBottom = caption->frame().bottom;
    }
    float contentHeight = textBottom + lossTextGap + lossButtonsStrip;
    metadataLossWarning->setContentSize(lossContentWidth, contentHeight);
    float buttonsTop = contentHeight - lossButtonsStrip + 8;
    metadataLossWarning->setCancelButton(metadataLossWarning->addButton(tableText(cancelSlot),
        { textRight - 245, buttonsTop, textRight - 145, buttonsTop + 20 }, this, KeepRunningTag, false, nullptr));
    metadataLossWarning->addButton(tableText(quitAnywaySlot), { textRight - 130, buttonsTop, textRight, buttonsTop + 20 },
        this, QuitLosingMetadataTag, false, nullptr);
    metadataLossWarning->link(root);
    return true;
}

void QFApp::closeMetadataLossWarning()
{
    if (!metadataLossWarning)
        return;
    metadataLossWarning->close();
    metadataLossWarning = nullptr;
}

void QFApp::answerMetadataLoss(bool quit)
{
    closeMetadataLossWarning();
    if (!quit) {
        quitRequested = false;
        confirmTerminate(false);
        return;
    }
    metadataLossAccepted = true;
    // The rest of the question as before: the catalogues' save dialog answers later.
    if (wantsTerminate() == TerminateNow)
        confirmTerminate(true);
}

void QFApp::closeSaveDialog()
{
    if (!saveDialog)
        return;
    saveDialog->close();
    saveDialog = nullptr;
}

void QFApp::handle(Message* message)
{
    switch (message->id()) {
    case SaveDocumentsMessageView::saveAnswerID: {
        saveAtQuit = true;
        auto* chosen = dynamic_cast<List*>(message->sender());
        if (chosen)
            chosen->retain();
        if (cataloguesToSave)
            cataloguesToSave->release();
        cataloguesToSave = chosen;
        // A catalogue that could not be saved keeps the program running: its changes would be
        // lost, and the reporter tells why at the next tick. The dialog goes once the quit is
        // settled: gone before, it had the window drawn again for a quit that waited for it.
        if (saveChosenCatalogues()) {
            confirmTerminate(true);
        } else {
            quitRequested = false;
            confirmTerminate(false);
        }
        closeSaveDialog();
        break;
    }
    case SaveDocumentsMessageView::dontSaveAnswerID:
        saveAtQuit = false;
        discardUnsavedCatalogues();
        confirmTerminate(true);
        closeSaveDialog();
        break;
    case SaveDocumentsMessageView::cancelAnswerID:
        quitRequested = false;
        metadataLossAccepted = false;
        confirmTerminate(false);
        closeSaveDialog();
        break;
    case ControlMessage::controlActionID: {
        Control* control = ControlMessage::valueChangeOf(message);
        switch (control ? control->tag() : 0) {
        case MinimizeTag:
            AbstractApplication::handleMenuMessage(minimizeCommand);
            break;
        case ZoomTag:
            AbstractApplication::handleMenuMessage(zoomCommand);
            break;
        case QuitLosingMetadataTag:
        case KeepRunningTag:
            answerMetadataLoss(control->tag() == QuitLosingMetadataTag);
            break;
        case SendCrashLogTag:
            sendCrashLog();
            if (recoveryWarning) {
                recoveryWarning->close();
                recoveryWarning = nullptr;
            }
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void QFApp::willTerminate()
{
    // The previews stored in this run go to the disk while the windows and catalogues close.
    if (MediaServer* server = MediaServer::existingServer())
        if (MediaPreviewCache* previews = server->previewCache())
            previews->startWriteback();
    MBThesaurus::saveDefault();
    if (mediaBrowser)
        mediaBrowser->writePreferences();
    if (workspaceEditView)
        workspaceEditView->serializeCurrentSetup();
    TextField::saveToPrefsAutofillDictionary();
    Preferences::setIntegerValue("TooltipsEnabled", View::isTooltipsEnabled ? 1 : 0);
    delete preferencesController;
    preferencesController = nullptr;
    // The browser's periodicals go with it, before its window and the catalogues they read.
    delete mediaBrowser;
    mediaBrowser = nullptr;
    delete problemReporter;
    problemReporter = nullptr;
    if (mainWindow) {
        Preferences::setRectangleValue("windowRect", mainWindow->frame());
        Preferences::setRectangleValue("windowZoomRect", mainWindow->unzoomFrame());
        mainWindow->die();
        mainWindow = nullptr;
    }
    if (splashWindow) {
        splashWindow->die();
        splashWindow = nullptr;
    }
    if (cataloguesToSave) {
        if (saveAtQuit) {
            for (int i = 0; i < cataloguesToSave->length(); ++i)
                static_cast<MediaBrowserLibrary*>(cataloguesToSave->objectAtPosNoRetain(i))->save();
        }
        cataloguesToSave->release();
        cataloguesToSave = nullptr;
    }
    // What the program read from the files since the last save: nothing the user is asked about.
    MediaBrowserLibrary::saveDerivedData();
    MediaBrowserLibrary::terminateAll();
    if (!downloadAddress.isEmpty())
        ShowURL(downloadAddress, false);
}

} // namespace orvel
