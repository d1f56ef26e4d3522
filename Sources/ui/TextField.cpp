#include "ui/TextField.h"

#include "core/MenuMessage.h"
#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "core/Timer.h"
#include "core/UndoAction.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/Window.h"
#include "render/Canvas.h"
#include "ui/Clipboard.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"

#include <algorithm>
#include <vector>

namespace orvel {

namespace {

class TextFieldFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new TextField; }
};

TextFieldFactory textFieldFactory { "textfield", TextField::classTypeAsID() };

// Shared by handleMenuMessage and updateMenuItem; ids other than these four go on to View.
constexpr int copyCommand = -100;
constexpr int cutCommand = -101;
constexpr int pasteCommand = -102;
constexpr int selectAllCommand = -103;

// First half of a UTF-16 pair. The character U+1F600, for one, is stored as D83D followed by DE00.
bool isHighSurrogate(uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(uint16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// One character before or after a position: a surrogate pair is never split, so that no
// edit leaves half a character that UTF-8 cannot hold.
int previousPosition(const String& text, int index)
{
    if (index <= 0)
        return 0;
    // Two units must lie before the position for a pair to fit. With the caret at 2, right after a
    // pair that opens the text, the result is 0 and not 1.
    if (index >= 2 && isLowSurrogate(text.unitAt(index - 1)) && isHighSurrogate(text.unitAt(index - 2)))
        return index - 2;
    return index - 1;
}

int nextPosition(const String& text, int index)
{
    // At or past the end the position stays at the length, so moving right there changes nothing.
    if (index >= text.length())
        return text.length();
    if (isHighSurrogate(text.unitAt(index)) && isLowSurrogate(text.unitAt(index + 1)))
        return index + 2;
    return index + 1;
}

// The Control's own store, without the selection rules of TextField::setStringValue.
void storeText(TextField& field, const String& text)
{
    // The qualified call skips the virtual override, which would collapse the selection and take
    // the control lock for itself. The edits that use this hold that lock, set the selection on
    // their own and report later, hence the false.
    field.Control::setStringValue(text, 0, false);
}

} // namespace

TextField::TextField()
{
    setNStringValues(1);
}

TextField::~TextField()
{
    // The render tick and the broadcasters are cut off before the cache, the menu and the undo
    // state they could reach are let go.
    detach();
    dropTextCache();
    if (autoFillMenu) {
        autoFillMenu->unlink();
        autoFillMenu->release();
        autoFillMenu = nullptr;
    }
    if (pendingUndoAction) {
        pendingUndoAction->release();
        pendingUndoAction = nullptr;
    }
    clearUndoGroup();
}

void TextField::willBeDeleted()
{
    // Before any destructor runs: neither the render tick nor an undo step may reach a field
    // that is partly gone.
    detach();
    Control::willBeDeleted();
}

// Closes the two ways in which calls still arrive: the periodic call on the render thread,
// registered on focus, and messages from broadcasters.
void TextField::detach()
{
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
    removeFromAllBroadcasters();
}

String TextField::classTypeAsString()
{
    return "textfield";
}

String TextField::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID TextField::typeAsID() const
{
    return classTypeAsID();
}

// Makes a field ready for use. The frame is set before linking, so that the field joins its parent
// at its final place, and the tab stop lets handFocusToSibling reach it.
TextField* TextField::createTextField(View* parent, Rectangle frame, Font* font, TextFieldSkin skin, int tag,
    MessageHandler* handler)
{
    auto* field = new TextField;
    {
        WriteLockHold hold(field->controlLock());
        field->skin = skin;
    }
    field->refresh(false);
    field->setTag(tag);
    {
        WriteLockHold hold(field->controlLock());
        field->messageHandler = handler;
    }
    {
        WriteLockHold hold(field->controlLock());
        field->font = font;
    }
    field->setFrame(frame);
    field->link(parent);
    field->setTabStop(true);
    return field;
}

// Small steps shared by the operations.

void TextField::resetCaret()
{
    // Shown at once with the blink clock restarted, so the caret does not vanish in the middle of
    // typing or moving.
    caretVisible = true;
    caretClock.restart(Timer::timeStamp());
}

// Reports an edit as it happens, unless the field reports only at the end; then insertNewLine and
// exitFirstResponder send the value if their flags ask for it.
void TextField::reportTyping()
{
    if (!reportsOnlyAtEnd())
        sendValueChangedMsg();
}

void TextField::sendReturnMessage()
{
    MessageHandler* handler = nullptr;
    {
        // The handler is copied under the lock and called without it, so it can change the field's
        // text from inside the call.
        ReadLockHold hold(controlLock());
        handler = messageHandler;
    }
    if (!handler || !(messageMask & ControlValueChanged))
        return;
    // The kind stays unset: receivers tell this report apart by its id.
    ControlMessage returnMessage(0, this, returnMessageID);
    handler->handle(&returnMessage);
}

// Editing.

void TextField::insertKeyAtSel(const String& inserted)
{
    if (isReadOnly())
        return;
    // Noted before the text changes, while the old text can still be read.
    undoNoteTextWillChange();
    {
        WriteLockHold hold(controlLock());
        String t = stringValue(0);
        takeStandInAsSelection(t.length());
        // The stored selection may reach past the text. The start is held within the text and the
        // end at or after the start, so the length removed is not negative. In hello with 1 to 3
        // selected, typing X gives hXlo and the caret at 2.
        int start = std::clamp(selStart.load(), 0, t.length());
        int end = std::clamp(selEnd.load(), start, t.length());
        if (start < end)
            t.removeRange(start, end - start);
        t.insert(inserted, start);
        storeText(*this, t);
        selStart = start + inserted.length();
        selEnd = selStart.load();
        textCacheDirty = true;
    }
    // Sent once the lock is released, with text and selection already agreeing.
    reportTyping();
    refresh(false);
}

// Deletes the selection or, if it is empty, one character before or after the caret. A read-only
// field, an empty text and a caret with nothing on the wanted side all return without a report.
void TextField::removeKeyAtSel(bool backward)
{
    if (isReadOnly())
        return;
    bool emptied = false;
    {
        WriteLockHold hold(controlLock());
        String t = stringValue(0);
        takeStandInAsSelection(t.length());
        if (t.isEmpty())
            return;
        undoNoteTextWillChange();
        int start = std::clamp(selStart.load(), 0, t.length());
        int end = std::clamp(selEnd.load(), start, t.length());
        if (start == end) {
            if (backward) {
                if (start == 0)
                    return;
                // Widens the empty selection by a whole character: behind a surrogate pair at the
                // caret position 2, start becomes 0 and both units go.
                start = previousPosition(t, start);
            } else {
                if (start >= t.length())
                    return;
                end = nextPosition(t, start);
            }
        }
        t.removeRange(start, end - start);
        storeText(*this, t);
        selStart = start;
        selEnd = start;
        emptied = t.isEmpty();
        textCacheDirty = true;
    }
    // Emptying the field offers every suggestion again. The menu links itself into the tree,
    // which is not done while holding the field's lock.
    if (emptied)
        displayAutoFill();
    reportTyping();
    refresh(false);
}

void TextField::deleteBackward()
{
    resetCaret();
    removeKeyAtSel(true);
    scrollToSelection();
}

void TextField::deleteForward()
{
    resetCaret();
    removeKeyAtSel(false);
    scrollToSelection();
}

// Moves. The selection keeps no anchor: leftward moves change its start, rightward ones its
// end.

namespace {

// Runs one change of the selection under the write lock, handing it the current text to measure
// against. The redraw and the scrolling follow after the lock is released.
template<typename Change>
void moveSelection(TextField& field, Change change)
{
    {
        WriteLockHold hold(field.controlLock());
        String t = field.stringValue(0);
        change(t);
    }
    field.refresh(false);
    field.scrollToSelection();
}

} // namespace

void TextField::moveLeft()
{
    resetCaret();
    moveSelection(*this, [this](const String& t) {
        // The limit to the length matters when the text has become shorter than the stored index.
        // From a selection of 2 to 5 the caret goes to 1, one before its start.
        selStart = previousPosition(t, std::min(selStart.load(), t.length()));
        selEnd = selStart.load();
    });
}

void TextField::moveRight()
{
    resetCaret();
    moveSelection(*this, [this](const String& t) {
        selStart = nextPosition(t, std::max(selStart.load(), 0));
        selEnd = selStart.load();
    });
}

// With a single line, up means the start of the text, so the moves to the beginning of the line
// and the document share this.
void TextField::moveUp()
{
    resetCaret();
    moveSelection(*this, [this](const String&) {
        selStart = 0;
        selEnd = 0;
    });
}

// The counterpart of moveUp: down means the end of the text, for the line and the document alike.
void TextField::moveDown()
{
    resetCaret();
    moveSelection(*this, [this](const String& t) {
        selStart = t.length();
        selEnd = t.length();
    });
}

// Only the start moves, so 3 to 5 becomes 2 to 5. Shift with the left or right arrow widens the
// selection and does not shrink it again.
void TextField::moveLeftAndModifySelection()
{
    resetCaret();
    moveSelection(*this,
        [this](const String& t) { selStart = previousPosition(t, std::min(selStart.load(), t.length())); });
}

void TextField::moveRightAndModifySelection()
{
    resetCaret();
    moveSelection(*this, [this](const String& t) { selEnd = nextPosition(t, std::max(selEnd.load(), 0)); });
}

void TextField::moveUpAndModifySelection()
{
    resetCaret();
    moveSelection(*this, [this](const String&) { selStart = 0; });
}

// The start stays where it is and the end jumps to the text's length.
void TextField::moveDownAndModifySelection()
{
    resetCaret();
    moveSelection(*this, [this](const String& t) { selEnd = t.length(); });
}

void TextField::moveToBeginningOfLine()
{
    moveUp();
}

void TextField::moveToBeginningOfDocument()
{
    moveUp();
}

void TextField::moveToEndOfLine()
{
    moveDown();
}

void TextField::moveToEndOfDocument()
{
    moveDown();
}

// Keys and typed text.

void TextField::keyDown(const Event& event)
{
    resetCaret();
    bool shift = event.modifiers & 0x10;
    const String& key = event.key;
    // Only editing and movement keys are handled here. Others just reset the caret and scroll,
    // since typed characters come in through insertText.
    if (key == "UPARROW")
        shift ? moveUpAndModifySelection() : moveUp();
    else if (key == "DOWNARROW")
        shift ? moveDownAndModifySelection() : moveDown();
    else if (key == "LEFTARROW")
        shift ? moveLeftAndModifySelection() : moveLeft();
    else if (key == "RIGHTARROW")
        shift ? moveRightAndModifySelection() : moveRight();
    else if (key == "ENTER" || key == "RETURN")
        insertNewLine();
    else if (key == "BACKSPACE")
        removeKeyAtSel(true);
    else if (key == "DELETE")
        removeKeyAtSel(false);
    else if (key == "TAB")
        shift ? handFocusToSibling(true) : doTabCycle();
    scrollToSelection();
}

// Inserts the event's whole key string, which may be longer than one unit, and then closes the
// suggestions.
void TextField::insertText(const Event& event)
{
    resetCaret();
    insertKeyAtSel(event.key);
    scrollToSelection();
    closeAutoFillMenu();
}

void TextField::closeAutoFillMenu()
{
    std::lock_guard guard(autoFillMenuLock);
    // The menu is taken out of the view tree but not released, so it can be shown again; the
    // destructor gives it up.
    if (autoFillMenu && autoFillMenu->linked()) {
        autoFillMenu->setDown(false);
        autoFillMenu->unlink();
    }
}

// Gives up the focus first, with its locks held only for that step. The three flags are then
// checked one by one, so a field may send its value, pass the focus on and send the return message
// for a single key.
void TextField::insertNewLine()
{
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        if (RootView* root = rootView())
            root->setFirstResponder(nullptr);
    }
    if (editFlags & TextFieldSendOnReturn)
        sendValueChangedMsg();
    if (editFlags & TextFieldTabOnReturn)
        doTabCycle();
    if (editFlags & TextFieldReturnMessage)
        sendReturnMessage();
}

void TextField::insertTab()
{
    doTabCycle();
}

void TextField::insertBacktab()
{
    handFocusToSibling(true);
}

void TextField::doTabCycle()
{
    handFocusToSibling(false);
}

// Moves the focus to the next sibling that is a tab stop, wrapping around at the end; backwards
// walks the reversed list. Among A, this field and C, where C is no tab stop, going forwards skips
// C, wraps and reaches A. A field that is not a tab stop itself passes nothing on.
void TextField::handFocusToSibling(bool backwards)
{
    if (!tabStop())
        return;
    TextField* reachedField = nullptr;
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        View* super = superView();
        RootView* root = rootView();
        if (!super || !root)
            return;
        std::vector<View*> siblings(super->subViews().begin(), super->subViews().end());
        if (backwards)
            std::reverse(siblings.begin(), siblings.end());
        auto self = std::find(siblings.begin(), siblings.end(), static_cast<View*>(this));
        if (self == siblings.end())
            return;
        for (auto it = std::next(self);; ++it) {
            if (it == siblings.end())
                it = siblings.begin();
            // Back at the start means no other sibling takes the focus, and this ends the
            // otherwise endless loop.
            if (*it == this)
                return;
            if ((*it)->tabStop()) {
                root->setFirstResponder(*it);
                auto* field = dynamic_cast<TextField*>(*it);
                // Counted as reached only if the root really made it first responder.
                if (field && root->firstResponder() == field) {
                    // Kept while the locks are let go: a pane may rebuild its rows meanwhile.
                    field->retain();
                    reachedField = field;
                }
                break;
            }
        }
    }
    // A field reached from the keys is typed over, as on every desktop: a word typed into a
    // field holding others replaces them rather than joining the first of them.
    if (reachedField) {
        reachedField->selectAll();
        reachedField->release();
    }
}

// Focus.

bool TextField::canBecomeFirstResponder()
{
    return true;
}

bool TextField::handleMouseEvent(const Event& event)
{
    return event.type == LeftMouseDown;
}

void TextField::enterFirstResponder()
{
    // Paired with the unregistering in exitFirstResponder: the periodic call runs only for a field
    // that has the focus.
    ApplicationService::registerRenderThreadPeriodical(this);
    focused = true;
    resetCaret();
    removeAutoRemoveString();
    // Typing replaces a stand-in: shown selected, it says so.
    if (showsStandIn())
        selectAll();
    if (scrollIntoViewOnFocus) {
        if (View* super = superView())
            super->scrollToRect(frame());
    }
    displayAutoFill();
    if (RootView* root = rootView()) {
        if (Window* window = root->window())
            window->startTextEdit(this);
    }
    refresh(false);
}

void TextField::exitFirstResponder()
{
    // An uncommitted composition is dropped before anything reads or reports the text.
    unmarkText();
    if ((editFlags & TextFieldHideOnExit) && isVisible())
        setVisible(false);
    removeAutoFill();
    focused = false;
    ApplicationService::unregisterRenderThreadPeriodical(this);
    refresh(false);
    if (editFlags & TextFieldSendOnExit)
        sendValueChangedMsg();
    clearUndoGroup();
    // Caret and view go back to the start, so that a field left at the end of a long text shows
    // its beginning.
    selectRange(0, 0);
    scrollToSelection();
    if (RootView* root = rootView()) {
        if (Window* window = root->window())
            window->endTextEdit();
    }
}

// Cuts the first match of each placeholder out of a copy of the text; empty placeholders are
// skipped. The copy is stored only if something was cut, and only after the read lock is released,
// since setStringValue takes the write lock.
void TextField::removeAutoRemoveString()
{
    String copy = text();
    bool removed = false;
    {
        ReadLockHold hold(controlLock());
        for (const String& placeholder : autoRemoveStrings) {
            if (placeholder.isEmpty())
                continue;
            int at = copy.find(placeholder);
            if (at >= 0) {
                copy.removeRange(at, placeholder.length());
                removed = true;
            }
        }
    }
    if (removed)
        setStringValue(copy, 0, !reportsOnlyAtEnd());
}

// The text and the selection.

void TextField::setStringValue(const String& value, int index, bool send)
{
    if (index != 0) {
        Control::setStringValue(value, index, send);
        return;
    }
    // Compared before the store below overwrites the old text.
    bool sameText = stringValue(0) == value;
    Control::setStringValue(value, index, false);
    {
        WriteLockHold hold(controlLock());
        int length = value.length();
        // Both ends are brought inside the new text: a selection of 2 to 6 becomes 2 to 4 when the
        // text shrinks to 4 units.
        selStart = std::min(selStart.load(), length);
        selEnd = std::min(selEnd.load(), length);
        // The text it shows given again (a pane refreshed as values arrive) keeps the user's
        // selection, so that what is typed next still replaces it.
        bool refreshed = sameText && !m_standIn;
        if (selStart < selEnd && !refreshed)
            selEnd = selStart.load();
        textCacheDirty = true;
        m_standIn = false;
    }
    // Reported once the field is in its new state: the handler may show a stand-in in it.
    if (send)
        sendValueChangedMsg();
}

void TextField::showStandIn(const String& text)
{
    setStringValue(text, 0, false);
    {
        WriteLockHold hold(controlLock());
        m_standIn = true;
        if (focused) {
            selStart = 0;
            selEnd = text.length();
        }
    }
    refresh(false);
}

bool TextField::showsStandIn() const
{
    ReadLockHold hold(controlLock());
    return m_standIn;
}

void TextField::takeStandInAsSelection(int length)
{
    if (!m_standIn)
        return;
    m_standIn = false;
    selStart = 0;
    selEnd = length;
}

void TextField::selectRange(int start, int end)
{
    {
        // Written under the write lock: a reader (the render thread) sees both ends of one
        // selection, never the start of one and the end of another.
        WriteLockHold hold(controlLock());
        int length = text().length();
        // Ends may come in any order and outside the text: 9 and 2 on a text of 5 units give 2 to
        // 5.
        start = std::clamp(start, 0, length);
        end = std::clamp(end, 0, length);
        // Every edit relies on start <= end.
        if (end < start)
            std::swap(start, end);
        selStart = start;
        selEnd = end;
    }
    refresh(false);
}

void TextField::selectAll()
{
    {
        WriteLockHold hold(controlLock());
        selStart = 0;
        selEnd = text().length();
    }
    refresh(false);
}

// Edit commands.

void TextField::handleMenuMessage(int id)
{
    switch (id) {
    case copyCommand:
    case cutCommand: {
        bool copied = false;
        {
            ReadLockHold hold(controlLock());
            String t = text();
            if (selStart < selEnd && !t.isEmpty()) {
                auto* clip = new String(t.subString(selStart, selEnd));
                Clipboard::setClip(clip, ClipboardFromProgram);
                copied = true;
            }
        }
        // Waits until the read lock is gone, since removeKeyAtSel takes the write lock. Cutting
        // without a selection removes nothing, where a bare call would delete the character before
        // the caret. In a read-only field a cut only copies.
        if (copied && id == cutCommand)
            removeKeyAtSel(true);
        break;
    }
    case pasteCommand: {
        Object* clip = Clipboard::currentClip(nullptr);
        if (clip) {
            // A clip that has no text form for display is not pasted; its reference is released
            // either way.
            if (clip->stringRepresentationForDisplay())
                insertKeyAtSel(clip->asString());
            clip->release();
        }
        refresh(false);
        break;
    }
    case selectAllCommand:
        selectAll();
        break;
    default:
        View::handleMenuMessage(id);
        break;
    }
}

void TextField::updateMenuItem(MenuItem* item)
{
    switch (item->menuID) {
    case copyCommand:
    case cutCommand: {
        ReadLockHold hold(controlLock());
        // The same condition that handleMenuMessage checks before it copies.
        item->enabled = selStart < selEnd && !text().isEmpty();
        break;
    }
    case pasteCommand: {
        if (isReadOnly())
            break;
        Object* clip = Clipboard::currentClip(nullptr);
        item->enabled = clip && clip->stringRepresentationForDisplay();
        if (clip)
            clip->release();
        break;
    }
    case selectAllCommand:
        item->enabled = true;
        break;
    default:
        View::updateMenuItem(item);
        break;
    }
}

void TextField::handle(Message* message)
{
    switch (message->id()) {
    case UndoAction::undoMessageID:
    case UndoAction::redoMessageID:
        processUndoRedo(dynamic_cast<UndoAction*>(message->sender()));
        break;
    case MenuMessage::messageID:
        // The message id is what makes the static cast valid; the index is the suggestion picked
        // in the menu.
        chooseAutoFill(static_cast<MenuMessage*>(message)->index);
        break;
    default:
        break;
    }
}

void TextField::notifyFrameChanged()
{
    // The cached text was prepared for the old frame and has to be built again.
    textCacheDirty = true;
}

// Copies and the saved form.

Object* TextField::clone() const
{
    auto* copy = new TextField;
    copyTo(copy);
    return copy;
}

void TextField::copyTo(View* target) const
{
    Control::copyTo(target);
    // A target of another type gets only the part that Control copies.
    auto* field = dynamic_cast<TextField*>(target);
    if (!field)
        return;
    ReadLockHold hold(controlLock());
    WriteLockHold targetHold(field->controlLock());
    std::copy(std::begin(insets), std::end(insets), field->insets);
    field->scrollIntoViewOnFocus = scrollIntoViewOnFocus;
    field->skin = skin;
    field->autoRemoveStrings = autoRemoveStrings;
    field->editFlags = editFlags;
    field->scrollOffset = scrollOffset.load();
    field->extraValue1 = extraValue1;
    field->extraValue2 = extraValue2;
    field->autoFillKey = autoFillKey;
    field->autoFillMenuOffset[0] = autoFillMenuOffset[0];
    field->autoFillMenuOffset[1] = autoFillMenuOffset[1];
}

void TextField::serializeView(Stream& stream, int version) const
{
    Control::serializeView(stream, version);
    ReadLockHold hold(controlLock());
    // The values go out without names, so their order and types must match the reads in
    // deserializeView; a change in one needs the same change in the other.
    stream << insets[0] << insets[1] << insets[2] << insets[3] << scrollIntoViewOnFocus << skin << editFlags
           << scrollOffset.load() << extraValue1 << extraValue2;
    stream << autoFillKey;
    stream << autoFillMenuOffset[0] << autoFillMenuOffset[1];
}

void TextField::deserializeView(Stream& stream, int version)
{
    Control::deserializeView(stream, version);
    WriteLockHold hold(controlLock());
    // Read into a plain integer first, so the value can be checked before the field takes it: -40
    // becomes 0.
    int offset = 0;
    stream >> insets[0] >> insets[1] >> insets[2] >> insets[3] >> scrollIntoViewOnFocus >> skin >> editFlags
        >> offset >> extraValue1 >> extraValue2;
    // A damaged offset would push the text out of sight for good.
    scrollOffset = std::max(offset, 0);
    stream >> autoFillKey;
    stream >> autoFillMenuOffset[0] >> autoFillMenuOffset[1];
    textCacheDirty = true;
}

} // namespace orvel
