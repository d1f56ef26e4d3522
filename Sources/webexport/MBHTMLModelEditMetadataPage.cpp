/*
 * Lays out the metadata page of the model editor and routes its controls. Two panes, described by
 * one constant table, share the same rectangle below a mode pop-up, and exactly one is meant to be
 * visible. Each pane owns a pair of list views run by a picker, and its Add All and Remove All
 * buttons are passed on to that picker. The page has to be built before the other methods run,
 * since they work through the panes and pickers stored in m_metadataPanes.
 */
#include "webexport/MBHTMLModelEditController.h"

#include "core/RWLockGuards.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/FloatingMessageView.h"
#include "ui/PopupButton.h"
#include "ui/View.h"
#include "webexport/MBHTMLModelMetadataPicker.h"
#include "webexport/TranslatedText.h"

namespace orvel {

namespace {

// One pane as plain data. The ID strings become the string IDs of the views and buttons, while
// modelKey names the model entry that the pane's picker works on.
struct MetadataPaneRow {
    const char* paneID;
    const char* modelKey;
    const char* availableID;
    const char* chosenID;
    const char* addAllID;
    const char* removeAllID;
    TranslatedText heading;
    // The pane's check box.
    const char* toggleKey;
    // The check box has no ID of its own: toggleKey serves both as its string ID and as its key in
    // m_toggles.
    TranslatedText toggleCaption;
    int toggleFallback;
};

// The position in this table is also the index into m_metadataPanes, so the order has to agree
// with clipPagesMetadata and mediaPagesMetadata.
const MetadataPaneRow paneRows[] = {
    { "clipMetadataMainView", "clipMetadataList", "allMetadataClip", "selectedMetadataClip", "addAllMetadataClip",
        "removeAllMetadataClip",
        { "Select the metadata to display in the clip menu view",
            "Choisissez les métadonnées affichées dans la vue des éléments",
            "Wählen Sie die Metadaten für die Elementübersicht" },
        "showLabelsForClipMetadata", { "Show Labels", "Afficher les libellés", "Beschriftungen zeigen" }, 1 },
    { "mediaMetadataMain", "mediaMetadataList", "allMetadataMedia", "selectedMetadataMedia", "addAllMetadataMedia",
        "removeAllMetadataMedia",
        { "Select the metadata to display in the single media view",
            "Choisissez les métadonnées affichées dans la vue d'un média",
            "Wählen Sie die Metadaten für die Einzelansicht" },
        "firstMediaMetadataIsUsedForTitle",
        { "First metadata is used for title", "Première métadonnée comme titre", "Erstes Metadatum als Titel" }, 0 },
};

const TranslatedText addAllText { "Add All", "Tout ajouter", "Alle hinzufügen" };
const TranslatedText removeAllText { "Remove All", "Tout retirer", "Alle entfernen" };

View* namedView(View* parent, const char* id, Rectangle frame)
{
    auto* view = new View;
    view->setStringID(String(id));
    view->setFrame(frame);
    view->link(parent);
    return view;
}

// The flag after the style is true for check boxes and false for push buttons. The English title
// is only the starting caption; setTranslatedCaption then receives all three texts.
Button* paneButton(View* pane, const char* id, Rectangle frame, const TranslatedText& title, ButtonStyle style,
    MessageHandler* handler)
{
    Button* button = Button::createButton(pane, frame, String(title.english), nullptr, style, style != ButtonStylePush,
        true, 0, handler);
    button->setStringID(String(id));
    setTranslatedCaption(button, title);
    return button;
}

} // namespace

void MBHTMLModelEditController::buildMetadataPage(View* page)
{
    float width = 0;
    float height = 0;
    {
        // The lock covers just the two reads of the frame and is let go at the end of the block,
        // before any child is linked to the page.
        ReadLockHold hold(page->viewLock());
        width = page->frame().right - page->frame().left;
        height = page->frame().bottom - page->frame().top;
    }
    auto* mode = new PopupButton;
    mode->setStringID(String("metadataModeDisplay"));
    mode->link(page);
    mode->setFrame({ 10, 5, 230, 25 });
    mode->setItems({ MenuItem(0, String("Clip Menu Mode"), false, 0, 0, orvel_LanguageAny),
        MenuItem(1, String(" Single Media Mode"), false, 0, 0, orvel_LanguageAny) });
    mode->messageHandler = this;
    m_popups.push_back({ "metadataModeDisplay", mode, 0 });

    // Both panes fill the page below the pop-up; one is shown at a time.
    Rectangle paneFrame { 0, 32, width, height };
    // Everything is measured up from the bottom of the pane. A page 400 high gives a pane of 368
    // and lists ending at 308, then buttons from 314 to 334 and the check box from 342 to 362.
    float paneHeight = height - 32;
    float listBottom = paneHeight - 60;
    // The lists keep 15 on either side of the middle: at width 500 they span 20 to 235 and 265 to
    // 480.
    float middle = width / 2;
    for (size_t kind = 0; kind < std::size(paneRows); ++kind) {
        const MetadataPaneRow& row = paneRows[kind];
        View* pane = namedView(page, row.paneID, paneFrame);
        Caption* heading = Caption::newCaption(pane, 20, 2, String(row.heading.english));
        heading->setFrame({ 20, 2, width - 20, 15 });
        setTranslatedCaption(heading, row.heading);
        View* available = namedView(pane, row.availableID, { 20, 20, middle - 15, listBottom });
        View* chosen = namedView(pane, row.chosenID, { middle + 15, 20, width - 20, listBottom });
        // Taken by reference, so the assignments below fill the stored pane that the handlers read
        // later.
        MetadataPane& made = m_metadataPanes[kind];
        made.pane = pane;
        made.addAll = paneButton(pane, row.addAllID, { 20, listBottom + 6, 120, listBottom + 26 }, addAllText,
            ButtonStylePush, this);
        made.removeAll = paneButton(pane, row.removeAllID, { middle + 15, listBottom + 6, middle + 115, listBottom + 26 },
            removeAllText, ButtonStylePush, this);
        Button* toggle = paneButton(pane, row.toggleKey, { 20, listBottom + 34, 350, listBottom + 54 }, row.toggleCaption,
            ButtonStyleCheckBox, this);
        m_toggles.push_back({ row.toggleKey, toggle, row.toggleFallback });
        made.picker = new MBHTMLModelMetadataPicker(this, String(row.modelKey), available, chosen);
    }
    // Mode 0 stands for the clip pane, so the media pane is the one that starts hidden.
    m_metadataPanes[mediaPagesMetadata].pane->setVisible(false);
}

// A missing pop-up counts as clip mode. The old pane is hidden before the new one appears, so they
// never overlap, and a pane already in the right state is left alone.
void MBHTMLModelEditController::showChosenMetadataPane()
{
    PopupButton* mode = popup("metadataModeDisplay");
    bool clips = !mode || mode->doubleValue(0) == 0;
    View* hidden = m_metadataPanes[clips ? mediaPagesMetadata : clipPagesMetadata].pane;
    View* shown = m_metadataPanes[clips ? clipPagesMetadata : mediaPagesMetadata].pane;
    if (hidden->isVisible())
        hidden->setVisible(false);
    if (!shown->isVisible())
        shown->setVisible(true);
}

// The result tells the caller whether the control belonged here. The pane check boxes are not
// matched, so they give false and remain for the caller to deal with.
bool MBHTMLModelEditController::handleMetadataControl(Control* control)
{
    if (control == popup("metadataModeDisplay")) {
        showChosenMetadataPane();
        return true;
    }
    for (MetadataPane& pane : m_metadataPanes) {
        if (control == pane.addAll) {
            pane.picker->addAll();
            return true;
        }
        if (control == pane.removeAll) {
            pane.picker->removeAll();
            return true;
        }
    }
    return false;
}

// Makes each picker with an outstanding write-back do it now, by calling its idle-time method
// directly.
void MBHTMLModelEditController::storePendingMetadataChoices()
{
    for (MetadataPane& pane : m_metadataPanes)
        if (pane.picker && pane.picker->writeBackPending())
            pane.picker->mainThreadSpendTime();
}

// A hidden or absent window is skipped, so the lists are rebuilt only while they can be seen.
void MBHTMLModelEditController::metadataFieldsChanged()
{
    if (!m_window || !m_window->isVisible())
        return;
    for (MetadataPane& pane : m_metadataPanes)
        pane.picker->buildLists();
}

} // namespace orvel
