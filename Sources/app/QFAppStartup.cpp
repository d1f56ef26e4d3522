/*
 * Starts the application's interface: picks the data folders, opens the stores, builds the main
 * window with its views and shows it in place of the splash. initUI runs the steps in an order
 * that matters, since the menus need the bar made with the title strip, and the browser comes
 * after the catalogues are opened. What the journal replay returns is kept in cameBack until the
 * recovery warning is built from it. Problems met on the way are told in dialogs linked to the
 * root view, so without a root view they are not shown.
 */
#include "app/QFApp.h"

#include "app/BrowserGalleryExport.h"
#include "app/CatalogueProblemReporter.h"
#include "app/CrashReporter.h"
#include "app/FolderPanelJobs.h"
#include "app/QFCheckVersion.h"
#include "app/QFImportErrorController.h"
#include "app/RecoveryWarning.h"
#include "batch/FileListMessageController.h"
#include "batch/MBBatchJobLauncher.h"
#include "browser/MediaBrowser.h"
#include "browser/WorkspaceEditView.h"
#include "browser/WorkspaceSuperView.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "core/Thread.h"
#include "media/AppIntrospect.h"
#include "media/EditsJournalReplay.h"
#include "media/MediaServer.h"
#include "metadata/EditsJournal.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/SystemInfo.h"
#include "platform/linux/Window.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusFloatingView.h"
#include "ui/Button.h"
#include "ui/CanvasView.h"
#include "ui/FloatingMessageView.h"
#include "ui/ListView.h"
#include "ui/MenuBar.h"
#include "ui/ResizeWindowBoxView.h"
#include "ui/RootView.h"
#include "ui/TitleBarView.h"
#include "webexport/GalleryText.h"
#include "webexport/MBHTMLModel.h"

namespace orvel {

namespace {

// Left, top, right, bottom: a window 1024 wide and 730 high.
constexpr Rectangle defaultWindowFrame { 20, 32, 1044, 762 };
constexpr int stretchesWidth = 0x08;
constexpr int followsRight = 0x09;
constexpr int stretchesBoth = 0x18;
constexpr int followsBottomRight = 0x1D;

constexpr int preferencesTitleSlot = 21;
constexpr int preferencesKeptAsideSlot = 210;
constexpr int preferencesKeptInPlaceSlot = 233;

String inFolder(String folder, const char* name)
{
    folder.appendPathComponent(String(name));
    return folder;
}

// The folder a preference names, its sub-folder of that name when it has one, or the default.
String previewDatabaseFolder()
{
    String fallback = inFolder(appPersistentDataPath(), "PreviewDatabase");
    String chosen = Preferences::stringValue("MBDatabasePath", fallback);
    // A chosen folder that is missing, such as one on an unmounted disk, is not created; the
    // default is used for this run and the preference stays as it is.
    if (!File::dirExists(chosen))
        return fallback;
    // With /data chosen, /data/PreviewDatabase is taken if it exists, else /data itself.
    String inner = inFolder(chosen, "PreviewDatabase");
    return File::dirExists(inner) ? inner : chosen;
}

// Unlike the preview folder, a missing catalogue folder is created where the preference names it.
// The default serves only if that fails, and the preference is not rewritten, so the next start
// tries the chosen place again.
String catalogueFolder()
{
    String fallback = inFolder(appPersistentDataPath(), "Catalogs");
    String chosen = Preferences::stringValue("MBCatalogPath", fallback);
    String folder = chosen;
    if (!File::dirExists(chosen))
        File::makeDir(chosen);
    else if (File::dirExists(inFolder(chosen, "Catalogs")))
        folder = inFolder(chosen, "Catalogs");
    // This also checks the makeDir above, whose result is not looked at.
    if (!File::dirExists(folder)) {
        folder = fallback;
        File::makeDir(folder);
    }
    return folder;
}

// Places a picture 10 from the right edge and 6 from the top: at width 1024, one of 100 by 20 gets
// the frame 914, 6, 1014, 26. Both logos share that right edge and so lie over each other, each
// with its own tint. Returns null, with no view made, if the picture is missing.
CanvasView* logoView(View* parent, DefaultImage image, Color* tint, float width)
{
    Canvas* picture = GetDefaultImage(image);
    if (!picture)
        return nullptr;
    float w = float(picture->width());
    float h = float(picture->height());
    auto* view = new CanvasView;
    view->setFrame({ width - w - 10, 6, width - 10, h + 6 });
    view->setFrameFlags(followsRight);
    view->setCanvas(picture);
    // Blends by the picture's alpha, so that what lies beneath shows through its clear parts.
    view->setBlendFunc(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    {
        std::lock_guard<Lock> hold(view->canvasLock());
        // The pointer is kept, not the colour, so the colour must outlive the view; the callers
        // pass global ones.
        view->tintColorRef = tint;
    }
    view->link(parent);
    return view;
}

Button* imageButton(View* parent, DefaultImage image, float left, int tag, MessageHandler* handler)
{
    Canvas* picture = GetDefaultImage(image);
    // A missing picture still leaves a button 16 wide that can be clicked. At left 11 it ends at
    // 27, short of the zoom button at 29.
    float width = picture ? float(picture->width()) : 16;
    Button* button = Button::createButton(parent, { left, 2, left + width, 22 }, String(), nullptr,
        ButtonStylePushHard, false, true, tag, handler);
    if (picture) {
        button->setUpImage(picture);
        button->setDownImage(picture);
    }
    {
        // The look is changed under the control's lock, and the block lets go of it before refresh
        // is called.
        WriteLockHold hold(button->controlLock());
        button->skin = ButtonSkinNoBox;
        button->imageColorRef = &UIMiddleColor;
        button->pressedImageAlpha = 0.5f;
    }
    button->refresh(false);
    return button;
}

} // namespace

void QFApp::makeMainWindow()
{
    mainWindow = new Window;
    // Asked separately because rectangleValue returns the default frame for a missing key, which
    // would hide that this is a first start.
    bool frameStored = Preferences::valueExists("windowRect");
    Rectangle frame = Preferences::rectangleValue("windowRect", defaultWindowFrame);
    mainWindow->init(frame, String("Quillframe"), WindowTypeNormal, false, 2, 0);
    if (RootView* root = mainWindow->rootView()) {
        {
            WriteLockHold hold(root->viewLock());
            root->setBackgroundColorRef(&UIStandardWindowsBackColor);
            root->setDrawTitleGradient(true);
            root->setDrawBorder(false);
        }
        root->refresh(false);
    }
    mainWindow->minWidth = 390;
    mainWindow->minHeight = 300;
    mainWindow->setFrame(frame, 0);
    // With no frame stored by an earlier quit, the window opens zoomed.
    if (!frameStored)
        mainWindow->zoom();
    Rectangle zoomFrame = Preferences::rectangleValue("windowZoomRect", Rectangle {});
    // A missing key gives the empty rectangle, which fails this test, as does a stored one with no
    // width or height; the window then keeps the unzoomed frame it has.
    if (zoomFrame.left < zoomFrame.right && zoomFrame.top < zoomFrame.bottom)
        mainWindow->setUnzoomFrame(zoomFrame);
}

// Needs the main window and its root view; initUI calls it only when there is a root.
void QFApp::makeTitleBar(float width)
{
    RootView* root = mainWindow->rootView();
    titleBar = new TitleBarView;
    titleBar->setFrame({ 0, 0, width, float(TitleBarView::defaultHeight()) });
    titleBar->window = mainWindow;
    titleBar->setFrameFlags(stretchesWidth);
    titleBar->link(root);
    logoView(titleBar, SmallLogo1Image, &UITextFieldTextColor, width);
    logoView(titleBar, SmallLogo2Image, &UISelectColor, width);
    imageButton(titleBar, MinimizeButtonImage, 11, MinimizeTag, this);
    imageButton(titleBar, ZoomButtonImage, 29, ZoomTag, this);

    // Where the system has a menu bar of its own, menuBar stays null, and buildMenu takes that as
    // the sign to fill no bar in the window.
    if (!sysHasTopMenuBar()) {
        float top = float(TitleBarView::defaultHeight());
        menuBar = new MenuBar;
        menuBar->setFrame({ 0, top, width, top + float(MenuBar::defaultHeight()) });
        menuBar->setFrameFlags(stretchesWidth);
        menuBar->link(root);
    }
}

void QFApp::initUI()
{
    MediaServer::server()->initPreviewCache(previewDatabaseFolder(), String("PreviewDatabase.tyc"));
    setupDefaultWorkspaces();
    MBThesaurus::loadDefault();
    // The browser's panels start their batch jobs through it.
    MBBatchJobLauncher::install();

    makeMainWindow();
    RootView* root = mainWindow->rootView();
    // Read back from the window, because makeMainWindow may have zoomed it away from the stored or
    // default frame; all views below are laid out from this size.
    Rectangle frame = mainWindow->frame();
    float width = frame.right - frame.left;
    float height = frame.bottom - frame.top;
    if (root)
        makeTitleBar(width);
    // Comes after makeTitleBar, or menuBar would still be null and the window's bar would stay
    // empty.
    buildMenu();

    String catalogues = catalogueFolder();
    String metadata = inFolder(catalogues, "Metadata");
    if (!File::dirExists(metadata))
        File::makeDir(metadata);
    // The database and the journal are both opened before the replay, and the catalogues only
    // after it. The journal's Commands folder lies inside Metadata, which is why that folder is
    // made first.
    MBMetadataDatabase::initWithPath(metadata);
    EditsJournal::open(inFolder(metadata, "Commands"));
    cameBack = EditsJournalReplay::run();
    MediaBrowserLibrary::initWithLibraryDirectory(catalogues, true, appPersistentDataPath());

    if (root) {
        thesaurusWindow = new MBThesaurusFloatingView(root, MBThesaurus::defaultThesaurus());

        float top = float(TitleBarView::defaultHeight() + 5);
        // Same test as in makeTitleBar; if the two differed, the workspace would lie under the
        // menu bar or leave a gap. With a title strip of 24 and a menu bar of 20, top is 24 + 5 +
        // 20 = 49.
        if (!sysHasTopMenuBar())
            top += float(MenuBar::defaultHeight());
        workspaceView = new WorkspaceSuperView;
        // Leaves a margin of 7 at the left, right and bottom: in a window of 1024 by 730 the view
        // spans 7 to 1017 and ends at 723.
        workspaceView->setFrame({ 7, top, width - 7, height - 7 });
        workspaceView->setFrameFlags(stretchesBoth);
        workspaceView->link(root);
        installFolderPanelJobs();
        installBrowserGalleryExport();
        mediaBrowser = new MediaBrowser(workspaceView);
        mediaBrowser->window = mainWindow;

        resizeBox = new ResizeWindowBoxView;
        float gripWidth = float(ResizeWindowBoxView::defaultWidth());
        float gripHeight = float(ResizeWindowBoxView::defaultHeight());
        resizeBox->setFrame({ width - gripWidth, height - gripHeight, width, height });
        resizeBox->window = mainWindow;
        resizeBox->setFrameFlags(followsBottomRight);
        resizeBox->link(root);

        workspaceEditView = new WorkspaceEditView(root, workspaceView);
        workspaceEditView->tracker = this;
        problemReporter = new CatalogueProblemReporter(root);
        showGalleryModelsProblem();
        showPreferencesProblem();

        // Both dialogs belong to a start after a run that didn't end properly. They come after the
        // browser is made, since the import errors dialog is given mediaBrowser.
        if (!AppIntrospect::wasClosedProperly()) {
            showRecoveryWarning();
            showImportErrors();
        }
    }

    // The splash shows for a second at least; a start that took part of it waits only the rest.
    double splashShown = startupTimer.elapsed();
    // The window's first frame is drawn now, unseen, in the time the splash has left: the
    // software renderer builds a program for each kind of drawing the first time it meets it
    // (0.3-0.5 s for this window while its cache is empty), and the frame that first showed the
    // window held the views' frame lock through all of that, so that an import of the files the
    // program was started on waited for it before reading the first one.
    if (root && splashShown < 1.0) {
        mainWindow->rehearseFrame();
        // Measured again, as the rehearsal used up part of the second: 0.4 s before it and 0.35 s
        // in it leave 0.25 s to sleep. Past one second there is no sleep at all.
        splashShown = startupTimer.elapsed();
    }
    if (splashShown < 1.0)
        Thread::sleep(1.0 - splashShown);
    // An empty update server is the setting of a run without network.
    if (root && !QFCheckVersion::serverAddress().isEmpty())
        new QFCheckVersion(this, root, false);
    // Shown before the splash is hidden, so that the screen is never without one of the two. The
    // splash window is only hidden here; willTerminate disposes of it.
    mainWindow->setVisible(true);
    if (root)
        root->refresh(false);
    if (splashWindow)
        splashWindow->setVisible(false);
}

void QFApp::showGalleryModelsProblem()
{
    RootView* root = mainWindow ? mainWindow->rootView() : nullptr;
    const MBHTMLModel::ReadProblem& problem = MBHTMLModel::readProblem;
    // An empty message means there is nothing to tell, and no dialog is made.
    if (root && !problem.message.isEmpty())
        new FileListMessageController(
            GalleryText::text(GalleryText::ModelsTitle), problem.message, root, { problem.path });
}

void QFApp::showPreferencesProblem()
{
    RootView* root = mainWindow ? mainWindow->rootView() : nullptr;
    // An empty keptAt means no unreadable file to report. Otherwise movedAside picks the text, and
    // the dialog lists the path where the file is now.
    Preferences::UnreadableFile unreadable = Preferences::unreadableFile();
    if (root && !unreadable.keptAt.isEmpty())
        new FileListMessageController(tableText(preferencesTitleSlot),
            tableText(unreadable.movedAside ? preferencesKeptAsideSlot : preferencesKeptInPlaceSlot), root,
            { unreadable.keptAt });
}

// Needs the root view, which initUI has checked. The handler is null while crash reports are off;
// otherwise the button tagged SendCrashLogTag comes back to handle, which sends the log, closes
// this warning and clears recoveryWarning.
void QFApp::showRecoveryWarning()
{
    recoveryWarning = new RecoveryWarning(RecoveryWarning::linesAfter(cameBack), CrashReporter::enabled() ? this : nullptr,
        SendCrashLogTag);
    recoveryWarning->setCaption(tableTextWithAppName(66), orvel_LanguageAny);
    recoveryWarning->link(mainWindow->rootView());
}

void QFApp::showImportErrors()
{
    size_t failed = 0;
    {
        // Only the count is taken under the lock, which is released before the dialog is made.
        std::lock_guard<Lock> hold(MediaServer::introspectFailledMediaLock);
        failed = MediaServer::introspectFailledMedia.size();
    }
    if (!failed)
        return;
    RootView* root = mainWindow->rootView();
    auto* dialog = new QFImportErrorController(mediaBrowser, { 60, 230, 712, 468 });
    dialog->link(root);
    // Gives the keyboard to the list of files as soon as the dialog is up.
    root->setFirstResponder(dialog->fileList);
}

} // namespace orvel
