#pragma once

#include "core/Listener.h"
#include "core/Lock.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "platform/linux/TextInputClientProtocole.h"
#include "ui/Control.h"
#include "ui/TextFieldSkin.h"

#include <atomic>
#include <map>
#include <vector>

namespace orvel {

class Canvas;
class PullDownMenu;
class UndoAction;

// Suggestion lists of every autofill key changed since they were loaded.
extern std::atomic<bool> autoFillDictionaryDirty;

// A start time stamp (Timer::timeStamp seconds) and whether it was set; read and written by
// the main and the render thread.
struct TextFieldClock {
    std::atomic<double> start { 0.0 };
    std::atomic<bool> running { false };

    void restart(double now)
    {
        start = now;
        running = true;
    }
    double age(double now) const { return now - start.load(); }
};

// The single-line text editor. String value 0 is the text, in UTF-16 units; every position
// is a unit index from 0 to the length. The field keeps a selection (equal ends: a caret),
// takes typed text, editing keys and the window's input method, serves copy, cut, paste and
// select all through the internal clipboard, makes its typing undoable while it has the
// focus, and offers the last texts of its autofill key in a menu.
//
// Input runs on the main thread with the host's view locks held; the render thread blinks
// the caret, scrolls a mouse selection and draws. Both read and change the text and the
// selection under controlLock().
class TextField : public Control,
                  public ApplicationRenderThreadPeriodical,
                  public Listener,
                  public TextInputClientProtocole {
public:
    static constexpr int returnMessageID = -12;
    // Autofill lists keep this many entries, menu titles this many units.
    static constexpr int autoFillListSize = 10;
    static constexpr int autoFillTitleLength = 50;
    static constexpr double undoBurstGap = 0.5;
    static constexpr double repeatClickDelay = 0.5;
    static constexpr float repeatClickDistance = 2.0f;
    static constexpr double caretBlinkPhase = 0.7;
    static constexpr double autoScrollStep = 0.04;

    TextField();
    ~TextField() override;

    // A ready field linked in front of parent's sub-views, taking part in the tab cycle; the
    // parent's list holds the only reference.
    static TextField* createTextField(View* parent, Rectangle frame, Font* font, TextFieldSkin skin, int tag,
        MessageHandler* handler);

    // Geometry (TextFieldGeometry.cpp).
    virtual void scrollToSelection();
    // x of a position in the field, scrolled; cell, when given, receives the position's
    // character box, not scrolled.
    int charToPix(int index, Rectangle* cell) const;
    // The position whose character holds x; a press on a character's right half is before it.
    int pixToChar(int x) const;
    // align < 0 brings index to the left edge of the text area, 0 to its middle, > 0 to its
    // right edge, when it is outside.
    void scrollToIndex(int index, int align);

    virtual void selectAll();
    // Each end clamped into the text; a reversed range is put in order.
    virtual void selectRange(int start, int end);
    virtual void removeAutoRemoveString();
    virtual void displayAutoFill();
    virtual void removeAutoFill();

    // The input method's side (TextFieldInputClient.cpp).
    void insertText(String text) override;
    // selStart and selLength: the input method's selected part, within text.
    void setMarkedText(String text, int selStart, int selLength) override;
    void unmarkText() override;
    bool hasMarkedText() override;
    String stringFromRange(int start, int end) override;
    int stringLength() override;
    void markedRange(int& start, int& end) override;
    void selectedRange(int& start, int& end) override;
    Rectangle firstRectForCharacterRange(int start, int end) override;

    // Editing commands, from keys or from the input method.
    void deleteBackward() override;
    void deleteForward() override;
    void moveLeft() override;
    void moveRight() override;
    void moveUp() override;
    void moveDown() override;
    void moveRightAndModifySelection() override;
    void moveLeftAndModifySelection() override;
    void moveToBeginningOfLine() override;
    void moveToBeginningOfDocument() override;
    void moveToEndOfLine() override;
    void moveToEndOfDocument() override;
    void moveUpAndModifySelection() override;
    void moveDownAndModifySelection() override;
    void insertNewLine() override;
    void insertTab() override;
    void insertBacktab() override;

    // The background of the skin (TextFieldDrawing.cpp).
    virtual void drawBackground(RenderContext*, Rectangle r);
    // Caret blink and mouse auto-scroll, while the field has the focus.
    void renderThreadSpendTime() override;
    // The same step at a given time stamp.
    void stepTimers(double now);
    // Hands the focus to the next sibling, after this one, that is a tab stop.
    virtual void doTabCycle();
    // The same, the other way with Shift+Tab; a text field reached has its text selected.
    void handFocusToSibling(bool backwards);
    // Undo and redo of the field's steps, and the autofill menu's choice.
    void handle(Message*) override;
    // Opens or extends the undo step of the current burst of typing (TextFieldUndo.cpp).
    virtual void undoNoteTextWillChange();
    virtual void processUndoRedo(UndoAction*);

    // The only paths by which typing, deleting, cutting and pasting change the text.
    void insertKeyAtSel(const String& text);
    void removeKeyAtSel(bool backward);

    // The suggestion lists, process-wide (TextFieldAutoFill.cpp).
    static void loadFromPrefsAutofillDictionary();
    static void saveToPrefsAutofillDictionary();
    static void addToAutoFillDictionary(String key, String value);
    // A copy of one key's list, newest first.
    static std::vector<String> autoFillList(const String& key);
    static void clearAutoFillDictionary();

    // Stores the text; the selection is clamped and collapses to its start. A stand-in ends.
    void setStringValue(const String& text, int index, bool send) override;
    // Shows a text that stands in for a value without being one (what several values have in
    // common, say): the field takes the keyboard with it selected, and the first edit replaces
    // it whole, wherever the caret stands, so that no part of it becomes part of a value.
    void showStandIn(const String& text);
    bool showsStandIn() const;

    Object* clone() const override;
    void copyTo(View* target) const override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("CTXF"); }

    bool canBecomeFirstResponder() override;
    bool handleMouseEvent(const Event&) override;
    void enterFirstResponder() override;
    void exitFirstResponder() override;
    void keyDown(const Event&) override;
    void insertText(const Event&) override;
    void handleMenuMessage(int id) override;
    void updateMenuItem(MenuItem*) override;
    void notifyFrameChanged() override;
    void leftMouseDown(const Event&) override;
    void mouseDrag(const Event&) override;
    void leftMouseUp(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;
    void willBeDeleted() override;

    String text() const { return stringValue(0); }
    // The name of the field's undo steps, the same for its whole life.
    String undoGroup() const;
    // Forgets the field's typing steps: its owner replaced the text they refer to.
    void clearUndoGroup();
    // Retained by the field; null until suggestions were first offered.
    PullDownMenu* autoFillMenuNoLock() const { return autoFillMenu; }
    Canvas* textCacheNoLock() const { return textCache; }
    bool isReadOnly() const { return editFlags & TextFieldReadOnly; }

    // Saved fields, written by builders under controlLock() for writing.
    float insets[4] { 3, 1, 3, 1 };
    bool scrollIntoViewOnFocus { false };
    int skin { TextFieldSkinStandard };
    int editFlags { 0 };
    // Horizontal scroll of the text in pixels, never negative.
    std::atomic<int> scrollOffset { 0 };
    // Stored and copied; nothing reads them.
    int extraValue1 { 2 };
    int extraValue2 { 2 };
    String autoFillKey;
    float autoFillMenuOffset[2] { 0, 0 };

    // The edit state, under controlLock().
    std::atomic<int> selStart { 0 };
    std::atomic<int> selEnd { 0 };
    // Where the current mouse selection began; the render tick extends from it too.
    std::atomic<int> dragAnchor { 0 };
    // The input method's composition and its selected part; -1 when there is none.
    int markedStart { -1 };
    int markedEnd { -1 };
    int markedSelStart { -1 };
    int markedSelEnd { -1 };
    // Placeholders cut out of the text when the field gains the focus; filled by the owner.
    std::vector<String> autoRemoveStrings;

    std::atomic<bool> focused { false };
    std::atomic<bool> caretVisible { true };
    TextFieldClock caretClock;
    std::atomic<bool> textCacheDirty { false };
    // The previous left press, which makes the next one a double or triple press.
    double lastClickTime { 0 };
    float lastClickX { -1 };
    float lastClickY { -1 };
    std::atomic<float> lastMouseX { 0 };
    // -1, 0 or +1 while a mouse selection runs past the left or right edge.
    std::atomic<float> autoScrollDirection { 0 };
    TextFieldClock autoScrollClock;
    // When the last change joined or opened an undo step; under undoLock.
    double lastUndoNoteTime { 0 };

protected:
    // Moves the caret into its visible phase for a full blink.
    void resetCaret();
    // Value changed, unless the field reports on exit or on Return.
    void reportTyping();
    bool reportsOnlyAtEnd() const { return editFlags & (TextFieldSendOnExit | TextFieldSendOnReturn); }
    // Closes and unlinks an open suggestion menu.
    void closeAutoFillMenu();
    void sendReturnMessage();
    float fieldWidth() const;
    float fieldHeight() const;
    // Top of the text line, in the field's coordinates.
    int textLineTop() const;
    void extendSelectionTo(int c);

private:
    void detach();
    void openAutoFillMenu(const std::vector<MenuItem>& items);
    void chooseAutoFill(int index);
    void selectRunAt(int c);
    void drawHighlights(RenderContext*, float width, float height);
    void drawTextLine(RenderContext*, float width, float height);
    void dropTextCache();

    Canvas* textCache { nullptr };
    PullDownMenu* autoFillMenu { nullptr };
    Lock autoFillMenuLock;
    String autoFillBaseText;
    Lock undoLock;
    UndoAction* pendingUndoAction { nullptr };
    // The text is a stand-in (showStandIn); under controlLock().
    bool m_standIn { false };
    // Under controlLock() for writing: a stand-in becomes the selection the next edit replaces.
    void takeStandInAsSelection(int length);
};

} // namespace orvel
