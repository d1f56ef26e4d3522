/*
 * Gives the text field tests a small window, a field in it, and a font simple enough to compute
 * every position by hand. Tests build events with the helper functions and pass them straight to
 * the field, with no event loop in between. What the field sends goes to a handler that logs it as
 * strings, and its undo steps go to a history that belongs to the test alone. SetUp() and
 * TearDown() pair up the references and the global undo manager around each test.
 */
#pragma once

#include "core/Message.h"
#include "core/MessageHandler.h"
#include "core/UndoManager.h"
#include "platform/linux/Event.h"
#include "render/Font.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel::test {

// A font whose every character is 6 pixels wide (a tab three spaces) and whose lines are 12
// high, so that positions can be computed by hand. It draws nothing.
class FixedWidthFont : public Font {
public:
    static constexpr int charWidth = 6;
    static constexpr int lineHeight = 12;

    void drawString(Canvas*, int32_t, int32_t, const String&, BlendFunc, BlendFunc, uint32_t) const override { }
    void drawStringInRect(Canvas*, Rectangle, const String&, TextWrap, TextAlignement, BlendFunc, BlendFunc,
        uint32_t) const override
    {
    }
    String stringForWidth(const String& text, int32_t) const override { return text; }
    // The width limit and wrapping are ignored: the result is one line, however long the text.
    Rectangle stringRect(const String& text, int32_t, TextWrap, LineRanges*) const override
    {
        return { 0, 0, float(stringWidth(text)), float(lineHeight) };
    }
    // One entry per UTF-16 unit, so a surrogate pair measures two characters, 12 pixels.
    void stringWidthTable(const String& text, std::vector<int32_t>& widths) const override
    {
        widths.clear();
        for (int i = 0; i < text.length(); ++i)
            widths.push_back(unitWidth(text.unitAt(i)));
    }
    // Yields length() + 1 offsets starting with 0: "ab" gives 0, 6, 12. The leading 0 lets
    // stringWidth() take back() even for an empty text.
    void stringCharOffsets(const String& text, std::vector<int32_t>& offsets) const override
    {
        offsets.assign(1, 0);
        for (int i = 0; i < text.length(); ++i)
            offsets.push_back(offsets.back() + unitWidth(text.unitAt(i)));
    }
    int32_t stringWidth(const String& text) const override
    {
        std::vector<int32_t> offsets;
        stringCharOffsets(text, offsets);
        return offsets.back();
    }
    int32_t height() const override { return lineHeight; }

private:
    static int32_t unitWidth(uint16_t unit) { return unit == '\t' ? 3 * charWidth : charWidth; }
};

// Every report a field sends, in order: "value" with the text at that moment, or "return".
class FieldReports : public MessageHandler {
public:
    void handle(Message* message) override
    {
        // The cast is unchecked, so this handler may be given to controls only, and the value
        // branch below further requires the sender to be a TextField.
        auto* report = static_cast<ControlMessage*>(message);
        if (message->id() == TextField::returnMessageID) {
            entries.push_back("return");
            returnControls.push_back(report->control);
            return;
        }
        auto* field = static_cast<TextField*>(report->control);
        // The text is read while the message is handled, which is how a test can tell whether a
        // report came before or after a change.
        entries.push_back("value:" + field->text().asCString());
    }
    std::vector<std::string> entries;
    std::vector<Control*> returnControls;
};

inline Event keyEvent(const char* key, int modifiers = 0)
{
    Event event;
    event.type = KeyDown;
    event.key = key;
    event.modifiers = modifiers;
    return event;
}

inline Event typed(const char* text)
{
    Event event;
    event.type = InsertText;
    event.key = text;
    return event;
}

// The coordinates are relative to the field; the default y of 10 is the middle of its 20 pixels.
inline Event pointer(int type, double localX, double localY = 10)
{
    Event event;
    event.type = type;
    event.localX = localX;
    event.localY = localY;
    return event;
}

// A 400 x 300 window holding one field of 100 x 20 at (10, 10), with the fixed-width font, a
// report log as its handler and a history of its own as the current undo manager.
class TextFieldTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 400, 300 });
        history = new UndoManager;
        history->retain();
        UndoManager::setCurrentUndoManager(history);
        // The rectangle is left, top, right, bottom. The field gets pointers to the font and the
        // report log, which are members of the fixture and therefore outlive TearDown().
        field = TextField::createTextField(root, { 10, 10, 110, 30 }, &font, TextFieldSkinStandard, 7, &reports);
    }

    void TearDown() override
    {
        // The focus goes while the field still exists, because leaving it can still change the
        // field and send a report.
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
        UndoManager* main = UndoManager::mainUndoManager();
        // The main manager is made current again before the last release of the test's own
        // history.
        UndoManager::setCurrentUndoManager(main);
        main->release();
        history->release();
    }

    // A new text collapses the selection, so the range is set second. Nothing is reported.
    void setText(const char* text, int start, int end)
    {
        field->setStringValue(text, 0, false);
        field->selectRange(start, end);
    }

    void focus() { root->setFirstResponder(field); }

    std::string text() const { return field->text().asCString(); }
    // These are two separate loads: while another thread edits, the pair is consistent only under
    // the field's lock.
    std::pair<int, int> selection() const { return { field->selStart.load(), field->selEnd.load() }; }

    FixedWidthFont font;
    FieldReports reports;
    RootView* root { nullptr };
    UndoManager* history { nullptr };
    TextField* field { nullptr };
};

} // namespace orvel::test
