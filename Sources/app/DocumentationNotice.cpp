/*
 * Shows a centred message that names the guide's file, with one button to reveal it in its folder
 * and one to close. The constructor places everything from fixed distances to the content's edges.
 * Later, handle() keeps the folder button's message for itself and passes the rest to the base
 * class. A successful reveal closes the notice; a failed one extends the message and leaves only
 * the closing button usable.
 */
#include "app/DocumentationNotice.h"

#include "core/RWLockGuards.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Language.h"
#include "render/TextLayout.h"
#include "ui/Caption.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/Button.h"

namespace orvel {

namespace {

constexpr int titleSlot = 168;
constexpr int messageSlot = 109;
constexpr int openFolderSlot = 118;
constexpr int noFolderProgramSlot = 120;
constexpr int okTextSlot = 410;

String withPath(int slot, const String& path)
{
    String text = tableText(slot);
    text.replace(String("<FILE>"), path);
    return text;
}

// The menu item's title without its trailing ellipsis.
String title()
{
    String text = tableText(titleSlot);
    // Only three plain dots are cut: "Guide..." has 8 units and becomes "Guide", while a single
    // ellipsis character would stay.
    if (text.endsWith(String("...")))
        text = text.subString(0, text.length() - 3);
    return text;
}

} // namespace

DocumentationNotice::DocumentationNotice(const String& guidePath, View* parent)
    : FloatingMessageView(true, 26, 30)
    , m_guidePath(guidePath)
{
    Rectangle area = parent->frame();
    // Relative to the parent, so area.left is not added: a parent 1000 wide gives left 500 - 280 =
    // 220 and right 780. One narrower than 560 gives a negative left.
    float left = (area.right - area.left) / 2 - width / 2;
    float top = (area.bottom - area.top) / 2 - height / 2;
    setFrame({ left, top, left + width, top + height });
    {
        WriteLockHold hold(boxLock());
        resizable = false;
    }
    link(parent);
    setCaption(title(), orvel_LanguageAny);
    Rectangle content = contentView->frame();
    float cw = content.right - content.left;
    float ch = content.bottom - content.top;
    m_message = addCaption(withPath(messageSlot, guidePath), { 15, 33, cw - 15, ch - 36 }, nullptr);
    if (m_message) {
        WriteLockHold hold(m_message->captionLock());
        m_message->wrap = int(TextWrap::AtWidth);
    }
    m_openFolder = addButton(
        tableText(openFolderSlot), { cw - 255, ch - 26, cw - 105, ch - 6 }, this, openFolderTag, false, nullptr);
    addCloseButton(tableText(okTextSlot), { cw - 90, ch - 26, cw - 20, ch - 6 }, nullptr);
}

DocumentationNotice::~DocumentationNotice() = default;

bool DocumentationNotice::revealGuide() { return ApplicationService::revealFileWorkspace(m_guidePath); }

void DocumentationNotice::handle(Message* message)
{
    Control* control = ControlMessage::valueChangeOf(message);
    // The base class must get the other messages, or its own controls would go unanswered.
    if (!control || control->tag() != openFolderTag) {
        FloatingMessageView::handle(message);
        return;
    }
    if (revealGuide()) {
        // No member is touched after close().
        close();
        return;
    }
    // Said in the notice itself, which keeps the guide's place in view.
    if (m_message) {
        // Built again from the table, so the first sentence stays and the explanation follows on a
        // new line.
        String text(withPath(messageSlot, m_guidePath), String(String("\n"), withPath(noFolderProgramSlot, m_guidePath)));
        m_message->setCaption(text, orvel_LanguageAny);
    }
    if (m_openFolder) {
        m_openFolder->enabled = false;
        m_openFolder->refresh(false);
        // The keyboard goes on to "Ok", the one button left.
        if (focusedButton() == m_openFolder)
            moveFocus(true);
    }
}

} // namespace orvel
