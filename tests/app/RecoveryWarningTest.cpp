// The warning after a run that did not quit shows each of its lines whole above its button bar,
// the line that tells what came back from the edits journal too, and in every language of the
// program each line and button shows its text whole.

#include "app/RecoveryWarning.h"

#include "ui/UILanguageScope.h"

#include "core/MessageHandler.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel;

namespace {

// Stands in as a send handler: the warning gets its second button because the pointer is not null,
// and no button is pressed here, so no answer is needed.
class NoAnswers : public MessageHandler {
public:
    void handle(Message*) override { }
};

} // namespace

TEST(RecoveryWarningTest, EachLineStandsAboveTheButtonBarAndEachButtonInIt)
{
    NoAnswers answers;
    const std::vector<String> twoLines { String("It appears that the program did not quit properly."),
        String("It tried to recover its latest valid state.") };
    std::vector<String> threeLines = twoLines;
    threeLines.push_back(String("The changes of 128 items, not yet written to their files, came back and are being written."));
    const struct {
        const char* name;
        std::vector<String> lines;
        MessageHandler* sendHandler;
    } cases[] = {
        { "two lines", twoLines, nullptr },
        { "three lines", threeLines, nullptr },
        { "three lines and a crash log to send", threeLines, &answers },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* warning = new RecoveryWarning(c.lines, c.sendHandler, 6);
        warning->retain();
        ASSERT_NE(warning->bottomGradient, nullptr);
        // Subview frames count from the content view, the bar's frame from the panel. Adding
        // contentTop brings both to the panel's measure: with the content view at 20, a caption
        // ending at 50 ends at 70 there, and that is what must not pass bar.top.
        const float contentTop = warning->contentView->frame().top;
        const Rectangle bar = warning->bottomGradient->frame();
        std::vector<std::string> shown;
        int buttons = 0;
        for (View* view : warning->contentView->subViews()) {
            Rectangle frame = view->frame();
            if (auto* caption = dynamic_cast<Caption*>(view)) {
                shown.push_back(caption->caption().asCString());
                EXPECT_LE(contentTop + frame.bottom, bar.top) << shown.back() << " runs into the button bar";
            } else if (dynamic_cast<Button*>(view)) {
                ++buttons;
                EXPECT_GE(contentTop + frame.top, bar.top) << "a button above the bar";
                EXPECT_LE(contentTop + frame.bottom, bar.bottom) << "a button below the bar";
            }
        }
        std::vector<std::string> expected;
        for (const String& line : c.lines)
            expected.push_back(line.asCString());
        // Comparing the whole list catches a missing, doubled or reordered line, not just a wrong
        // text.
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(buttons, c.sendHandler ? 2 : 1);
        warning->release();
    }
}

TEST(RecoveryWarningTest, EveryLanguageShowsEachLineAndButtonWhole)
{
    test::UILanguageScope scope;
    NoAnswers answers;
    for (orvel_Language language : { orvel_English, orvel_French, orvel_German }) {
        scope.use(language);
        // Has to come after the language is chosen and before linesAfter, so that the warning
        // below is built from this language's texts.
        reconnectTextTableToDefaultLanguage();
        SCOPED_TRACE(currentLanguageCode().asCString());
        for (bool ratingsOnly : { true, false }) {
            auto* warning = new RecoveryWarning(RecoveryWarning::linesAfter({ 128, ratingsOnly }), &answers, 6);
            warning->retain();
            const float panelWidth = warning->frame().right - warning->frame().left;
            ASSERT_NE(warning->bottomGradient, nullptr);
            // Here the bar is moved into the content view's measure instead, so the subview frames
            // below are compared as they are: a bar at 150 over a content view at 20 gives 130.
            const float barTop = warning->bottomGradient->frame().top - warning->contentView->frame().top;
            int captions = 0;
            for (View* view : warning->contentView->subViews()) {
                Rectangle frame = view->frame();
                if (auto* caption = dynamic_cast<Caption*>(view)) {
                    ++captions;
                    // Measures the text as laid out; its width and height are held against the
                    // frame's, not its position.
                    Rectangle text = caption->shownTextBounds();
                    EXPECT_LE(text.right - text.left, frame.right - frame.left) << caption->caption().asCString();
                    EXPECT_LE(text.bottom - text.top, frame.bottom - frame.top) << caption->caption().asCString();
                    EXPECT_LE(frame.bottom, barTop) << caption->caption().asCString() << " runs into the button bar";
                } else if (auto* button = dynamic_cast<Button*>(view)) {
                    EXPECT_LE(button->captionTextWidth(), button->captionTextRoom()) << button->caption().asCString();
                }
                EXPECT_LE(frame.right, panelWidth) << "a view past the panel's right edge";
            }
            // Both settings of ratingsOnly must give three lines. The count also fails a warning
            // without captions, for which the loop would have checked nothing.
            EXPECT_EQ(captions, 3);
            warning->release();
        }
    }
    // The text table is shared by the whole process, so it goes back to English for the tests that
    // follow.
    scope.use(orvel_English);
    reconnectTextTableToDefaultLanguage();
}
