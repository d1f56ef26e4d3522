/*
 * Drives SysDialogBox requests without a real file chooser. Each test queues answers in a
 * ScriptedPanels runner, creates requests and calls tick() to run the main thread's periodicals. A
 * request then runs its panel and sends a SysDialogBoxMessage, which AnswerRecorder copies for the
 * checks. The last test covers only how the GTK panel completes a saved file name.
 */
#include "core/Listener.h"
#include "core/Object.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/GtkFileChooserPanel.h"
#include "platform/linux/SysDialogBox.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "platform/ScriptedPanels.h"
#include "platform/linux/SystemPanel.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using orvel::test::ScriptedPanels;

namespace {

// One received message, with the thread that delivered it, so that a test can tell where the
// listener was called.
struct Answer {
    bool ok;
    std::vector<String> paths;
    String identifier;
    std::thread::id thread;
};

class AnswerRecorder : public Listener {
public:
    void handle(Message* message) override
    {
        // A failed ASSERT returns from the handler, so the cast below is reached only by messages
        // with the dialog's id.
        ASSERT_EQ(message->id(), -8);
        auto* answer = static_cast<SysDialogBoxMessage*>(message);
        answers.push_back({ answer->ok, answer->paths, answer->identifier, std::this_thread::get_id() });
    }
    std::vector<Answer> answers;
};

SystemPanelResult confirmed(std::vector<String> paths) { return { SystemPanelResult::confirmed, std::move(paths) }; }

class SysDialogBoxTest : public ::testing::Test {
protected:
    void SetUp() override { SystemPanelRunner::install(&panels); }
    void TearDown() override
    {
        // The recorder and the runner are members of this fixture, so both are detached before
        // they are destroyed and nothing later reaches them through an old pointer.
        recorder.removeFromAllBroadcasters();
        SystemPanelRunner::install(nullptr);
    }

    static void tick() { ApplicationService::mainThreadSpendTime(); }

    static bool isRegistered(ApplicationMainThreadPeriodical* periodical)
    {
        // The set is read only between lock and unlock, and the result is kept in a local so that
        // the lock is released before returning. The pointer serves as a key and is not
        // dereferenced.
        auto& periodicals = ApplicationService::lockGetMainThreadPeriodicals();
        bool found = periodicals.count(periodical) != 0;
        ApplicationService::unlockMainThreadPeriodicals();
        return found;
    }

    void request(SysDialogBoxType type, const char* identifier, std::vector<String> fileTypes = {})
    {
        // No pointer is kept here: the request stays alive by a reference of its own, which it
        // gives up once a tick has handled it.
        new SysDialogBox(type, &recorder, String("Title"), String("Choose"), String(identifier), std::move(fileTypes));
    }

    ScriptedPanels panels;
    AnswerRecorder recorder;
};

TEST_F(SysDialogBoxTest, ThePanelRunsAtTheNextTickAndAnswersOnce)
{
    panels.answers.push_back(confirmed({ String("/home/u/catalogue.xml") }));
    request(SysDialogBoxSave, "EXPORTLIBRARY", { String("xml") });
    EXPECT_EQ(panels.panelCount(), 0) << "the caller is never blocked by the panel";

    // The second tick would expose a request that stayed active, as a second answer or a second
    // save panel.
    tick();
    tick();
    ASSERT_EQ(recorder.answers.size(), 1u);
    const Answer& answer = recorder.answers[0];
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.paths, std::vector<String> { String("/home/u/catalogue.xml") });
    EXPECT_EQ(answer.identifier, String("EXPORTLIBRARY"));
    ASSERT_EQ(panels.savePanels.size(), 1u);
    const SavePanelOptions& save = panels.savePanels[0];
    EXPECT_EQ(save.title, String("Title"));
    EXPECT_EQ(save.prompt, String("Choose"));
    EXPECT_EQ(save.fileTypes, std::vector<String> { String("xml") });
    EXPECT_TRUE(save.canSelectHiddenExtension);
    EXPECT_TRUE(save.canCreateDirectories);
}

TEST_F(SysDialogBoxTest, EachOpenTypeAsksForWhatItMayChoose)
{
    struct Case {
        SysDialogBoxType type;
        bool files, folders, several;
    };
    const Case cases[] = {
        { SysDialogBoxChooseFolder, false, true, false },
        { SysDialogBoxOpenSeveral, true, true, true },
        { SysDialogBoxOpenFile, true, false, false },
    };
    // No answers are queued, so ScriptedPanels returns its default result each time; only the
    // options that each panel received matter here.
    for (const Case& c : cases) {
        request(c.type, "OPEN");
        tick();
    }
    ASSERT_EQ(panels.openPanels.size(), 3u);
    for (size_t index = 0; index < 3; ++index) {
        const OpenPanelOptions& options = panels.openPanels[index];
        SCOPED_TRACE(cases[index].type);
        EXPECT_EQ(options.canChooseFiles, cases[index].files);
        EXPECT_EQ(options.canChooseDirectories, cases[index].folders);
        EXPECT_EQ(options.allowsMultipleSelection, cases[index].several);
        EXPECT_TRUE(options.resolvesAliases);
    }
}

TEST_F(SysDialogBoxTest, SeveralChosenItemsArriveInThePanelsOrder)
{
    // The names are deliberately out of alphabetical order, so sorting them on the way would fail
    // the comparison.
    std::vector<String> chosen { String("/m/c.jpg"), String("/m/a.jpg"), String("/m/b folder") };
    panels.answers.push_back(confirmed(chosen));
    request(SysDialogBoxOpenSeveral, "IMPORT");
    tick();
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_TRUE(recorder.answers[0].ok);
    EXPECT_EQ(recorder.answers[0].paths, chosen);
}

TEST_F(SysDialogBoxTest, ACancelledPanelAnswersNotOkWithoutPaths)
{
    // The loop covers four consecutive type values, which with the odd result below makes the five
    // answers expected, the odd one at index 4.
    for (SysDialogBoxType type = SysDialogBoxChooseFolder; type <= SysDialogBoxOpenFile; ++type) {
        // Paths a runner reports with anything but a confirmation are not the user's choice.
        panels.answers.push_back({ SystemPanelResult::cancelled, { String("/stale") } });
        request(type, "CANCELLED");
        tick();
    }
    // Result code 7 is neither a confirmation nor a cancellation; it must be answered like a
    // cancellation, with its path dropped.
    panels.answers.push_back({ 7, { String("/odd") } });
    request(SysDialogBoxOpenFile, "ODD");
    tick();

    ASSERT_EQ(recorder.answers.size(), 5u);
    for (const Answer& answer : recorder.answers) {
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.paths.empty());
    }
    EXPECT_EQ(recorder.answers[0].identifier, String("CANCELLED"));
    EXPECT_EQ(recorder.answers[4].identifier, String("ODD"));
}

TEST_F(SysDialogBoxTest, AnUnknownTypeShowsNothingAndLeavesAfterOneTick)
{
    auto* box = new SysDialogBox(7, &recorder, String(), String(), String("NONE"), {});
    // This extra reference keeps the box valid after it releases its own, so its count can still
    // be read: 1 means that only the test's reference remains. The registration is checked after a
    // further tick, and the release at the end drops the last reference.
    box->retain();
    tick();
    EXPECT_EQ(panels.panelCount(), 0);
    EXPECT_TRUE(recorder.answers.empty());
    EXPECT_EQ(box->retainCount(), 1) << "the request gave up its own reference";
    tick();
    EXPECT_FALSE(isRegistered(box));
    box->release();
}

TEST_F(SysDialogBoxTest, TwoRequestsOfOneTickEachGetTheirOwnPanelAndAnswer)
{
    panels.answers.push_back(confirmed({ String("/first") }));
    panels.answers.push_back(confirmed({ String("/second") }));
    request(SysDialogBoxOpenFile, "ONE");
    request(SysDialogBoxChooseFolder, "TWO");
    // Both requests are already waiting, so this single tick has to run two panels. The checks do
    // not fix which request goes first, only that the answers differ in identifier and path.
    tick();
    ASSERT_EQ(recorder.answers.size(), 2u);
    EXPECT_EQ(panels.panelCount(), 2);
    // Each answer carries the path of the panel that request ran, whatever the order.
    for (const Answer& answer : recorder.answers)
        EXPECT_EQ(answer.paths.size(), 1u);
    EXPECT_NE(recorder.answers[0].identifier, recorder.answers[1].identifier);
    EXPECT_NE(recorder.answers[0].paths, recorder.answers[1].paths);

    tick();
    EXPECT_EQ(panels.panelCount(), 2) << "a request never runs its panel twice";
}

TEST_F(SysDialogBoxTest, ARequestFromAnotherThreadIsAnsweredOnTheTickingThread)
{
    panels.answers.push_back(confirmed({ String("/from/worker") }));
    std::thread worker([this] { request(SysDialogBoxOpenFile, "WORKER"); });
    // Joining first means the request was fully made on the worker before the tick. The panel
    // count of zero then shows that making it ran no panel there.
    worker.join();
    EXPECT_EQ(panels.panelCount(), 0);
    tick();
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_EQ(recorder.answers[0].thread, std::this_thread::get_id());
    EXPECT_EQ(recorder.answers[0].identifier, String("WORKER"));
}

TEST(GtkFileChooserPanelTest, ASavedNameGetsTheFirstAllowedExtensionUnlessItHasOne)
{
    struct Case {
        const char* chosen;
        std::vector<String> types;
        const char* expected;
    };
    // Extensions match in any letter case, so catalogue.XML stays as it is. words.txt is kept when
    // txt is anywhere in the list, but with xml alone it becomes words.txt.xml: the foreign
    // extension is added to, not replaced. An empty list leaves the name unchanged.
    const Case cases[] = {
        { "/d/catalogue", { String("xml") }, "/d/catalogue.xml" },
        { "/d/catalogue.xml", { String("xml") }, "/d/catalogue.xml" },
        { "/d/catalogue.XML", { String("xml") }, "/d/catalogue.XML" },
        { "/d/words.txt", { String("xml"), String("txt") }, "/d/words.txt" },
        { "/d/words.txt", { String("xml") }, "/d/words.txt.xml" },
        { "/d/any.name", {}, "/d/any.name" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GtkFileChooserPanel::withAllowedExtension(String(c.chosen), c.types), String(c.expected))
            << c.chosen;
}

} // namespace
