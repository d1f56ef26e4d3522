/*
 * Drives the browser's full-screen controller through a hand-built browser: a real main window, a
 * player pane, two files and a media server with fake players. The tests move media from the pane
 * to the full-screen player and back, run the slideshow from its dialog, and try the mirror,
 * comparing modes, windows and media at the stops on the way. Keys go as key events straight to
 * the full-screen window, so a mode has to be entered before a key is pressed. The pane, the
 * browser and the server point at one another, which is why the tear-down order matters.
 */
#include "PlayerViewTestSupport.h"

#include "media/MediaTestSupport.h"
#include "render/GLTestSupport.h"

#include "browser/MediaBrowser.h"
#include "browser/MBFullScreenController.h"
#include "browser/MBFullScreenPlayerController.h"
#include "browser/MBFullScreenSlideshowController.h"
#include "browser/MBPlayerController.h"
#include "browser/MBSlideShowParameter.h"
#include "browser/MBSlideShowSettings.h"
#include "browser/MediaPlayerFloatingView.h"
#include "catalog/MediaBrowserFile.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/Window.h"
#include "ui/Button.h"
#include "ui/RootView.h"
#include "ui/Slider.h"
#include "ui/TabView.h"

#include <SDL2/SDL.h>

#include <memory>
#include <string>

using namespace orvel;
using namespace orvel::test;

namespace {

// A browser with a real main window and a player pane, and files served by fake players.
class FullScreenTest : public PlayerPreferencesTest {
protected:
    void SetUp() override
    {
        // Comes before anything is built: if SetUp ends here, browser is still null, and TearDown
        // takes that as nothing to undo.
        ORVEL_REQUIRE_GL();
        PlayerPreferencesTest::SetUp();
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { new FakeMediaService });
        main = new Window;
        main->init({ 100, 100, 900, 700 }, "main", WindowTypeNormal, true, 0, 0);
        zone = new View;
        zone->link(main->rootView());
        zone->setFrame({ 0, 0, 500, 400 });
        browser = std::make_unique<MediaBrowser>();
        browser->window = main;
        browser->playerZone = zone;
        pane = std::make_unique<MBPlayerController>(browser.get());
        browser->playerController = pane.get();
        for (const char* path : { "/tmp/clips/one.mov", "/tmp/clips/two.jpg" }) {
            auto* file = new MediaBrowserFile;
            // The fixture's own reference, given back by release in TearDown. The tests pick files
            // by index: files[0] is the movie, files[1] the picture.
            file->retain();
            file->setURL(path, false);
            files.push_back(file);
        }
    }
    void TearDown() override
    {
        if (!browser)
            return;
        // Both players let go of their media while the pane, the browser and the server still
        // exist. The full-screen player is tested for null first, since a test need not have
        // created one.
        pane->playerView->setMedia(nullptr, nullptr);
        if (controller()->playerController)
            controller()->playerController->setMedia(nullptr, nullptr);
        // The browser holds a plain pointer to the pane, so it is cleared before the pane is
        // destroyed; otherwise the browser would go down pointing at a dead object.
        browser->playerController = nullptr;
        pane.reset();
        browser.reset();
        for (MediaBrowserFile* file : files)
            file->release();
        main->die();
        // One round of periodical work runs after the window's die and before the server goes, so
        // whatever it does still finds the media server in place.
        Window::mainThreadPeriodical();
        server.reset();
        PlayerPreferencesTest::TearDown();
    }

    MBFullScreenController* controller() { return browser->fullScreenController; }
    // Goes through playerController without a null check, so it may be called only once the
    // full-screen player exists.
    MediaPlayerFloatingView* floating() { return controller()->playerController->floatingView; }
    // Sends a key down with no key up, past SDL's own event queue. fullScreenWindow must not be
    // null here.
    void press(const char* key)
    {
        Event event;
        event.type = KeyDown;
        event.key = key;
        controller()->fullScreenWindow->keyEvent(event);
    }

    std::unique_ptr<MediaServerFixture> server;
    Window* main { nullptr };
    View* zone { nullptr };
    std::unique_ptr<MediaBrowser> browser;
    std::unique_ptr<MBPlayerController> pane;
    std::vector<MediaBrowserFile*> files;
};

// Follows one Media and one MediaPlayer by their addresses from the pane to full screen and back,
// so a reopened file or a second player would fail the comparisons.
TEST_F(FullScreenTest, ThePlayerGoesFullScreenWithItsMediaAndEscapeBringsItBack)
{
    // Leaving before anything was entered only stores the mode.
    controller()->setMode(MBFullScreenNone, false);
    EXPECT_EQ(controller()->fullScreenWindow, nullptr);
    EXPECT_TRUE(main->visible());

    pane->displayFile(files[0], false);
    Media* shown = pane->playerView->media;
    ASSERT_NE(shown, nullptr);
    // Started before the move, so that a time rate of 1.0 afterwards tells that the player kept
    // running.
    pane->playerView->play();
    MediaPlayer* live = pane->playerView->mediaView->mediaPlayer();

    controller()->enterFullScreenPlayer(pane->playerView);
    EXPECT_EQ(controller()->mode(), MBFullScreenPlayer);
    Window* full = controller()->fullScreenWindow;
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->visible());
    EXPECT_FALSE(main->visible());
    SDL_Rect screen {};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    // A Rectangle is given as left, top, right, bottom. On a 1920 x 1080 screen the panel checked
    // below is { 1480, 860, 1900, 1060 }, that is 420 wide and 200 high.
    EXPECT_EQ(full->frame(), (Rectangle { 0, 0, float(screen.w), float(screen.h) }));
    // Desktop full screen: the display mode stays.
    SDL_Window* native = full->nativeWindow()->sdlWindow();
    // SDL's desktop value contains the plain SDL_WINDOW_FULLSCREEN bit plus one more. Comparing
    // with the whole value tells the two kinds apart, where a test for nonzero would accept both.
    EXPECT_EQ(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_EQ(controller()->tabView->currentTabIndex(), 1);
    // The live player moved without stopping; the pane let go of it.
    EXPECT_EQ(floating()->media, shown);
    EXPECT_EQ(controller()->playerController->mediaView->mediaPlayer(), live);
    EXPECT_EQ(floating()->timeRate(), 1.0);
    EXPECT_EQ(pane->playerView->media, nullptr);
    // The panel sits 20 pixels inside the bottom-right corner.
    EXPECT_EQ(floating()->frame(),
        (Rectangle { float(screen.w - 440), float(screen.h - 220), float(screen.w - 20), float(screen.h - 20) }));

    // Keys of the player mode: space pauses, the arrows zoom by 0.05 up to 1.
    press(" ");
    EXPECT_EQ(floating()->timeRate(), 0.0);
    press(" ");
    EXPECT_EQ(floating()->timeRate(), 1.0);
    // 0.98 + 0.05 would be 1.03, so the first press has to stop at 1, and the second starts on the
    // limit and stays there. At the other end 0.03 - 0.05 stops at 0.
    floating()->zoomSlider->setDoubleValue(0.98, 0, false);
    press("UPARROW");
    EXPECT_EQ(floating()->zoomSlider->doubleValue(0), 1.0);
    press("UPARROW");
    EXPECT_EQ(floating()->zoomSlider->doubleValue(0), 1.0);
    // The slider's 1 is a zoom of 17 in the view, so the key reached the picture and not just the
    // slider.
    EXPECT_EQ(controller()->playerController->mediaView->zoom, 17.0);
    floating()->zoomSlider->setDoubleValue(0.03, 0, false);
    press("DOWNARROW");
    EXPECT_EQ(floating()->zoomSlider->doubleValue(0), 0.0);

    press("ESCAPE");
    EXPECT_EQ(controller()->mode(), MBFullScreenNone);
    // The window is hidden, not destroyed: full and native stay valid, and the next entry has to
    // come back with the same pointer.
    EXPECT_FALSE(full->visible());
    // The plain bit is part of the desktop value too, so zero here rules out both kinds of full
    // screen.
    EXPECT_EQ(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_TRUE(main->visible());
    EXPECT_EQ(pane->playerView->media, shown);
    EXPECT_EQ(pane->playerView->mediaView->mediaPlayer(), live);
    EXPECT_EQ(floating()->media, nullptr);

    // Entering again reuses the window and shows the same mode again untouched.
    controller()->enterFullScreenPlayer(pane->playerView);
    EXPECT_EQ(controller()->fullScreenWindow, full);
    controller()->setMode(MBFullScreenPlayer, false);
    EXPECT_EQ(floating()->media, shown);
    press("ESCAPE");
}

TEST_F(FullScreenTest, TheMenuCommandsAreEnabledByWhatThereIsToShow)
{
    MenuItem player(MBFullScreenController::fullScreenPlayerCommand, "Fullscreen Player", false, 't', 0,
        orvel_LanguageAny);
    MenuItem navigator(MBFullScreenController::fullScreenBrowserCommand, "Fullscreen Navigator", false, 'e', 0,
        orvel_LanguageAny);
    // An id that the controller does not know. False from both calls tells the caller that the
    // command was not taken.
    MenuItem other(-100, "Copy", false, 'c', 0, orvel_LanguageAny);
    browser->updateMenuItem(&player);
    browser->updateMenuItem(&navigator);
    EXPECT_FALSE(player.enabled);
    // No grid to navigate in this browser.
    EXPECT_FALSE(navigator.enabled);
    EXPECT_FALSE(controller()->updateMenuItem(&other));
    EXPECT_FALSE(controller()->handleMenuMessage(-100));

    pane->displayFile(files[1], false);
    browser->updateMenuItem(&player);
    EXPECT_TRUE(player.enabled);
    // A screen the host does not list: the window opens on screen 0.
    Preferences::setIntegerValue("MBPREFS_SCREEN_NAV", 7);
    browser->handleMenuMessage(MBFullScreenController::fullScreenPlayerCommand);
    EXPECT_EQ(controller()->mode(), MBFullScreenPlayer);
    SDL_Rect screen {};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    EXPECT_EQ(controller()->fullScreenWindow->frame(), (Rectangle { 0, 0, float(screen.w), float(screen.h) }));
    EXPECT_NE(floating()->media, nullptr);
    press("ESCAPE");
    EXPECT_NE(pane->playerView->media, nullptr);
}

TEST_F(FullScreenTest, TheExitButtonAndAWithdrawnFileLeaveOrEmptyThePlayer)
{
    pane->displayFile(files[1], false);
    controller()->enterFullScreenPlayer(pane->playerView);
    ASSERT_NE(floating()->media, nullptr);
    // Another file's notice changes nothing; the shown file's empties the full-screen player.
    controller()->notifyMBFileShouldNotBeUsed(files[0]->urlID());
    EXPECT_NE(floating()->media, nullptr);
    browser->notifyMBFileShouldNotBeUsed(files[1]->urlID());
    EXPECT_EQ(floating()->media, nullptr);

    // A click in two halves: the press is set quietly, and the release, with true as second
    // argument, runs the button's action. It has to work although the player is empty by now.
    floating()->exitButton->setDown(true, false);
    floating()->exitButton->setDown(false, true);
    EXPECT_EQ(controller()->mode(), MBFullScreenNone);
    EXPECT_TRUE(main->visible());
}

TEST_F(FullScreenTest, TheSlideshowRunsInItsTabAndSpaceAdvancesIt)
{
    // The road of the grid's Slideshow command: the dialog for the items, then Play.
    browser->createSlideShow(files);
    ASSERT_NE(browser->slideShowSettings, nullptr);
    EXPECT_TRUE(browser->slideShowSettings->isVisible());
    // With loop on, the show would return to the first file and not reach the Stopped state
    // checked below.
    browser->slideShowSettings->loopButton->setDown(false, false);
    browser->slideShowSettings->playButton->setDown(true, false);
    browser->slideShowSettings->playButton->setDown(false, true);
    EXPECT_EQ(controller()->mode(), MBFullScreenSlideshow);
    EXPECT_EQ(controller()->tabView->currentTabIndex(), 2);
    // SDL_QUERY reads the cursor's state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_TRUE(browser->isFullscreen());
    MBFullScreenSlideshowController* slideshow = controller()->slideshowController;
    // The show runs on the real clock here, so the test moves it on by its own ticks and by the
    // space key instead of waiting for a picture's time to pass.
    slideshow->tick(Timer::timeStamp());
    EXPECT_EQ(slideshow->frontView()->linkedURLID(), files[0]->urlID());
    press(" ");
    slideshow->tick(Timer::timeStamp());
    slideshow->tick(Timer::timeStamp());
    EXPECT_EQ(slideshow->frontView()->linkedURLID(), files[1]->urlID());
    // Without loop the show ends on the last item.
    slideshow->nextStep();
    slideshow->tick(Timer::timeStamp());
    EXPECT_EQ(slideshow->state(), MBFullScreenSlideshowController::Stopped);
    EXPECT_EQ(slideshow->frontView()->linkedURLID(), files[1]->urlID());
    // The arrows belong to the player mode only.
    press("RIGHTARROW");
    EXPECT_EQ(controller()->mode(), MBFullScreenSlideshow);
    press("ESCAPE");
    EXPECT_FALSE(browser->isFullscreen());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // The slideshow controller outlives the mode: it is still read after Escape, and -1 means that
    // its front view holds no media.
    EXPECT_EQ(slideshow->frontView()->linkedURLID(), -1);
    EXPECT_TRUE(main->visible());
}

TEST_F(FullScreenTest, TheMirrorNeedsASecondScreen)
{
    // Screen indexes start at 0, so 1 asks for the second display.
    Preferences::setIntegerValue("MBPREFS_SCREEN_MIRROR", 1);
    controller()->enterMirrorMode();
    // With one display the request has to leave no trace: no flag, no window and no screen. The
    // rest of the test needs two.
    if (SDL_GetNumVideoDisplays() < 2) {
        EXPECT_FALSE(controller()->mirroring);
        EXPECT_EQ(controller()->mirrorWindow, nullptr);
        EXPECT_EQ(controller()->mirrorScreen(), -1);
        return;
    }
    ASSERT_TRUE(controller()->mirroring);
    EXPECT_EQ(controller()->mirrorScreen(), 1);
    pane->displayFile(files[1], false);
    // The file was given to the pane alone; the mirror has to follow by itself, and has to empty
    // itself when that file is withdrawn.
    EXPECT_EQ(controller()->mirrorView->linkedURLID(), files[1]->urlID());
    controller()->notifyMBFileShouldNotBeUsed(files[1]->urlID());
    EXPECT_EQ(controller()->mirrorView->linkedURLID(), -1);
    controller()->exitMirrorMode();
    EXPECT_EQ(controller()->mirrorWindow, nullptr);
    Window::mainThreadPeriodical();
}

} // namespace
