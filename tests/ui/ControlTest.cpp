/*
 * Checks the base control: its clamped numbers and strings, the reports it sends to a handler, its
 * captions by language, and its copies through streams and cloning. Setters store a value first
 * and then, if asked to, report it to the handler, filtered by the message mask. A recording
 * handler keeps what each report said and can call back into the control while it is being told.
 * The serialization tests run once in binary and once in XML form.
 */
#include "render/SyntheticFontTable.h"
#include "ui/UILanguageScope.h"

#include "core/Data.h"
#include "core/MessageHandler.h"
#include "core/RWLockGuards.h"
#include "render/DefaultFont.h"
#include "render/FontImage.h"
#include "ui/Control.h"

#include <gtest/gtest.h>
#include <cmath>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// Copies the fields out of a message, so the tests can look at them after the handler has
// returned. The pointers are plain and hold no references.
struct Report {
    int id;
    int kind;
    Control* control;
    Object* sender;
};

// Keeps what each report said; an optional reaction calls back into the control, as a
// controller that reads the value it was told about does.
class RecordingHandler : public MessageHandler {
public:
    void handle(Message* message) override
    {
        auto* report = dynamic_cast<ControlMessage*>(message);
        // Stops the handler before it uses a message of another type.
        ASSERT_NE(report, nullptr);
        reports.push_back({ report->id(), report->kind, report->control, report->sender() });
        // Runs after the report is stored, so the record is complete even if the reaction changes
        // the control.
        if (reaction)
            reaction(report->control);
    }

    std::vector<Report> reports;
    std::function<void(Control*)> reaction;
};

// Held by a reference, as in a tree, so that releasing deletes it through the pool.
struct HeldControl {
    HeldControl() { control->retain(); }
    ~HeldControl() { control->release(); }
    Control* operator->() const { return control; }
    // Initialised before the constructor's body runs, so the control exists by the time it is
    // retained.
    Control* control { new Control };
};

// Writes the control, rewinds and reads it back. The result is null if reading fails or gives
// another type; otherwise the caller has to retain it and release it later.
Control* roundTrip(Control* control, StreamMode mode)
{
    Data data;
    // The mode is set before anything is written, since the same setting decides how the data is
    // then read.
    data.mode = mode;
    data.writeObject(control);
    data.setPosition(0, StreamFromStart);
    return dynamic_cast<Control*>(data.readObject());
}

} // namespace

TEST(ControlValues, NewValuesAreZeroInTheUnitRangeAndClampOnSetting)
{
    HeldControl c;
    c->setNDoubleValues(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c->doubleValue(i), 0.0);
        EXPECT_EQ(c->doubleMinValue(i), 0.0);
        EXPECT_EQ(c->doubleMaxValue(i), 1.0);
    }
    // The range is 0 to 1, so 5.0 is stored as 1.0, and -2.0 below becomes 0.0.
    c->setDoubleValue(5.0, 1, false);
    EXPECT_EQ(c->doubleValue(1), 1.0);
    c->setDoubleValue(-2.0, 2, false);
    EXPECT_EQ(c->doubleValue(2), 0.0);
    c->setDoubleValue(0.25, 0, false);
    EXPECT_EQ(c->doubleValue(0), 0.25);
    // NaN is no value: the control keeps the one it had.
    c->setDoubleValue(std::nan(""), 0, false);
    EXPECT_EQ(c->doubleValue(0), 0.25);

    // Out of range: getters answer 0, setters change nothing.
    c->setDoubleValue(0.5, 7, false);
    c->setDoubleMaxValue(9.0, 3);
    // One index below the range, the first one past the end, and one far beyond. A maximum of 0.0
    // tells a missing value from a new one, whose maximum is 1.0.
    for (int i : { -1, 3, 7 }) {
        EXPECT_EQ(c->doubleValue(i), 0.0);
        EXPECT_EQ(c->doubleMaxValue(i), 0.0);
        EXPECT_EQ(c->doubleMinValue(i), 0.0);
    }
    // A negative count is taken as zero and removes the three values.
    c->setNDoubleValues(-4);
    EXPECT_EQ(c->nDoubleValues(), 0);
}

TEST(ControlValues, BoundsMoveTheValueOnlyAsFarAsTheyGoAndTheMinimumWins)
{
    HeldControl c;
    c->setNDoubleValues(2);
    // For the setters of bounds, -1 means all values at once, although the getters treat it as an
    // index that does not exist.
    c->setDoubleMaxValue(5.0, -1);
    c->setDoubleValue(0.5, 0, false);
    c->setDoubleValue(3.0, 1, false);

    // The new minimum lifts 0.5 to 2.0 and leaves 3.0 alone, as that is already within 2 to 5.
    c->setDoubleMinValue(2.0, -1);
    EXPECT_EQ(c->doubleMinValue(0), 2.0);
    EXPECT_EQ(c->doubleMinValue(1), 2.0);
    EXPECT_EQ(c->doubleValue(0), 2.0);
    EXPECT_EQ(c->doubleValue(1), 3.0);

    // A maximum below the minimum takes the value with it...
    c->setDoubleMaxValue(-1.0, 0);
    EXPECT_EQ(c->doubleValue(0), -1.0);
    EXPECT_EQ(c->doubleMaxValue(1), 5.0);
    // ...until the next setting, where the minimum wins.
    c->setDoubleValue(0.0, 0, false);
    EXPECT_EQ(c->doubleValue(0), 2.0);
}

TEST(ControlValues, StringValuesAreReplacedByEmptyOnesAndIgnoreBadIndexes)
{
    HeldControl c;
    c->setNStringValues(2);
    c->setStringValue("one", 0, false);
    c->setStringValue("two", 1, false);
    // Index 2 is one past the end, so nothing is stored and the list does not grow.
    c->setStringValue("three", 2, false);
    EXPECT_EQ(c->stringValue(1), String("two"));
    EXPECT_TRUE(c->stringValue(-1).isEmpty());
    EXPECT_TRUE(c->stringValue(2).isEmpty());
    // Asking for the same count again still clears the texts; the call replaces the values and
    // does not merely resize.
    c->setNStringValues(2);
    EXPECT_TRUE(c->stringValue(0).isEmpty());
    EXPECT_TRUE(c->stringValue(1).isEmpty());
}

TEST(ControlMessages, EverySendingSetterReportsOnceAndOnlyForAStoredValue)
{
    HeldControl c;
    RecordingHandler handler;
    c->messageHandler = &handler;
    c->setTag(77);
    c->setNDoubleValues(1);
    c->setNStringValues(1);

    c->setDoubleValue(0.5, 0, true);
    // Storing the same number again still reports: what counts is that a value was stored, not
    // that it changed.
    c->setDoubleValue(0.5, 0, true);
    c->setDoubleValue(0.7, 0, false);
    // No such index, so nothing is stored and no report goes out, even with the send flag set.
    // Index 3 of the strings below behaves the same.
    c->setDoubleValue(0.5, 7, true);
    c->setStringValue("name", 0, true);
    c->setStringValue("name", 3, true);

    // Two numbers and one string were both stored and sent. The 0.7 was stored silently.
    ASSERT_EQ(handler.reports.size(), 3u);
    for (const Report& report : handler.reports) {
        EXPECT_EQ(report.id, -2);
        EXPECT_EQ(report.kind, ControlValueChanged);
        EXPECT_EQ(report.control, c.control);
        // The control is named in its own field of the report; the sender stays null.
        EXPECT_EQ(report.sender, nullptr);
    }
    EXPECT_EQ(handler.reports[0].control->tag(), 77);
}

TEST(ControlMessages, TheMaskSelectsTheKindsThatAreSent)
{
    struct Case {
        int mask;
        std::vector<int> delivered;
    };
    const Case cases[] = {
        { ControlValueChanged, { ControlValueChanged } },
        { ControlValueChanged | ControlTrackingBegan | ControlTrackingEnded,
            { ControlTrackingBegan, ControlValueChanged, ControlTrackingEnded } },
        { 0, {} },
    };
    for (const Case& test : cases) {
        HeldControl c;
        RecordingHandler handler;
        c->messageHandler = &handler;
        c->messageMask = test.mask;
        // The three kinds are sent in this order in each case, so the mask may drop some but must
        // not reorder the rest. The value report passes through the same mask as the others.
        c->sendControlMsg(ControlTrackingBegan);
        c->sendValueChangedMsg();
        c->sendControlMsg(ControlTrackingEnded);
        std::vector<int> kinds;
        for (const Report& report : handler.reports)
            kinds.push_back(report.kind);
        EXPECT_EQ(kinds, test.delivered) << "mask " << test.mask;
    }
    // Without a handler nothing is sent, and nothing breaks.
    HeldControl alone;
    // Asks for a report with no handler set; the setter must simply finish.
    alone->setNDoubleValues(1);
    alone->setDoubleValue(1.0, 0, true);
}

TEST(ControlMessages, AHandlerMayCallBackIntoTheControl)
{
    HeldControl c;
    RecordingHandler handler;
    c->messageHandler = &handler;
    c->setNDoubleValues(2);
    c->setNStringValues(1);
    double seen = -1;
    // Reads and writes the control from inside its own report, which would block if the setter
    // still held its lock while sending. The send flag stays off here, as a reporting setter would
    // start this reaction again without end.
    handler.reaction = [&](Control* control) {
        seen = control->doubleValue(0);
        // A setter without the send flag from inside the report: no lock is held any more.
        control->setDoubleValue(seen, 1, false);
        control->setStringValue("seen", 0, false);
    };
    c->setDoubleValue(0.75, 0, true);
    // The handler already sees the new value, so the value is stored before the report goes out.
    EXPECT_EQ(seen, 0.75);
    EXPECT_EQ(c->doubleValue(1), 0.75);
    EXPECT_EQ(c->stringValue(0), String("seen"));
}

TEST(ControlMessages, TemplateControlsAllGetTheHandlerButThoseThatKeepTheirs)
{
    auto* panel = new View;
    // The panel is the one view the test holds; the others belong to the tree below it.
    panel->retain();
    auto* direct = new Control;
    direct->link(panel);
    auto* group = new View;
    group->link(panel);
    auto* nested = new Control;
    nested->link(group);
    auto* keeper = new Control;
    RecordingHandler own;
    keeper->messageHandler = &own;
    // Marks the one control that must keep its handler. It sits beside the nested one, so the
    // difference comes from the flag and not from the depth.
    keeper->setViewFlags(ViewFlagKeepHandler);
    keeper->link(group);

    RecordingHandler controller;
    // Walks the whole tree below the panel, passing through the plain group to reach the controls
    // inside it.
    panel->setMessageHandlerSubViews(&controller);
    EXPECT_EQ(direct->messageHandler, &controller);
    EXPECT_EQ(nested->messageHandler, &controller);
    EXPECT_EQ(keeper->messageHandler, &own);
    panel->release();
}

TEST(ControlCaptions, AFixedCaptionShowsInEveryLanguageAndALocalisedOneInItsOwn)
{
    test::UILanguageScope language;
    HeldControl c;
    c->setCaption("Open", orvel_English);
    c->setCaption("Ouvrir", orvel_French);
    c->setCaption("Öffnen", orvel_German);
    c->setCaption("Abrir", orvel_Spanish);
    EXPECT_TRUE(c->localizedCaption());
    const std::pair<orvel_Language, const char*> shown[] = {
        { orvel_English, "Open" },
        { orvel_French, "Ouvrir" },
        { orvel_German, "Öffnen" },
        { orvel_Spanish, "Abrir" },
    };
    for (auto [uiLanguage, text] : shown) {
        // The caption is looked up when it is asked for, so changing the interface language is
        // enough and no caption has to be set again.
        language.use(uiLanguage);
        EXPECT_EQ(c->caption(), String(text));
    }

    // Setting a text for any language switches the control to a fixed caption, which then hides
    // the four localised ones.
    c->setCaption("OK", orvel_LanguageAny);
    EXPECT_FALSE(c->localizedCaption());
    for (auto [uiLanguage, text] : shown) {
        language.use(uiLanguage);
        EXPECT_EQ(c->caption(), String("OK"));
    }
    // The other slots keep their texts, unused; a language outside the four changes nothing.
    EXPECT_EQ(c->caption(orvel_German), String("Öffnen"));
    // A value outside the four languages, which must neither overwrite a text nor turn
    // localisation back on.
    c->setCaption("?", orvel_Language(4));
    EXPECT_EQ(c->caption(), String("OK"));
}

class ControlSerialization : public ::testing::TestWithParam<StreamMode> { };

TEST_P(ControlSerialization, EveryFieldComesBack)
{
    HeldControl c;
    c->font = GetDefaultFont(DefaultFontLarge);
    c->setCaption("Play", orvel_English);
    c->setCaption("Lire", orvel_French);
    c->setNDoubleValues(2);
    c->setDoubleMaxValue(10.0, 0);
    c->setDoubleValue(5.0, 0, false);
    // A maximum below the minimum, as setters may leave it: stored and read as it stands.
    c->setDoubleMinValue(0.5, 1);
    c->setDoubleMaxValue(0.25, 1);
    c->setNStringValues(2);
    // Contains characters that have a meaning in XML, so the text form has to escape them to bring
    // them back.
    c->setStringValue("a/b<c>", 1, false);
    c->enabled = false;
    c->messageMask = ControlValueChanged | ControlTrackingEnded;
    c->setTag(12);

    Control* copy = roundTrip(c.control, GetParam());
    ASSERT_NE(copy, nullptr);
    // Held by the test from here on, as the read itself leaves no reference for it to give back.
    copy->retain();
    EXPECT_EQ(copy->typeAsID(), Control::classTypeAsID());
    EXPECT_EQ(copy->font, GetDefaultFont(DefaultFontLarge));
    EXPECT_TRUE(copy->localizedCaption());
    EXPECT_EQ(copy->caption(orvel_French), String("Lire"));
    ASSERT_EQ(copy->nDoubleValues(), 2);
    EXPECT_EQ(copy->doubleValue(0), 5.0);
    EXPECT_EQ(copy->doubleMaxValue(0), 10.0);
    // A reader that limited the stored value again would give 0.5, as the minimum wins when a
    // value is set.
    EXPECT_EQ(copy->doubleValue(1), 0.25);
    EXPECT_EQ(copy->doubleMinValue(1), 0.5);
    EXPECT_EQ(copy->doubleMaxValue(1), 0.25);
    ASSERT_EQ(copy->nStringValues(), 2);
    EXPECT_EQ(copy->stringValue(1), String("a/b<c>"));
    EXPECT_FALSE(copy->enabled);
    EXPECT_EQ(copy->messageMask, ControlValueChanged | ControlTrackingEnded);
    EXPECT_EQ(copy->tag(), 12);
    copy->release();
}

TEST_P(ControlSerialization, AFontThatIsNotBuiltInLeavesTheReadersFontAlone)
{
    HeldControl c;
    test::SyntheticTable table;
    // Built on the table's words, so the table is declared first and outlives the font.
    FontImage other(table.words.data(), 0);
    c->font = &other;
    Data data;
    data.mode = GetParam();
    data.writeObject(c.control);
    data.setPosition(0, StreamFromStart);
    // Read into an existing control, past the container's own framing.
    if (GetParam() == StreamModeBinary) {
        data.setPosition(8, StreamFromStart);
    } else {
        data.findNextXMLBlockType(true);
        data.findNextXMLBlockType(true);
    }
    HeldControl reader;
    // Set beforehand, so the check can tell a font left alone from one replaced or cleared.
    reader->font = GetDefaultFont(DefaultFontSmall);
    reader->deserialize(data);
    // An unknown font is not an error: the rest of the control is still read.
    EXPECT_FALSE(data.hasFailed());
    EXPECT_EQ(reader->font, GetDefaultFont(DefaultFontSmall));
}

TEST_P(ControlSerialization, ACountBeyondTheInputIsDamage)
{
    HeldControl c;
    c->setNDoubleValues(1);
    Data data;
    data.mode = GetParam();
    data.writeObject(c.control);
    std::string bytes(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
    if (GetParam() == StreamModeBinary) {
        // The count comes right before the triple 0.0, 0.0, 1.0 (big-endian doubles).
        const std::string one("\x3F\xF0\0\0\0\0\0\0", 8);
        // A new value is stored as value, minimum and maximum, 0.0, 0.0, 1.0, so the last 1.0 in
        // the bytes is the maximum.
        size_t maximum = bytes.rfind(one);
        ASSERT_NE(maximum, std::string::npos);
        // Sixteen bytes back is the start of the value, and four more reach the first byte of the
        // count. With 0x7F there, a count of 1 becomes 0x7F000001, over two thousand million.
        bytes[maximum - 16 - 4] = 0x7F;
    } else {
        // Only one "<integer>1</integer>" lies between the last caption and the first double.
        size_t doubles = bytes.find("<double>1.0");
        // Searches backwards from the maximum, so the nearest integer before it is the count and
        // not an earlier field that also holds 1.
        size_t count = bytes.rfind("<integer>1</integer>", doubles);
        ASSERT_NE(count, std::string::npos);
        bytes.replace(count, 20, "<integer>99999999</integer>");
    }
    // The changed text can be longer than the original, so the bytes go into a new stream of the
    // right size.
    Data damaged;
    damaged.mode = GetParam();
    damaged.setSize((long long)bytes.size());
    std::memcpy(damaged.bytes(), bytes.data(), bytes.size());
    damaged.setPosition(0, StreamFromStart);
    Object* read = damaged.readObject();
    // The whole object is refused, not returned with as many values as could be read.
    EXPECT_EQ(read, nullptr);
    if (read)
        deleteObject(read);
}

// Runs the parameterised tests in both stream forms and names them, so a failure tells which form
// broke.
INSTANTIATE_TEST_SUITE_P(BothForms, ControlSerialization, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });

TEST(ControlCopies, ACloneHoldsTheSameValuesRangesAndReports)
{
    HeldControl c;
    RecordingHandler handler;
    c->messageHandler = &handler;
    c->messageMask = 52;
    c->font = GetDefaultFont(DefaultFontSmall);
    c->setCaption("Zoom", orvel_LanguageAny);
    c->setNDoubleValues(2);
    c->setDoubleMaxValue(10.0, 0);
    c->setDoubleValue(5.0, 0, false);
    c->setDoubleMinValue(0.5, 1);
    c->setDoubleMaxValue(0.25, 1);
    c->setNStringValues(1);
    c->setStringValue("x", 0, false);
    c->enabled = false;

    // Cloned while the second value has its bounds crossed, which a copy made through the ordinary
    // setter would not keep.
    auto* copy = static_cast<Control*>(c->clone());
    copy->retain();
    EXPECT_EQ(copy->doubleValue(0), 5.0);
    EXPECT_EQ(copy->doubleMinValue(0), 0.0);
    EXPECT_EQ(copy->doubleMaxValue(0), 10.0);
    // Exactly the source's numbers, even where the minimum exceeds the maximum.
    EXPECT_EQ(copy->doubleValue(1), 0.25);
    EXPECT_EQ(copy->doubleMinValue(1), 0.5);
    EXPECT_EQ(copy->stringValue(0), String("x"));
    EXPECT_EQ(copy->caption(), String("Zoom"));
    EXPECT_FALSE(copy->localizedCaption());
    EXPECT_EQ(copy->font, GetDefaultFont(DefaultFontSmall));
    EXPECT_FALSE(copy->enabled);
    EXPECT_EQ(copy->messageMask, 52);
    // Copying reports nothing; the copy reports to the same handler.
    EXPECT_TRUE(handler.reports.empty());
    // The copy is disabled like its source and still reports: the enabled flag does not stop a
    // value set from code.
    copy->setDoubleValue(1.0, 0, true);
    ASSERT_EQ(handler.reports.size(), 1u);
    EXPECT_EQ(handler.reports[0].control, copy);
    copy->release();
}
