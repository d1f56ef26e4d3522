/*
 * Puts up a save question, laid out for one catalogue or for several, and turns button presses
 * into answers for a listener. The constructor copies the list, builds the controls and registers
 * the listener last. From then on a press arrives in handle, answerFor maps the button's tag to a
 * message, and the broadcaster sends it. In the layout for several, nObjects and object supply
 * rows from the copied list.
 */
#include "browser/SaveDocumentsMessageView.h"

#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/Message.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/ListView.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

// Indexes for tableText. The text for one catalogue has a name placeholder, which layOutForOne
// fills in.
constexpr int oneModifiedSlot = 541;
constexpr int severalModifiedSlot = 542;
constexpr int saveSlot = 423;
constexpr int saveAllSlot = 543;
constexpr int saveSelectedSlot = 544;
constexpr int cancelSlot = 126;
constexpr int dontSaveSlot = 222;

} // namespace

SaveDocumentsMessageView::SaveDocumentsMessageView(View* parent, String title, List& given, Listener* listener)
    : FloatingMessageView(false, 20, 30)
    , catalogues(static_cast<List*>(given.clone()))
{
    catalogues->retain();
    {
        WriteLockHold hold(boxLock());
        font = GetDefaultFont(DefaultFontLarge);
    }
    setCaption(title, orvel_LanguageAny);
    if (catalogues->length() == 1)
        layOutForOne();
    else
        layOutForSeveral();
    {
        WriteLockHold hold(boxLock());
        resizable = false;
    }
    refresh(true);
    setVisible(true);
    link(parent);
    if (RootView* root = parent->rootView())
        root->setFirstResponder(this);
    if (listener)
        broadcaster.registerListener(listener);
}

SaveDocumentsMessageView::~SaveDocumentsMessageView()
{
    // The list view may outlive the dialog in the pool; it must not call back.
    if (listView)
        listView->setColumnListSource(nullptr);
    catalogues->release();
}

void SaveDocumentsMessageView::layOutForOne()
{
    setFrame({ 60, 82, 625, 238 });
    // objectAtPos hands out a reference, which is given back below once the name is in the text.
    Object* catalogue = catalogues->objectAtPos(0);
    String text = tableText(oneModifiedSlot);
    text.replace("<NAME>", catalogue->asString());
    catalogue->release();
    addCaption(text, { 15, 37, 580, 49 }, nullptr);
    addButton(tableText(saveSlot), { 435, 77, 505, 97 }, this, saveTag, true, nullptr);
    setCancelButton(addButton(tableText(cancelSlot), { 345, 77, 425, 97 }, this, cancelTag, false, nullptr));
    addButton(tableText(dontSaveSlot), { 15, 77, 115, 97 }, this, dontSaveTag, false, nullptr);
}

void SaveDocumentsMessageView::layOutForSeveral()
{
    setFrame({ 30, 82, 745, 338 });
    Rectangle content;
    {
        // Read after setFrame, because the buttons and the list are placed from the content's
        // size.
        ReadLockHold hold(contentView->setFrameLock());
        content = contentView->frame();
    }
    float w = content.right - content.left;
    float h = content.bottom - content.top;
    // The row is measured leftwards from here, in whole units: a content width of 715 gives 705,
    // so Save All spans 565 to 705, Save Selected 415 to 555 and Cancel 305 to 405.
    float r = float(int(w - 10));
    addCaption(tableText(severalModifiedSlot), { 15, 0, 580, 20 }, nullptr);
    addButton(tableText(saveAllSlot), { r - 140, h - 25, r, h - 5 }, this, saveTag, true, nullptr);
    addButton(tableText(saveSelectedSlot), { r - 290, h - 25, r - 150, h - 5 }, this, saveSelectedTag, false, nullptr);
    setCancelButton(addButton(tableText(cancelSlot), { r - 400, h - 25, r - 300, h - 5 }, this, cancelTag, false, nullptr));
    addButton(tableText(dontSaveSlot), { 10, h - 25, 110, h - 5 }, this, dontSaveTag, false, nullptr);
    int followSize = FrameRightFollowsWidth | FrameBottomFollowsHeight;
    listView = ListView::createListView(contentView, this, 20, 200, { 0, 20, w, h - 36 }, followSize, true,
        ScrollbarSkinNoTrack, nullptr);
    // Everything starts selected, so saving the selection without touching the list covers every
    // catalogue.
    listView->selectAll();
    listView->setFrameFlags(followSize);
}

Message* SaveDocumentsMessageView::answerFor(int tag)
{
    switch (tag) {
    case cancelTag:
        return new Message(cancelAnswerID, nullptr);
    // Both layouts use this tag, for the single Save and for Save All, so the answer carries the
    // whole list.
    case saveTag:
        return new Message(saveAnswerID, catalogues);
    case dontSaveTag:
        return new Message(dontSaveAnswerID, nullptr);
    case saveSelectedTag: {
        if (!listView)
            return nullptr;
        auto* selected = new List;
        listView->getSelectedObjects(*selected);
        // The answer takes the new list's first reference.
        return new Message(saveAnswerID, selected);
    }
    default:
        return nullptr;
    }
}

void SaveDocumentsMessageView::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* report = static_cast<ControlMessage*>(message);
    // Other kinds of report, and reports that name no control, get no answer.
    if (report->kind != ControlValueChanged || !report->control)
        return;
    Message* answer = answerFor(report->control->tag());
    if (!answer)
        return;
    broadcaster.broadcast(answer);
    // Kept last, since the listener closes the dialog on an answer and no member may be needed
    // after that.
    broadcaster.dispatch();
}

int SaveDocumentsMessageView::nObjects(ColumnListView*)
{
    return catalogues->length();
}

Object* SaveDocumentsMessageView::object(ColumnListView*, int index)
{
    // The reference from objectAtPos goes on to the caller and is not released here.
    return catalogues->objectAtPos(index);
}

} // namespace orvel
