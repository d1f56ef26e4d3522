#include "webexport/MBHTMLModelEditController.h"

#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/PopupButton.h"
#include "ui/View.h"
#include "webexport/DialogWindow.h"
#include "webexport/TranslatedText.h"

#include <iterator>

namespace orvel {

namespace {

// A pane of the page: its id, heading and switch.
struct PaneRow {
    const char* id;
    TranslatedText heading;
    const char* switchKey;
    TranslatedText switchCaption;
    int switchFallback;
};

const PaneRow paneRows[] = {
    { "clipMetadataMainView",
        { "Select the metadata to display in the clip menu view", "Choisissez les métadonnées de la vue des clips",
            "Metadaten der Clipansicht wählen" },
        "showLabelsForClipMetadata", { "Show Labels", "Afficher les libellés", "Beschriftungen zeigen" }, 1 },
    { "mediaMetadataMain",
        { "Select the metadata to display in the single media view", "Choisissez les métadonnées de la vue d'un média",
            "Metadaten der Einzelansicht wählen" },
        "firstMediaMetadataIsUsedForTitle",
        { "First metadata is used for title", "Première métadonnée comme titre", "Erstes Metadatum als Titel" }, 0 },
};

const TranslatedText modeLabel { "Display", "Affichage", "Anzeige" };

} // namespace

void MBHTMLModelEditController::buildMetadataPage(View* page)
{
    Caption* label = Caption::newCaption(page, 0, 9, String(modeLabel.english));
    label->setFrame({ 0, 9, 140, 22 });
    setTranslatedCaption(label, modeLabel);
    auto* mode = new PopupButton;
    mode->link(page);
    mode->setFrame({ 145, 5, 330, 25 });
    mode->font = dialogFont();
    setTranslatedItems(mode,
        { { "Clip Menu Mode", "Mode menu des clips", "Clipmenü-Modus" },
            { " Single Media Mode", " Mode média seul", " Einzelmedium-Modus" } });
    mode->setDoubleValue(0, 0, false);
    mode->messageHandler = this;
    mode->setStringID(String("metadataModeDisplay"));
    m_popups.push_back({ "metadataModeDisplay", mode });

    // Two panes of one size on top of each other.
    for (size_t kind = 0; kind < std::size(paneRows); ++kind) {
        const PaneRow& row = paneRows[kind];
        auto* pane = new View;
        pane->setStringID(String(row.id));
        pane->setFrame({ 0, 30, 690, 370 });
        pane->link(page);
        Caption* heading = Caption::newCaption(pane, 0, 2, String(row.heading.english));
        heading->setFrame({ 0, 2, 390, 15 });
        setTranslatedCaption(heading, row.heading);
        Button* toggle = Button::createButton(pane, { 400, 0, 690, 20 }, String(row.switchCaption.english), dialogFont(),
            ButtonStyleCheckBox, true, true, 0, this);
        setTranslatedCaption(toggle, row.switchCaption);
        toggle->setDown(row.switchFallback != 0, false);
        toggle->setStringID(String(row.switchKey));
        m_toggles.push_back({ row.switchKey, toggle, row.switchFallback });
        m_metadataPanes[kind].pane = pane;
    }
    m_metadataPanes[mediaMetadataPane].pane->setVisible(false);
}

void MBHTMLModelEditController::showChosenMetadataPane()
{
    bool clips = int(popup("metadataModeDisplay")->doubleValue(0)) == 0;
    setVisibleWithRefresh(m_metadataPanes[clips ? mediaMetadataPane : clipMetadataPane].pane, false);
    setVisibleWithRefresh(m_metadataPanes[clips ? clipMetadataPane : mediaMetadataPane].pane, true);
}

} // namespace orvel
