/*
 * Checks who deletes the forms that belong to a source and a context together. A form enters
 * itself with both when it is constructed, and goes when either of them is destroyed or told to
 * delete its forms; the survivor must then hold no trace of it. CountedForm keeps a count of live
 * forms and find looks one up for a given pair. The last test holds one thread halfway through a
 * deletion to check the order against a context's destructor.
 */
#include "render/Representation.h"
#include "render/RepresentationContext.h"
#include "render/RepresentationFinder.h"
#include "render/RepresentationSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// Accepts whatever it is offered, so a lookup fails only when the pair has no form at all.
struct AnyForm : RepresentationFinder {
    bool isRepresentationValid(RepresentationContext*, RepresentationSource*, Representation*) override { return true; }
};

// Counts the forms alive, so a test sees which ones were deleted.
struct CountedForm : Representation {
    // Holds a reference to the test's counter. The tests declare that counter before their sources
    // and contexts, so it outlives every form.
    CountedForm(RepresentationContext* context, RepresentationSource* source, int& alive)
        : Representation(context, source)
        , alive(alive)
    {
        ++alive;
    }
    ~CountedForm() override { --alive; }
    int& alive;
};

// Null when the source has no form in that context.
Representation* find(RepresentationSource& source, RepresentationContext& context)
{
    AnyForm any;
    return source.representation(&context, &any);
}

} // namespace

TEST(Representations, SourceDeletesItsFormsInEveryContext)
{
    int alive = 0;
    RepresentationContext first, second, untouched;
    RepresentationSource other;
    auto* source = new RepresentationSource;
    // The pointer is dropped on purpose: the source and the context know the form and delete it.
    new CountedForm(&first, source, alive);
    new CountedForm(&second, source, alive);
    new CountedForm(&second, source, alive);
    new CountedForm(&first, &other, alive);
    EXPECT_EQ(alive, 4);

    delete source;
    // Three of the four forms belonged to source, two of them in the same context; the one of
    // other stays.
    EXPECT_EQ(alive, 1);
    EXPECT_NE(find(other, first), nullptr);
    // Neither context still holds the dead source: deleting them touches only the other source.
    first.deleteRepresentations();
    second.deleteRepresentations();
    EXPECT_EQ(alive, 0);
}

TEST(Representations, ContextDeletesTheFormsHeldInIt)
{
    int alive = 0;
    RepresentationSource a, b;
    RepresentationContext kept;
    auto* dying = new RepresentationContext;
    new CountedForm(dying, &a, alive);
    new CountedForm(dying, &b, alive);
    new CountedForm(&kept, &a, alive);

    // Takes one form from each source. a still has its form in kept, while b is left with none.
    delete dying;
    EXPECT_EQ(alive, 1);
    EXPECT_NE(find(a, kept), nullptr);
    EXPECT_EQ(find(b, kept), nullptr);
    a.deleteRepresentations();
    EXPECT_EQ(alive, 0);
}

TEST(Representations, UpdatesMarkOnlyWhatTheyName)
{
    int alive = 0;
    RepresentationSource source;
    RepresentationContext first, second;
    auto* inFirst = new CountedForm(&first, &source, alive);
    auto* inSecond = new CountedForm(&second, &source, alive);

    // Naming a context marks only the forms held there; the call without one reaches the rest.
    source.updateRepresentations(&first);
    EXPECT_TRUE(inFirst->needsUpdate);
    EXPECT_FALSE(inSecond->needsUpdate);
    source.updateRepresentations();
    EXPECT_TRUE(inSecond->needsUpdate);

    // A form deleted by its source leaves nothing to mark, and an empty list finds nothing.
    delete inFirst;
    EXPECT_EQ(find(source, first), nullptr);
    source.updateRepresentations();
    EXPECT_EQ(find(source, second), inSecond);
}

namespace {

// A source whose first per-context deletion on one thread waits for a go-ahead, so that a
// context destructor can start in between.
class HeldSource : public RepresentationSource {
public:
    // Called once per context by the deletion without arguments. Only heldThread stops here; the
    // thread that destroys the context passes straight through. The mutex is let go before the
    // base class does its work, so the other threads can still use it meanwhile.
    void deleteRepresentations(RepresentationContext* context) override
    {
        if (std::this_thread::get_id() == heldThread) {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        RepresentationSource::deleteRepresentations(context);
        if (std::this_thread::get_id() == heldThread) {
            std::lock_guard lock(mutex);
            events.push_back("source done");
        }
    }

    std::thread::id heldThread;
    std::mutex mutex;
    std::condition_variable changed;
    // Both flags are guarded by mutex. Waiting on a flag, and not on the notification alone, means
    // that a notification sent too early is not lost.
    bool entered { false };
    bool released { false };
    std::vector<std::string> events;
};

} // namespace

TEST(Representations, ContextDestructorWaitsForASourceThatChoseIt)
{
    int alive = 0;
    HeldSource source;
    auto* context = new RepresentationContext;
    new CountedForm(context, &source, alive);

    std::thread sourceThread([&] {
        source.heldThread = std::this_thread::get_id();
        // The override hides the overload without arguments, so it is named through the base
        // class. It still reaches the override for each context.
        source.RepresentationSource::deleteRepresentations();
    });
    {
        std::unique_lock lock(source.mutex);
        // From here on the source has chosen the context and is about to delete its forms, which
        // is the moment the destructor has to cope with.
        source.changed.wait(lock, [&] { return source.entered; });
    }
    std::thread contextThread([&] {
        delete context;
        std::lock_guard lock(source.mutex);
        source.events.push_back("context gone");
    });
    {
        std::lock_guard lock(source.mutex);
        source.released = true;
    }
    source.changed.notify_all();
    sourceThread.join();
    contextThread.join();

    EXPECT_EQ(alive, 0);
    // "context gone" is recorded only after delete has returned, so it must come second.
    EXPECT_EQ(source.events, (std::vector<std::string> { "source done", "context gone" }));
}
