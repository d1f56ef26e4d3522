#include "ui/DrawCallRecorder.h"

#include "core/RWLockGuards.h"
#include "render/DefaultFont.h"
#include "ui/PathSelectorView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvel;

// The render thread draws the bar while the main thread sets paths of other lengths: each draw
// sees one whole path, and every object the bar let go of is back to the test's one reference.
TEST(PathSelectorViewConcurrency, PathsChangeWhileTheBarDraws)
{
    auto* bar = new PathSelectorView;
    bar->retain();
    {
        WriteLockHold hold(bar->pathLock());
        bar->font = GetDefaultFont(DefaultFontSmall);
    }
    std::vector<Object*> names;
    for (const char* name : { "Root", "Pictures", "Holidays", "A rather long name of a group", "Leaf" }) {
        auto* text = new String(name);
        text->retain();
        names.push_back(text);
    }

    std::vector<Object*> first { names[0] };
    bar->setPath(first);

    std::atomic<bool> done { false };
    std::atomic<int> oddDraws { 0 };
    std::atomic<int> draws { 0 };
    std::thread render([&] {
        test::DrawCallRecorder recorder;
        while (!done.load()) {
            recorder.calls.clear();
            bar->drawContent(&recorder, { 0, 0, 1000, 20 });
            // A path is one to five boxes long, each with one name.
            size_t texts = recorder.ofKind("text").size();
            if (texts < 1 || texts > 5)
                ++oddDraws;
            ++draws;
        }
    });
    // Until both sides have done enough rounds to meet.
    for (int round = 0; round < 3000 || draws.load() < 300; ++round) {
        std::vector<Object*> path(names.begin(), names.begin() + 1 + round % 5);
        bar->setPath(path);
    }
    done = true;
    render.join();
    EXPECT_EQ(oddDraws.load(), 0);

    std::vector<Object*> none;
    bar->setPath(none);
    for (Object* name : names) {
        EXPECT_EQ(name->retainCount(), 1);
        name->release();
    }
    bar->release();
}
