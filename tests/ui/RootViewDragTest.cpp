/*
 * Checks who is told about the end of a drag, when, and how often. The fixture's probe views write
 * what they hear into one shared log, so comparing it with an expected list also checks the order.
 * An aborted drag can leave its image sliding, and renderThreadSpendTime moves that slide on; most
 * tests tick it by hand or not at all, while one gives it a thread of its own.
 */
#include "ui/DragProbeView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orvel;
using namespace orvel::test;

namespace {

class RootViewDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 400, 300 });
        // The render thread has ticked before any drag: the first tick measures no time.
        root->renderThreadSpendTime();
        source = add("src", { 0, 0, 100, 100 });
        target = add("target", { 200, 0, 300, 100 });
    }

    void TearDown() override
    {
        // Aborting a running drag can itself start a slide, so the slide is ended second; the
        // other order could release the root with an image still on its way.
        root->finishDrag(true, nullptr, nullptr);
        root->finishAnyAbortingDrag();
        root->release();
    }

    DragProbeView* add(const char* name, Rectangle frame)
    {
        auto* view = new DragProbeView(name, frame, log);
        view->link(root);
        return view;
    }

    // The image starts at (10, 10) and is moved by hand, as the window would move it.
    View* startAndMove(View* from, float dx)
    {
        View* image = newDragImage({ 10, 10, 42, 42 }, photoType);
        root->startDrag(image, 20, 20, from);
        image->setFrame(offset(image->frame(), dx, 0));
        return image;
    }

    // Render ticks until the image stopped sliding; the left edges it passed through.
    std::vector<float> slideBack(View* image)
    {
        // Each position is stored before its tick, so the list begins where the image was let go
        // and lacks the place where it ended. The cap of 500 ticks keeps a slide that never ends
        // from hanging the test; callers check abortingDragView themselves.
        std::vector<float> lefts;
        for (int tick = 0; tick < 500 && root->abortingDragView(); ++tick) {
            lefts.push_back(image->frame().left);
            root->renderThreadSpendTime();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return lefts;
    }

    RootView* root { nullptr };
    DragProbeView* source { nullptr };
    DragProbeView* target { nullptr };
    DragLog log;
};

TEST_F(RootViewDragTest, AbortedImageSlidesBackWithoutOvershootAndOnlyThenTellsItsSource)
{
    View* image = startAndMove(source, 300);
    // An extra reference keeps the image readable after the slide, when the root has let go of it.
    image->retain();
    EXPECT_TRUE(image->isDragImage());
    EXPECT_EQ(image->superView(), root) << "the image is drawn above every other view";

    root->finishDrag(true, nullptr, nullptr);
    EXPECT_FALSE(root->dragInProgress());
    EXPECT_TRUE(log.empty()) << "the source waits for the end of the slide";
    EXPECT_EQ(image->superView(), root);

    std::vector<float> lefts = slideBack(image);
    // The first position is 10 + 300 = 310. With fewer than two the loop below would compare
    // nothing and pass.
    ASSERT_GE(lefts.size(), 2u);
    for (size_t i = 1; i < lefts.size(); ++i) {
        EXPECT_LE(lefts[i], lefts[i - 1]) << "tick " << i;
        EXPECT_GE(lefts[i], 10.0f) << "never past the start";
    }
    EXPECT_EQ(root->abortingDragView(), nullptr);
    EXPECT_EQ(image->superView(), nullptr);
    EXPECT_EQ(log, (DragLog { "src:finished aborted" }));
    image->release();
}

TEST_F(RootViewDragTest, DroppedImageGoesAtOnceAndSourceIsToldBeforeTheTarget)
{
    View* image = startAndMove(source, 200);
    image->retain();
    root->finishDrag(false, target, nullptr);
    EXPECT_EQ(image->superView(), nullptr);
    EXPECT_EQ(root->abortingDragView(), nullptr);
    EXPECT_EQ(log, (DragLog { "src:finished dropped to target", "target:dropFinished" }));
    image->release();
}

TEST_F(RootViewDragTest, NewDragRemovesASlidingImageAtOnceAndTellsItsSource)
{
    View* first = startAndMove(source, 300);
    first->retain();
    root->finishDrag(true, nullptr, nullptr);
    ASSERT_EQ(root->abortingDragView(), first);

    // The first image has had no tick since its abort, so its removal and the message to its
    // source come from startDrag alone.
    root->startDrag(newDragImage({ 0, 0, 10, 10 }, photoType), 5, 5, target);
    EXPECT_EQ(first->superView(), nullptr);
    EXPECT_EQ(root->abortingDragView(), nullptr);
    EXPECT_EQ(log, (DragLog { "src:finished aborted" }));

    log.clear();
    // A drag still in progress is aborted by the next one, and its image goes at once too.
    root->startDrag(newDragImage({ 0, 0, 10, 10 }, photoType), 5, 5, source);
    EXPECT_TRUE(root->dragInProgress());
    EXPECT_EQ(root->abortingDragView(), nullptr);
    EXPECT_EQ(log, (DragLog { "target:finished aborted" }));
    first->release();
}

TEST_F(RootViewDragTest, ClearedSourceIsToldAtOnceAndNobodyAfterTheSlide)
{
    View* image = startAndMove(source, 100);
    root->clearDragSource();
    root->finishDrag(true, nullptr, nullptr);
    // The log is compared before any tick and its size again after the slide, which shows that the
    // end of the slide adds no second message.
    EXPECT_EQ(log, (DragLog { "src:clearedFinished aborted" }));
    slideBack(image);
    EXPECT_EQ(root->abortingDragView(), nullptr);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(RootViewDragTest, UnlinkingTheImageAbortsTheDragOrEndsItsSlide)
{
    View* image = startAndMove(source, 100);
    image->retain();
    image->unlink();
    EXPECT_FALSE(root->dragInProgress());
    EXPECT_EQ(root->abortingDragView(), nullptr);
    EXPECT_EQ(log, (DragLog { "src:finished aborted" }));
    image->release();

    log.clear();
    View* sliding = startAndMove(source, 100);
    root->finishDrag(true, nullptr, nullptr);
    sliding->unlink();
    EXPECT_EQ(root->abortingDragView(), nullptr) << "a sliding image taken out of the tree stops";
    EXPECT_EQ(log, (DragLog { "src:finished aborted" }));
}

// A source that counts how often it is told, from whichever thread.
class CountingSource : public View {
public:
    void noticeDragFinished(bool aborted, View*, UndoAction**) override { aborted ? ++aborts : ++drops; }
    // The message may come from the render thread at the end of a slide or from the main thread,
    // hence atomic counters.
    std::atomic<int> aborts { 0 };
    std::atomic<int> drops { 0 };
};

TEST(RootViewDragThreads, SlidesOnTheRenderThreadWhileTheMainThreadDragsTellEachSourceOnce)
{
    auto* root = new RootView;
    root->retain();
    root->setFrame({ 0, 0, 400, 300 });
    auto* source = new CountingSource;
    source->link(root);
    std::atomic<bool> stop { false };
    std::thread render([&] {
        while (!stop) {
            root->renderThreadSpendTime();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    constexpr int drags = 60;
    for (int i = 0; i < drags; ++i) {
        View* image = newDragImage({ 10, 10, 42, 42 }, photoType);
        root->startDrag(image, 20, 20, source);
        image->setFrame({ 40, 30, 72, 62 });
        // Every third drag, from i = 0 to 57, is a drop, which makes 20 drops and 40 aborts.
        root->finishDrag(i % 3 != 0, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    stop = true;
    render.join();
    // The last drag, i = 59, is aborted (59 % 3 = 2) and may still be sliding, with its source not
    // yet told. It is ended here before the counts are read, and after the join so that no other
    // thread ticks the root.
    root->finishAnyAbortingDrag();
    EXPECT_EQ(source->aborts + source->drops, drags);
    EXPECT_EQ(source->drops, drags / 3);
    root->release();
}

TEST(ViewDropRules, AcceptedTypesAndLocalExceptions)
{
    struct Case {
        TypeSet dragged;
        bool accepted;
        bool exception;
    };
    View view;
    view.setDropAcceptedTypes({ photoType });
    view.setDragAndDropLocalExceptionTypes({ photoType, textType });
    // One accepted type is enough for a drop, but a local exception needs every dragged type in
    // its list: photo with MOVI is accepted and yet no exception. An empty set is the reverse, as
    // nothing in it matches and nothing in it is missing.
    const Case cases[] = {
        { { photoType }, true, true },
        { { textType }, false, true },
        { { photoType, fourCC("MOVI") }, true, false },
        { {}, false, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.dropAccept(0, 0, c.dragged, {}), c.accepted) << c.dragged.size();
        EXPECT_EQ(view.isDragAndDropLocalException(c.dragged), c.exception) << c.dragged.size();
    }
}

} // namespace
