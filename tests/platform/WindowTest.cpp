#include "render/GLTestSupport.h"

#include "core/Timer.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/SDLGLContext.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowTicks.h"
#include "ui/RootView.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// A view that fills itself with one colour, blended by its alpha when asked, and logs every
// time it draws.
class ColorView : public View {
public:
    ColorView(Rectangle frame, Color color, bool blends = false)
        : m_color(color)
        , m_blends(blends)
    {
        setFrame(frame);
    }

    void drawContent(RenderContext* rc, Rectangle local) override
    {
        if (m_blends)
            rc->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
        rc->fillBox(local, m_color);
        ++draws;
    }

    std::atomic<int> draws { 0 };

private:
    Color m_color;
    bool m_blends;
};

std::vector<Window*> liveWindows()
{
    std::lock_guard guard(Window::globalLock());
    return Window::windowList();
}

bool isListed(Window* window)
{
    for (Window* listed : liveWindows()) {
        if (listed == window)
            return true;
    }
    return false;
}

// Windows of a test are deleted the only way windows are: marked dead, then a main tick.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ORVEL_REQUIRE_GL(); }

    void TearDown() override
    {
        for (Window* window : made)
            window->die();
        Window::mainThreadPeriodical();
    }

    Window* makeWindow(Rectangle frame, int flags = 0, int screen = 0, bool show = true)
    {
        auto* window = new Window;
        made.push_back(window);
        window->init(frame, "test", WindowTypeNormal, show, flags, screen);
        return window;
    }

    static void pumpEvents()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event)) { }
    }

    std::vector<Window*> made;
};

TEST_F(WindowTest, InitPlacesTheWindowOnTheChosenScreen)
{
    SDL_Rect zero {};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &zero), 0);
    Window* centred = makeWindow({ 0, 0, 640, 480 }, Window::initCentre, 5);
    float left = float(zero.w - 640) / 2;
    float top = float(zero.h - 480) / 2;
    EXPECT_EQ(centred->frame(), (Rectangle { left, top, left + 640, top + 480 }));
    int width = 0;
    int height = 0;
    centred->size(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(centred->rootView()->frame(), (Rectangle { 0, 0, 640, 480 }));
    EXPECT_TRUE(centred->visible());
    // The desktop knows the window by its title.
    EXPECT_STREQ(SDL_GetWindowTitle(centred->nativeWindow()->sdlWindow()), "test");

    Window* placed = makeWindow({ 100, 300, 400, 700 });
    EXPECT_EQ(placed->frame(), (Rectangle { 100, 300, 400, 700 }));
    placed->setFrame(placed->frame(), 0);
    EXPECT_EQ(placed->frame(), (Rectangle { 100, 300, 400, 700 }));

    Window* whole = makeWindow({}, 0, 0, false);
    EXPECT_EQ(whole->frame(), (Rectangle { 0, 0, float(zero.w), float(zero.h) }));
    EXPECT_FALSE(whole->visible());
}

TEST_F(WindowTest, ZoomFullScreenAndBack)
{
    Window* window = makeWindow({ 50, 60, 450, 360 });
    Rectangle first = window->frame();
    window->zoom();
    EXPECT_NE(window->frame(), first);
    EXPECT_EQ(window->unzoomFrame(), first);
    window->zoom();
    EXPECT_EQ(window->frame(), first);

    window->enterFullscreen();
    SDL_Rect zero {};
    SDL_GetDisplayBounds(0, &zero);
    EXPECT_EQ(window->frame(), (Rectangle { 0, 0, float(zero.w), float(zero.h) }));
    window->exitFullscreen();
    EXPECT_EQ(window->frame(), first);

    Window* fresh = makeWindow({ 10, 10, 300, 300 });
    fresh->exitFullscreen();
    EXPECT_EQ(fresh->frame(), (Rectangle { 32, 64, 672, 512 }));
}

TEST_F(WindowTest, OperationsFromAWorkerRunAtTheNextMainTickInOrder)
{
    Window* window = makeWindow({ 0, 0, 200, 200 }, 0, 0, false);
    std::thread worker([window] {
        window->setFrame({ 10, 20, 310, 220 }, 0);
        window->setVisible(true);
        window->setFrame({ 30, 40, 330, 340 }, 0);
    });
    worker.join();
    EXPECT_EQ(window->frame(), (Rectangle { 0, 0, 200, 200 }));
    EXPECT_FALSE(window->visible());

    Window::mainThreadPeriodical();
    EXPECT_EQ(window->frame(), (Rectangle { 30, 40, 330, 340 }));
    EXPECT_TRUE(window->visible());
    EXPECT_EQ(window->rootView()->frame(), (Rectangle { 0, 0, 300, 300 }));
}

TEST_F(WindowTest, ADeadWindowDrawsNothingAndGoesAtTheNextMainTick)
{
    auto* window = new Window;
    window->init({ 0, 0, 200, 200 }, "dying", WindowTypeNormal, true, 0, 0);
    auto* view = new ColorView({ 0, 0, 100, 100 }, { 1, 1, 0, 0 });
    view->retain();
    view->link(window->rootView());
    window->rootView()->refresh();

    std::thread worker([window] { window->setFrame({ 5, 5, 105, 105 }, 0); });
    worker.join();
    window->die();
    EXPECT_FALSE(window->keyWindow());
    Window::renderThreadPeriodical();
    EXPECT_EQ(view->draws, 0);
    EXPECT_TRUE(isListed(window));

    Window::mainThreadPeriodical();
    EXPECT_FALSE(isListed(window));
    Window::renderThreadPeriodical();
    EXPECT_EQ(view->draws, 0);
    view->release();
}

// Reads the screen's pixels of a window-relative rectangle with ImageMagick's screenshot.
bool screenshot(int x, int y, int width, int height, std::vector<uint8_t>& rgb)
{
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return false;
    TemporaryFolder folder;
    std::string path = folder / "window-shot.ppm";
    std::string command = "import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) + "+"
        + std::to_string(x) + "+" + std::to_string(y) + " +repage -depth 8 ppm:" + path + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    int w = 0;
    int h = 0;
    int max = 0;
    bool ok = std::fscanf(file, "P6 %d %d %d", &w, &h, &max) == 3 && w == width && h == height && max == 255;
    std::fgetc(file);
    rgb.assign(size_t(width) * size_t(height) * 3, 0);
    ok = ok && std::fread(rgb.data(), 1, rgb.size(), file) == rgb.size();
    std::fclose(file);
    std::remove(path.c_str());
    return ok;
}

// The screenshot, or false for the test to skip; on CI a missing screenshot is a failure.
bool shotOrSkip(int x, int y, int width, int height, std::vector<uint8_t>& rgb)
{
    if (screenshot(x, y, width, height, rgb))
        return true;
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true")
        ADD_FAILURE() << "no screenshot could be taken";
    return false;
}

uint32_t pixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y)
{
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
}

// Draws, swaps and gives the X server a moment to show it; the render tick of the host
// would do the same.
void renderTick()
{
    Window::renderThreadPeriodical();
    SDL_Delay(50);
}

TEST_F(WindowTest, NestedViewsAreDrawnAndOnlyTheDirtyAreaIsRedrawn)
{
    Window* window = makeWindow({ 100, 100, 400, 300 });
    RootView* root = window->rootView();
    root->setBackgroundColor({ 1, 0, 0, 1 });
    auto* red = new ColorView({ 10, 10, 150, 150 }, { 1, 1, 0, 0 });
    auto* green = new ColorView({ 20, 20, 80, 80 }, { 1, 0, 1, 0 });
    auto* white = new ColorView({ 200, 20, 280, 100 }, { 1, 1, 1, 1 });
    red->link(root);
    green->link(red);
    white->link(root);
    pumpEvents();
    root->refresh();
    renderTick();
    renderTick();
    EXPECT_GE(red->draws, 1);
    EXPECT_EQ(green->draws.load(), red->draws.load());
    int whiteBefore = white->draws;
    int redBefore = red->draws;
    int greenBefore = green->draws;

    // Moving the green view inside the red one and hiding the white one: the render log shows
    // the red view and the moved green view redrawn, nothing for the hidden white view.
    green->setFrame({ 60, 60, 120, 120 });
    white->setVisible(false);
    // In any order: the areas do not overlap.
    std::vector<Rectangle> dirty = root->dirtyRects();
    auto byCorner = [](const Rectangle& a, const Rectangle& b) { return std::tie(a.left, a.top) < std::tie(b.left, b.top); };
    std::sort(dirty.begin(), dirty.end(), byCorner);
    EXPECT_EQ(dirty, (std::vector<Rectangle> { { 30, 30, 130, 130 }, { 200, 20, 280, 100 } }));
    renderTick();
    EXPECT_EQ(red->draws - redBefore, 1);
    EXPECT_EQ(green->draws - greenBefore, 1);
    EXPECT_EQ(white->draws, whiteBefore);
    renderTick();

    std::vector<uint8_t> rgb;
    if (!shotOrSkip(100, 100, 300, 200, rgb))
        GTEST_SKIP() << "no screenshot: ImageMagick's import or a display is missing";
    EXPECT_EQ(pixelAt(rgb, 300, 5, 5), 0x0000FFu);      // background
    EXPECT_EQ(pixelAt(rgb, 300, 15, 15), 0xFF0000u);    // red
    EXPECT_EQ(pixelAt(rgb, 300, 40, 40), 0xFF0000u);    // where green was
    EXPECT_EQ(pixelAt(rgb, 300, 100, 100), 0x00FF00u);  // green, moved
    EXPECT_EQ(pixelAt(rgb, 300, 250, 50), 0x0000FFu);   // the hidden white view
    EXPECT_EQ(pixelAt(rgb, 300, 155, 155), 0x0000FFu);

    // A person can look at the window: ORVEL_WINDOW_DEMO_SECONDS keeps it up that long.
    if (const char* seconds = std::getenv("ORVEL_WINDOW_DEMO_SECONDS")) {
        double until = Timer::timeStamp() + std::atof(seconds);
        while (Timer::timeStamp() < until) {
            pumpEvents();
            Window::mainThreadPeriodical();
            root->refresh();
            renderTick();
        }
    }
}

// A hidden window holds no OpenGL context (the driver's share of one is megabytes); shown
// again, it makes a new one and draws what changed meanwhile, blending as before.
TEST_F(WindowTest, AHiddenWindowGivesItsContextBackAndDrawsAgainWhenShown)
{
    Window* window = makeWindow({ 100, 100, 400, 300 });
    RootView* root = window->rootView();
    root->setBackgroundColor({ 1, 0, 0, 1 });
    auto* red = new ColorView({ 10, 10, 150, 150 }, { 1, 1, 0, 0 });
    auto* glass = new ColorView({ 200, 20, 280, 100 }, { 0.5f, 1, 1, 1 }, true);
    red->link(root);
    glass->link(root);
    pumpEvents();
    root->refresh();
    renderTick();
    auto* native = static_cast<SDLGLContext*>(window->nativeContext());
    ASSERT_NE(native->context(), nullptr);

    window->setVisible(false);
    pumpEvents();
    EXPECT_EQ(native->context(), nullptr);
    red->setFrame({ 60, 60, 120, 120 });
    EXPECT_FALSE(window->render(true));

    window->setVisible(true);
    pumpEvents();
    EXPECT_NE(native->context(), nullptr);
    root->refresh();
    renderTick();
    renderTick();
    std::vector<uint8_t> rgb;
    if (!shotOrSkip(100, 100, 300, 200, rgb))
        GTEST_SKIP() << "no screenshot: ImageMagick's import or a display is missing";
    EXPECT_EQ(pixelAt(rgb, 300, 15, 15), 0x0000FFu);   // where red was
    EXPECT_EQ(pixelAt(rgb, 300, 100, 100), 0xFF0000u); // red, moved while hidden
    uint32_t blended = pixelAt(rgb, 300, 240, 60);     // half white over blue
    EXPECT_NEAR(int(blended >> 16), 128, 2);
    EXPECT_NEAR(int(blended & 0xFF), 255, 1);
}

// A window drawn once before it is first shown (the start draws the main window so while the
// splash is up): the views draw into its own buffers, and once shown it shows all of them,
// though that drawing had taken the areas it had to draw. A shown window is left to the render
// thread.
TEST_F(WindowTest, AWindowDrawnBeforeItShowsShowsAllOfItsViews)
{
    Window* window = makeWindow({ 100, 100, 400, 300 }, 0, 0, false);
    RootView* root = window->rootView();
    root->setBackgroundColor({ 1, 0, 0, 1 });
    auto* red = new ColorView({ 10, 10, 150, 150 }, { 1, 1, 0, 0 });
    auto* green = new ColorView({ 200, 20, 280, 100 }, { 1, 0, 1, 0 });
    red->link(root);
    green->link(root);
    root->refresh();
    EXPECT_TRUE(window->rehearseFrame());
    EXPECT_EQ(red->draws.load(), 1);
    EXPECT_EQ(green->draws.load(), 1);
    EXPECT_TRUE(root->dirtyRects().empty());

    window->setVisible(true);
    pumpEvents();
    renderTick();
    renderTick();
    EXPECT_FALSE(window->rehearseFrame());
    std::vector<uint8_t> rgb;
    if (!shotOrSkip(100, 100, 300, 200, rgb))
        GTEST_SKIP() << "no screenshot: ImageMagick's import or a display is missing";
    EXPECT_EQ(pixelAt(rgb, 300, 5, 5), 0x0000FFu);     // background
    EXPECT_EQ(pixelAt(rgb, 300, 100, 100), 0xFF0000u); // red
    EXPECT_EQ(pixelAt(rgb, 300, 240, 60), 0x00FF00u);  // green
}

// Mesa's software renderer may give a window new, empty buffers at the first swaps after it
// shows: a view that does not change would stay black if those frames drew only what changed.
// Each of the next frames after a show, an uncovering or a resize draws the whole window.
TEST_F(WindowTest, TheFramesAfterAShowDrawTheWholeWindowNotOnlyWhatChanged)
{
    Window* window = makeWindow({ 100, 100, 400, 300 });
    RootView* root = window->rootView();
    auto* still = new ColorView({ 10, 10, 150, 150 }, { 1, 1, 0, 0 });
    auto* busy = new ColorView({ 200, 20, 280, 100 }, { 1, 0, 1, 0 });
    still->link(root);
    busy->link(root);
    pumpEvents();
    for (int frame = 0; frame < 4; ++frame)
        renderTick();

    for (SDL_WindowEventID shown : { SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED }) {
        SCOPED_TRACE(int(shown));
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = shown;
        event.window.windowID = SDL_GetWindowID(window->nativeWindow()->sdlWindow());
        windowsHandleEvent(event);
        int stillBefore = still->draws;
        int busyBefore = busy->draws;
        for (int frame = 0; frame < 5; ++frame) {
            busy->refresh(true);
            renderTick();
        }
        EXPECT_EQ(busy->draws - busyBefore, 5);
        // The frame the event asked for and the two after its swaps; then only what changed.
        EXPECT_EQ(still->draws - stillBefore, 3);
    }
}

} // namespace
