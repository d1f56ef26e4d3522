#include "webexport/MBHTMLModelEditController.h"

#include "core/RWLockGuards.h"
#include "ui/Button.h"
#include "ui/FloatingMessageView.h"
#include "ui/View.h"
#include "webexport/DialogWindow.h"
#include "webexport/MBHTMLModelMetadataPicker.h"
#include "webexport/TranslatedText.h"

namespace orvel {

namespace {

struct PickerRow {
    View* MBHTMLModelEditController::*pane;
    MBHTMLModelEditController::MetadataPicking MBHTMLModelEditController::*picking;
    const char* modelKey;
    const char* availableID;
    const char* chosenID;
    const char* addAllID;
    const char* removeAllID;
};

const PickerRow pickerRows[] = {
    { &MBHTMLModelEditController::clipMetadataPane, &MBHTMLModelEditController::clipMetadataPicking, "clipMetadataList",
        "allMetadataClip", "selectedMetadataClip", "addAllMetadataClip", "removeAllMetadataClip" },
    { &MBHTMLModelEditController::mediaMetadataPane, &MBHTMLModelEditController::mediaMetadataPicking,
        "mediaMetadataList", "allMetadataMedia", "selectedMetadataMedia", "addAllMetadataMedia", "removeAllMetadataMedia" },
};

View* hostView(View* pane, const char* id, Rectangle frame)
{
    auto* host = new View;
    host->setStringID(String(id));
    host->setFrame(frame);
    host->link(pane);
    return host;
}

Button* pushButton(View* pane, const char* id, Rectangle frame, const TranslatedText& title, MessageHandler* handler)
{
    Button* button = Button::createButton(pane, frame, String(title.english), dialogFont(), ButtonStylePush, false, true,
        0, handler);
    button->setStringID(String(id));
    setTranslatedCaption(button, title);
    return button;
}

} // namespace

void MBHTMLModelEditController::addMetadataPickers()
{
    for (const PickerRow& row : pickerRows) {
        View* pane = this->*row.pane;
        float width = 0;
        float height = 0;
        {
            ReadLockHold hold(pane->viewLock());
            width = pane->frame().right - pane->frame().left;
            height = pane->frame().bottom - pane->frame().top;
        }
        // The available fields on the left, the chosen ones on the right, each list's button under it.
        float middle = width / 2;
        float listBottom = height - 30;
        View* available = hostView(pane, row.availableID, { 0, 24, middle - 15, listBottom });
        View* chosen = hostView(pane, row.chosenID, { middle + 15, 24, width, listBottom });
        MetadataPicking& picking = this->*row.picking;
        picking.addAll = pushButton(pane, row.addAllID, { 0, listBottom + 6, 100, listBottom + 26 },
            { "Add All", "Tout ajouter", "Alle hinzufügen" }, this);
        picking.removeAll = pushButton(pane, row.removeAllID, { middle + 15, listBottom + 6, middle + 115, listBottom + 26 },
            { "Remove All", "Tout retirer", "Alle entfernen" }, this);
        picking.picker = new MBHTMLModelMetadataPicker(this, String(row.modelKey), available, chosen);
    }
}

void MBHTMLModelEditController::deleteMetadataPickers()
{
    for (const PickerRow& row : pickerRows) {
        delete (this->*row.picking).picker;
        (this->*row.picking).picker = nullptr;
    }
}

bool MBHTMLModelEditController::pickMetadata(Control* control)
{
    for (const PickerRow& row : pickerRows) {
        MetadataPicking& picking = this->*row.picking;
        if (control == picking.addAll)
            picking.picker->addAll();
        else if (control == picking.removeAll)
            picking.picker->removeAll();
        else
            continue;
        return true;
    }
    return false;
}

void MBHTMLModelEditController::rebuildMetadataPickers()
{
    for (const PickerRow& row : pickerRows)
        if (MBHTMLModelMetadataPicker* picker = (this->*row.picking).picker)
            picker->buildLists();
}

void MBHTMLModelEditController::storePendingMetadataChoices()
{
    for (const PickerRow& row : pickerRows) {
        MBHTMLModelMetadataPicker* picker = (this->*row.picking).picker;
        if (picker && picker->writeBackPending())
            picker->mainThreadSpendTime();
    }
}

} // namespace orvel
