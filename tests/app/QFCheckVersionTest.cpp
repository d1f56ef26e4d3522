#include "platform/LocalHTTPServer.h"
#include "platform/TemporaryFolder.h"

#include "app/QFApp.h"
#include "app/QFCheckVersion.h"
#include "app/QFFloatingViewCheckVersion.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

class QFCheckVersionTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        Preferences::init();
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
    }

    void TearDown() override
    {
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
        Preferences::cleanup();
    }

    // The check against a server that answers with the status and body, or never answers.
    void checkAgainst(int status, const std::string& body, bool manual, bool answers = true)
    {
        LocalHTTPServer server(status, body, answers);
        Preferences::setStringValue("UpdateServerAddress", String(server.url("").c_str()));
        WebRequestLimits limits;
        limits.totalSeconds = 0.5;
        QFCheckVersion::check(&application, root, manual, limits);
        if (answers) {
            EXPECT_EQ(server.request().rfind("GET /fd/qf/externGrabVersion.php HTTP/1.1\r\n", 0), 0u);
        }
    }

    // What the root shows: "update 17", "up to date", "nothing" or "several".
    std::string shown() const
    {
        ReadLockHold hold(View::structLock());
        const std::list<View*>& views = root->subViews();
        if (views.empty())
            return "nothing";
        if (views.size() > 1)
            return "several";
        if (auto* window = dynamic_cast<QFFloatingViewCheckVersion*>(views.front()))
            return "update " + std::to_string(window->newVersion);
        if (dynamic_cast<FloatingQuickMessageView*>(views.front()))
            return "up to date";
        return "other";
    }

    QFFloatingViewCheckVersion* updateWindow() const
    {
        return root->subViews().empty() ? nullptr : dynamic_cast<QFFloatingViewCheckVersion*>(root->subViews().front());
    }

    static Button* buttonTagged(View* window, int tag)
    {
        auto* content = static_cast<FloatingView*>(window)->contentView;
        for (View* view : content->subViews()) {
            auto* button = dynamic_cast<Button*>(view);
            if (button && button->tag() == tag)
                return button;
        }
        return nullptr;
    }

    static std::vector<std::string> captionsIn(View* window)
    {
        std::vector<std::string> texts;
        for (View* view : static_cast<FloatingView*>(window)->contentView->subViews()) {
            if (auto* caption = dynamic_cast<Caption*>(view))
                texts.push_back(caption->caption().asCString());
        }
        return texts;
    }

    static void press(QFFloatingViewCheckVersion* window, int tag)
    {
        ControlMessage report(ControlValueChanged, buttonTagged(window, tag));
        window->handle(&report);
    }

    TemporaryFolder home;
    QFApp application;
    RootView* root { nullptr };
};

TEST_F(QFCheckVersionTest, WithoutAServerSetNothingIsAskedAndNothingShown)
{
    EXPECT_EQ(QFCheckVersion::serverAddress(), String());
    QFCheckVersion::check(&application, root, true, WebRequestLimits());
    EXPECT_EQ(shown(), "nothing");
}

TEST_F(QFCheckVersionTest, TheServersAnswerDecidesWhatTheCheckShows)
{
    struct Case {
        const char* what;
        int status;
        std::string body;
        int skipped;
        bool manual;
        const char* shown;
    } cases[] = {
        { "newer, silent", 200, "<VERSION>17<VERSION>", 0, false, "update 17" },
        { "newer with text and blanks around", 200, "build:<VERSION> 17 \n<VERSION>end", 0, false, "update 17" },
        { "newer but skipped, silent", 200, "<VERSION>17<VERSION>", 17, false, "nothing" },
        { "newer but skipped, manual", 200, "<VERSION>17<VERSION>", 17, true, "update 17" },
        { "newer than the skipped one", 200, "<VERSION>18<VERSION>", 17, false, "update 18" },
        { "same, silent", 200, "<VERSION>16<VERSION>", 0, false, "nothing" },
        { "same, manual", 200, "<VERSION>16<VERSION>", 0, true, "up to date" },
        { "older, manual", 200, "<VERSION>3<VERSION>", 0, true, "up to date" },
        { "not a number counts as 0", 200, "<VERSION>seventeen<VERSION>", 0, true, "up to date" },
        { "one marker", 200, "<VERSION>17", 0, true, "nothing" },
        { "three markers", 200, "<VERSION>17<VERSION>18<VERSION>", 0, true, "nothing" },
        { "empty answer", 200, "", 0, true, "nothing" },
        { "not found", 404, "<VERSION>17<VERSION>", 0, true, "nothing" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Preferences::setIntegerValue("SkipOnlineVersion", test.skipped);
        checkAgainst(test.status, test.body, test.manual);
        EXPECT_EQ(shown(), test.shown);
        root->deleteAllSubViews();
    }
}

TEST_F(QFCheckVersionTest, ACheckRunsOnItsOwnThreadAndLinksItsWindowFromThere)
{
    LocalHTTPServer server(200, "<VERSION>17<VERSION>");
    Preferences::setStringValue("UpdateServerAddress", String(server.url("").c_str()));
    new QFCheckVersion(&application, root, false);
    for (int wait = 0; wait < 500 && shown() == "nothing"; ++wait)
        usleep(10'000);
    EXPECT_EQ(shown(), "update 17");
}

TEST_F(QFCheckVersionTest, AServerThatNeverAnswersEndsTheCheckSilentlyInTheTimeOut)
{
    checkAgainst(200, "", true, false);
    EXPECT_EQ(shown(), "nothing");
}

TEST_F(QFCheckVersionTest, TheWindowsNameTheApplication)
{
    checkAgainst(200, "<VERSION>16<VERSION>", true);
    ASSERT_EQ(shown(), "up to date");
    auto* box = static_cast<FloatingQuickMessageView*>(root->subViews().front());
    EXPECT_EQ(box->frame(), (Rectangle { 243, 316.5f, 757, 483.5f })) << "centred in the window";
    EXPECT_EQ(box->caption().asCString(), "Quillframe Update");
    EXPECT_EQ(captionsIn(box), (std::vector<std::string> { "You are up to date!" }));
    EXPECT_NE(buttonTagged(box, FloatingViewCloseButtonTag), nullptr);
    root->deleteAllSubViews();

    checkAgainst(200, "<VERSION>17<VERSION>", false);
    QFFloatingViewCheckVersion* window = updateWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->caption().asCString(), "Quillframe Update");
    EXPECT_EQ(captionsIn(window), (std::vector<std::string> { "A new version of Quillframe is available!" }));
    struct Expected {
        int tag;
        const char* text;
    } buttons[] = { { 0, "Download" }, { 1, "Later" }, { 2, "Skip this version" } };
    Rectangle content = window->contentView->frame();
    for (const Expected& expected : buttons) {
        Button* button = buttonTagged(window, expected.tag);
        ASSERT_NE(button, nullptr) << expected.text;
        EXPECT_EQ(button->caption().asCString(), expected.text);
        EXPECT_EQ(button->frame().bottom, content.bottom - content.top - 5) << "on the bottom row";
    }
    EXPECT_EQ(window->defaultButton(), nullptr);
}

TEST_F(QFCheckVersionTest, LaterAndSkipCloseTheWindowAndOnlySkipIsRemembered)
{
    checkAgainst(200, "<VERSION>17<VERSION>", false);
    press(updateWindow(), QFFloatingViewCheckVersion::LaterButton);
    EXPECT_EQ(shown(), "nothing");
    EXPECT_FALSE(Preferences::valueExists("SkipOnlineVersion"));

    checkAgainst(200, "<VERSION>17<VERSION>", false);
    press(updateWindow(), QFFloatingViewCheckVersion::SkipButton);
    EXPECT_EQ(shown(), "nothing");
    EXPECT_EQ(Preferences::integerValue("SkipOnlineVersion", 0), 17);
    checkAgainst(200, "<VERSION>17<VERSION>", false);
    EXPECT_EQ(shown(), "nothing");
    EXPECT_FALSE(application.quitRequested);
}

TEST_F(QFCheckVersionTest, DownloadKeepsThePageOfTheUILanguageAndAsksToQuitUnlessQuittingIsBlocked)
{
    struct Case {
        orvel_Language language;
        bool blocked;
        const char* page;
    } cases[] = {
        { orvel_English, false, "/fd/qf/index.php?lang=en" },
        { orvel_French, false, "/fd/qf/index.php?lang=fr" },
        { orvel_German, true, "/fd/qf/index.php?lang=de" },
        { orvel_Spanish, false, "/fd/qf/index.php?lang=en" },
    };
    for (const Case& test : cases) {
        setDefaultLanguage(test.language);
        application.quitRequested = false;
        application.quitBlocked = test.blocked ? 1 : 0;
        application.downloadAddress = String();
        checkAgainst(200, "<VERSION>20<VERSION>", true);
        std::string server = Preferences::stringValue("UpdateServerAddress", "").asCString();
        press(updateWindow(), QFFloatingViewCheckVersion::DownloadButton);
        EXPECT_EQ(shown(), "nothing");
        EXPECT_EQ(application.downloadAddress.asCString(), server + test.page);
        EXPECT_EQ(application.quitRequested.load(), !test.blocked);
    }
    application.quitBlocked = 0;
}

} // namespace
