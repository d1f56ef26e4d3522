/*
 * Takes the application from launch to its first windows: didFinishLaunching() runs startApp(),
 * which loads the look, draws the splash and hands over to initUI(). The about box and the
 * preferences panel live in the main window's root view and ask growMainWindow() for room, so they
 * do nothing until that window exists. Fields of a view are written under that view's lock, in
 * blocks that end before it is refreshed or given a frame. Crash reports carry an identifier that
 * is made once and then read from the preferences.
 */
#include "app/QFApp.h"

#include "app/AboutBox.h"
#include "app/CrashReporter.h"
#include "app/LinkedLibraries.h"
#include "app/MBPreferencesController.h"
#include "app/SubsystemOrder.h"
#include "browser/MediaBrowser.h"
#include "browser/Workspace.h"
#include "browser/WorkspaceManager.h"
#include "core/List.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "platform/linux/Window.h"
#include "platform/linux/Workspace.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "resources/EmbeddedResources.h"
#include "ui/CanvasView.h"
#include "ui/Caption.h"
#include "ui/FloatingView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <random>

namespace orvel {

namespace {

constexpr int preferencesTitleSlot = 21;
constexpr int librariesTitleSlot = 351;

// The pink of the version captions.
Color* versionColor()
{
    // Static because callers get a pointer to it, which the caption and the about box receive; a
    // local colour would be gone when this function returns.
    static Color pink { 1.0f, 238.0f / 255.0f, 35.0f / 255.0f, 117.0f / 255.0f };
    return &pink;
}

struct BuiltinWorkspace {
    int nameSlot;
    const char* layoutFile;
};

constexpr BuiltinWorkspace builtinWorkspaces[] = {
    { 511, "workspaces/Standard.xml" },
    { 0, "workspaces/Metadata.xml" },
    { 147, "workspaces/Player.xml" },
};

} // namespace

QFApp::QFApp()
    : AbstractApplication(String("Quillframe"), String("Tessaly"))
{
    SubsystemOrder::install();
}

QFApp::~QFApp()
{
    // The application leaves its broadcasters before it deletes the browser, so it is registered
    // with none of them while its member goes away.
    removeFromAllBroadcasters();
    delete mediaBrowser;
}

void QFApp::didFinishLaunching() { startApp(); }

void QFApp::startApp()
{
    UILoadPreferences();
    TextField::loadFromPrefsAutofillDictionary();
    View::isTooltipsEnabled = Preferences::integerValue("TooltipsEnabled", 1) != 0;
    startupTimer.restart();
    // Needs the look loaded above, since the splash picks its background by UIGetInverse().
    showSplash();
    initUI();
}

void QFApp::showSplash()
{
    Canvas* picture = GetDefaultImage(SplashImage);
    // Without a picture the splash still opens at 548 by 448, which leaves room for the version
    // caption that ends at 540 by 446.
    float width = picture ? float(picture->width()) : 548;
    float height = picture ? float(picture->height()) : 448;
    splashWindow = new Window;
    splashWindow->init({ 100, 100, 99 + width, 99 + height }, String("Quillframe"), WindowTypeAboveAll, false,
        Window::initCentre | 0x04 | Window::initShadow, 0);
    RootView* root = splashWindow->rootView();
    if (!root)
        return;
    {
        WriteLockHold hold(root->viewLock());
        root->setBackgroundColor(UIGetInverse() ? UILightColor : UIMiddleColor);
    }
    root->refresh(false);
    if (picture) {
        auto* image = new CanvasView;
        image->setFrame({ 0, 0, width, height });
        image->setCanvas(picture);
        image->setBlendFunc(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
        image->link(root);
    }
    Caption* version = Caption::newCaption(root, 375, 430, String(versionText), versionColor());
    {
        WriteLockHold hold(version->captionLock());
        version->alignment = 2;
    }
    version->refresh(false);
    version->setFrame({ 375, 430, 540, 446 });
    splashWindow->setVisible(true);
    // The render clock starts only once launching has finished: the splash is drawn here,
    // once, so that it shows while the stores open.
    splashWindow->render(true);
}

void QFApp::openFiles(List& paths)
{
    if (mediaBrowser)
        mediaBrowser->dropFileList(paths);
}

void QFApp::setupDefaultWorkspaces()
{
    // Held from the test to the last push_back, so that whoever takes this lock finds the list
    // either untouched or with its built-in workspaces complete. A list that already has an entry
    // is left as it is, so a second call adds no duplicates.
    std::lock_guard<Lock> hold(WorkspaceManager::lock);
    if (!WorkspaceManager::allWorkspaces.empty())
        return;
    for (const BuiltinWorkspace& builtin : builtinWorkspaces) {
        auto* workspace = new Workspace;
        // Not released here: the reference stays on behalf of the entry in allWorkspaces.
        workspace->retain();
        workspace->setName(tableText(builtin.nameSlot));
        workspace->createDataFromXML(String(embeddedResource(builtin.layoutFile).data()));
        WorkspaceManager::allWorkspaces.push_back(workspace);
    }
}

// Only enlarges, each direction by itself, with the left and top edges fixed. A window of 800 by
// 500 asked for 760 by 600 keeps its width and becomes 600 high. The result tells
// showPreferences() whether the panel has to be put back.
bool QFApp::growMainWindow(float width, float height)
{
    if (!mainWindow)
        return false;
    Rectangle frame = mainWindow->frame();
    bool changed = false;
    if (frame.right - frame.left < width) {
        frame.right = frame.left + width;
        changed = true;
    }
    if (frame.bottom - frame.top < height) {
        frame.bottom = frame.top + height;
        changed = true;
    }
    if (changed)
        mainWindow->setFrame(frame, 0);
    return changed;
}

namespace {

// The libraries, each with its licence, in one paragraph that wraps across the window.
String linkedLibrariesCredit()
{
    std::string text = tableText(librariesTitleSlot).asCString() + ":";
    // A space follows the colon before the first library and a semicolon parts the later ones, as
    // in "Title: A (X); B (Y)".
    const char* separator = " ";
    for (const LinkedLibrary& library : linkedLibraries) {
        text += std::string(separator) + library.name + " (" + library.licence + ")";
        separator = "; ";
    }
    return String(text.c_str());
}

} // namespace

void QFApp::showAbout()
{
    if (!mainWindow || !mainWindow->rootView())
        return;
    // Rows pair a heading with names. An empty heading continues the row above, whose text
    // therefore ends in a comma, and two empty strings leave a gap.
    std::vector<std::pair<String, String>> credits {
        { tableText(65), String("Adrien Maury") },
        { tableText(345), String("Lena Ostrowski") },
        { tableText(294), String("Paul Verrier") },
        { tableText(411), String("Nadia Bellamy") },
        { tableText(225), String("Tomas Ilves") },
        { String(), String() },
        { tableText(174), String("Claire Dumont, Marco Sello, Ines Garrido, Hugo Lind, ") },
        { String(), String("Sofia Brandt") },
        { String(), String() },
        { tableText(261), String() },
        { tableText(142), String() },
        { String(), String() },
        { linkedLibrariesCredit(), String() },
    };
    Color black = Color::black;
    new AboutBox(mainWindow->rootView(), GetDefaultImage(SplashImage), credits, 72, 306, String(versionText), 404,
        422, &black, &black, versionColor());
    // The about window takes its own size inside the main window, which grows no further.
    growMainWindow(640, 300);
}

void QFApp::showPreferences()
{
    if (!mainWindow || !mainWindow->rootView())
        return;
    // Its place in the window; the window keeps a margin right of it and below it.
    constexpr Rectangle placed { 50, 72, 740, 577 };
    constexpr float windowMarginRight = 20;
    constexpr float windowMarginBottom = 23;
    if (!preferencesPanel) {
        preferencesPanel = new FloatingView(true, 52, 30, 25);
        {
            WriteLockHold hold(preferencesPanel->boxLock());
            preferencesPanel->resizable = true;
            // The panes behind must not show through its empty parts.
            preferencesPanel->opaqueBody = true;
        }
        preferencesPanel->refresh(false);
        preferencesPanel->setFrame(placed);
        preferencesPanel->link(mainWindow->rootView());
        {
            WriteLockHold hold(preferencesPanel->boxLock());
            preferencesPanel->font = GetDefaultFont(DefaultFontLarge);
            preferencesPanel->minWidth = placed.right - placed.left;
            preferencesPanel->minHeight = placed.bottom - placed.top;
        }
        preferencesPanel->setCaption(tableTextWithAppName(preferencesTitleSlot), orvel_LanguageAny);
        // Has to exist before preferencesPanelWidth() runs, which asks it how wide the tabs are.
        preferencesController = new MBPreferencesController(mediaBrowser, preferencesPanel->contentView);
        float width = preferencesPanelWidth(placed.right - placed.left);
        preferencesPanel->setFrame({ placed.left, placed.top, placed.left + width, placed.bottom });
        WriteLockHold hold(preferencesPanel->boxLock());
        preferencesPanel->minWidth = width;
    }
    // Whole, as its panes need it: a window too small for it grows, and the panel goes back to
    // its place.
    Rectangle shown = preferencesPanel->frame();
    // Measured from the current frame, so a size the user chose is kept. At a size of 690 by 505
    // the main window must have 50 + 690 + 20 = 760 by 72 + 505 + 23 = 600; if it already has, the
    // panel stays where the user left it.
    float width = shown.right - shown.left;
    float height = shown.bottom - shown.top;
    if (growMainWindow(placed.left + width + windowMarginRight, placed.top + height + windowMarginBottom))
        preferencesPanel->setFrame({ placed.left, placed.top, placed.left + width, placed.top + height });
    preferencesPanel->moveToFront();
    if (RootView* root = mainWindow->rootView())
        root->setFirstResponder(preferencesPanel);
    preferencesPanel->setVisible(true);
}

float QFApp::preferencesPanelWidth(float narrowest)
{
    // The borders are the difference of panel and content width: 690 outside and 680 inside, for
    // instance, add 10 to the tabs' width. Both frames must be set, and the controller made,
    // before this is called.
    Rectangle panel = preferencesPanel->frame();
    Rectangle content = preferencesPanel->contentView->frame();
    float edges = (panel.right - panel.left) - (content.right - content.left);
    return std::max(narrowest, float(preferencesController->widthForWholeTabs()) + edges);
}

void QFApp::sendCrashLog()
{
    // Checked first, so that without a server address no identifier is created here.
    if (CrashReporter::serverAddress().isEmpty())
        return;
    CrashReporter::sendLastCrashLog(installationID(), CrashReporter::uploadScriptAddress(), buildNumber);
}

String QFApp::installationID()
{
    String identifier = Preferences::stringValue("InstallationID", String());
    if (!identifier.isEmpty())
        return identifier;
    static const char digits[] = "0123456789abcdef";
    std::random_device seed;
    std::string text;
    // Gives 32 hexadecimal digits. The generator's full range is a multiple of 16, so the
    // remainder favours no digit.
    for (int i = 0; i < 32; ++i)
        text += digits[seed() % 16];
    identifier = String(text.c_str());
    Preferences::setStringValue("InstallationID", identifier);
    return identifier;
}

} // namespace orvel
