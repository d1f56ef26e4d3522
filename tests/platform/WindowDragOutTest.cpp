#include "render/GLTestSupport.h"

#include "SDLWindowEvents.h"

#include "catalog/MediaBrowserFile.h"
#include "platform/linux/Event.h"
#include "platform/linux/XdndDragSource.h"
#include "ui/DragProbeView.h"

#include "XdndTestPeers.h"

#include <algorithm>
#include <future>

using namespace orvel;
using namespace orvel::test;

namespace {

// The program's window with a view that drags catalogue items, and another program's window
// beside it that takes XDND drops.
class WindowDragOutTest : public ::testing::Test, protected SDLWindowEvents {
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_GL();
        window = new orvel::Window;
        window->init({ 100, 100, 500, 400 }, "drag out", WindowTypeNormal, true, 0, 0);
        ASSERT_NE(window->nativeWindow(), nullptr);
        root = window->rootView();
        root->setFrame({ 0, 0, 400, 300 });
        root->renderThreadSpendTime();
        source = new DragProbeView("src", { 0, 0, 100, 100 }, log);
        source->link(root);
        source->startsDrag = [this](const Event& e) {
            auto* image = new View;
            image->setFrame({ 10, 10, 42, 42 });
            for (const char* path : dragged) {
                auto* item = new MediaBrowserFile;
                item->setURL(String(path), false);
                image->addDragObject(item);
            }
            image->setDragTypes({ MediaBrowserFile::classTypeAsID() });
            root->startDrag(image, int(e.x), int(e.y), source);
        };
        drain();
    }
    void TearDown() override
    {
        if (!window)
            return;
        root->finishDrag(true, nullptr, nullptr);
        root->finishAnyAbortingDrag();
        window->die();
        orvel::Window::mainThreadPeriodical();
    }

    void button(bool down, int x, int y) { SDLWindowEvents::button(down, SDL_BUTTON_LEFT, x, y); }

    // The system's drag, once it has the pointer, is carried over the target and let go there
    // when the target has seen where it is.
    static void dropOn(DropTarget& target, Pointer& hand, int x, int y)
    {
        hand.moveTo(x, y);
        auto served = std::async(std::launch::async, [&] { return target.serveDrag(); });
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (!target.positionSeen && Clock::now() < deadline)
            served.wait_for(std::chrono::milliseconds(10));
        hand.button(false);
        EXPECT_TRUE(served.get());
        EXPECT_EQ(XdndDragSource::waitForEnd(), XdndDragSource::Outcome::Dropped);
    }
    void motion(int x, int y) { SDLWindowEvents::motion(x, y, SDL_BUTTON_LMASK); }

    RootView* root { nullptr };
    DragProbeView* source { nullptr };
    DragLog log;
    std::vector<const char*> dragged;
};

TEST_F(WindowDragOutTest, ItemsDraggedOutOfTheWindowReachAnotherProgramAsFileURIs)
{
    DropTarget target(true, 700, 500);
    Pointer hand;
    ASSERT_NE(target.display, nullptr);
    ASSERT_NE(hand.display, nullptr);
    dragged = { "/photos/a b.jpg", "/photos/trip/(* IMAGE SEQUENCE)" };
    // The user's button is down; the window sees the press and the drag through SDL.
    hand.moveTo(1000, 800);
    hand.button(true);
    button(true, 20, 20);
    motion(30, 20);
    ASSERT_TRUE(root->dragInProgress());

    // Leaving the window hands the drag to the system; inside it ends as aborted.
    motion(-5, 50);
    EXPECT_FALSE(root->dragInProgress());
    ASSERT_TRUE(hand.waitUntilTakenOver());
    dropOn(target, hand, 750, 550);
    EXPECT_EQ(target.messages, "enter position drop");
    EXPECT_EQ(target.uris, "file:///photos/a%20b.jpg\r\nfile:///photos/trip\r\n");

    // The window hears of the release that went to the drag; the source is told of the abort
    // once the image slid back.
    drain();
    root->finishAnyAbortingDrag();
    EXPECT_EQ(log.back(), "src:finished aborted");
}

// Another program's window that lies over the program's takes the drag where it covers it, as
// any X program's drag finds it; the view under it is never lit. Where the program's window is
// topmost the drag stays inside.
TEST_F(WindowDragOutTest, ADragOverAnotherProgramsWindowOnTopOfTheWindowIsThatProgramsDrag)
{
    // On the screen at (250, 150): the window's points (150..350, 50..200).
    DropTarget target(true, 250, 150);
    Pointer hand;
    ASSERT_NE(target.display, nullptr);
    ASSERT_NE(hand.display, nullptr);
    auto* covered = new DragProbeView("covered", { 120, 40, 390, 290 }, log);
    covered->setDropAcceptedTypes({ MediaBrowserFile::classTypeAsID() });
    covered->link(root);
    dragged = { "/photos/a.jpg" };
    hand.moveTo(200, 140);
    hand.button(true);
    button(true, 20, 20);
    motion(30, 20);
    ASSERT_TRUE(root->dragInProgress());

    log.clear();
    motion(380, 280);
    EXPECT_TRUE(root->dragInProgress()) << "the window is topmost there";
    auto lit = [&] { return std::count(log.begin(), log.end(), "covered:enterHighlight"); };
    EXPECT_EQ(lit(), 1);
    log.clear();
    motion(200, 100);
    EXPECT_FALSE(root->dragInProgress()) << "the other program's window covers that point";
    EXPECT_EQ(lit(), 0);
    ASSERT_TRUE(hand.waitUntilTakenOver());
    dropOn(target, hand, 300, 200);
    EXPECT_EQ(target.messages, "enter position drop");
    EXPECT_EQ(target.uris, "file:///photos/a.jpg\r\n");
    drain();
    EXPECT_TRUE(covered->dropped.empty());
}

// When the program stops being the active one during a drag inside its window, a drag of
// files goes on as the system's; a drag of nothing other programs take stays inside.
TEST_F(WindowDragOutTest, ADragInProgressWhenTheProgramIsLeftGoesOnAsTheSystemsDrag)
{
    DropTarget target(true, 700, 500);
    Pointer hand;
    ASSERT_NE(target.display, nullptr);
    ASSERT_NE(hand.display, nullptr);
    button(true, 20, 20);
    motion(30, 20);
    ASSERT_TRUE(root->dragInProgress());
    orvel::Window::convertAnyDragToSystemDrag();
    EXPECT_TRUE(root->dragInProgress()) << "nothing that other programs take";
    button(false, 30, 20);
    root->finishAnyAbortingDrag();
    ASSERT_FALSE(root->dragInProgress());

    dragged = { "/photos/a.jpg" };
    hand.moveTo(1000, 800);
    hand.button(true);
    button(true, 20, 20);
    motion(30, 20);
    ASSERT_TRUE(root->dragInProgress());
    orvel::Window::convertAnyDragToSystemDrag();
    EXPECT_FALSE(root->dragInProgress());
    ASSERT_TRUE(hand.waitUntilTakenOver());
    dropOn(target, hand, 750, 550);
    EXPECT_EQ(target.uris, "file:///photos/a.jpg\r\n");
    drain();
}

TEST_F(WindowDragOutTest, ItemsDraggedToAnotherWindowOfTheProgramArriveThereAsItems)
{
    auto* other = new orvel::Window;
    other->init({ 600, 100, 1000, 400 }, "other", WindowTypeNormal, true, 0, 0);
    ASSERT_NE(other->nativeWindow(), nullptr);
    RootView* otherRoot = other->rootView();
    otherRoot->setFrame({ 0, 0, 400, 300 });
    otherRoot->renderThreadSpendTime();
    auto* target = new DragProbeView("target", { 0, 0, 400, 300 }, log);
    target->setDropAcceptedTypes({ MediaBrowserFile::classTypeAsID() });
    target->link(otherRoot);
    drain();

    Pointer hand;
    ASSERT_NE(hand.display, nullptr);
    dragged = { "/photos/a.jpg", "/photos/b.jpg" };
    hand.moveTo(1200, 800);
    hand.button(true);
    button(true, 20, 20);
    motion(30, 20);
    motion(-5, 50);
    ASSERT_FALSE(root->dragInProgress());
    ASSERT_TRUE(hand.waitUntilTakenOver());
    hand.moveTo(800, 250);
    hand.button(false);
    // The other window takes the drop through SDL's own XDND target, as it would from any
    // program: its events must flow meanwhile.
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (target->dropped.size() < 2 && Clock::now() < deadline)
        drain();
    EXPECT_EQ(XdndDragSource::waitForEnd(), XdndDragSource::Outcome::Dropped);
    drain();
    ASSERT_EQ(target->dropped.size(), 2u);
    std::vector<std::string> paths;
    for (Object* item : target->dropped) {
        EXPECT_EQ(item->typeAsID(), MediaBrowserFile::classTypeAsID());
        paths.push_back(item->asString().asCString());
    }
    EXPECT_EQ(paths, (std::vector<std::string> { "/photos/a.jpg", "/photos/b.jpg" }));
    target->forgetDropped();
    other->die();
    orvel::Window::mainThreadPeriodical();
}

TEST_F(WindowDragOutTest, ADragOfNoFilesStaysInTheWindow)
{
    root->startDrag(newDragImage({ 0, 0, 10, 10 }, photoType), 0, 0, source);
    EXPECT_FALSE(window->dragUpdate(-5, 50));
    EXPECT_TRUE(root->dragInProgress());
    EXPECT_TRUE(window->dragRelease(-5, 50));
}

} // namespace
