/*
 * Builds the editor's window from tables whose rows give a control's key, text, place and default.
 * `build` makes the tabs, then the metadata panes, which must exist before `buildPages` puts
 * switches into them, then the language page and the bottom buttons. Pop-ups with items known at
 * run time are filled last, and the display rules are applied once. Along the way `buildPages`
 * fills the entry vectors from which values are later loaded and stored, so adding a plain setting
 * usually means adding a row.
 */
#include "webexport/MBHTMLModelEditController.h"
#include "webexport/MBHTMLModel.h"

#include "batch/OutputFormatControls.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "render/TextLayout.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColorPicker.h"
#include "ui/FloatingMessageView.h"
#include "ui/PopupButton.h"
#include "ui/Slider.h"
#include "ui/TabView.h"
#include "ui/TextField.h"
#include "webexport/DialogWindow.h"
#include "webexport/MBHTMLModelEditLanguageController.h"
#include "webexport/MBHTMLModelEditTranslateTableController.h"
#include "webexport/ShopCurrencies.h"
#include "webexport/TranslatedText.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>

namespace orvel {

// A label of the page (none when `label.english` is null) and a text field right of it.
struct MBHTMLModelEditController::FieldRow {
    // The entry made from the row keeps this pointer, not a copy, so the text must outlive the
    // editor; the literals in the table do.
    const char* key;
    TranslatedText label;
    // Not put into the field when it is built: `deserialize` shows it when the model lacks the
    // key.
    const char* fallback;
    size_t page;
    float left, y;
    // Both are relative to `left`. A row in the right column, at 350, has its field from 495 to
    // 680.
    float fieldLeft = 145, fieldRight = 330;
};

namespace {

using Editor = MBHTMLModelEditController;
using FieldRow = Editor::FieldRow;

// The pages take the upper 400 points; the bottom buttons start 10 below them, at 410, and are 20
// high.
constexpr float windowWidth = 760;
constexpr float windowHeight = 500;
constexpr float pagesHeight = 400;
// Where the right column of a page begins; the left one begins at 0.
constexpr float right = 350;

// The values index the vector of pages, which is filled in the order of `pageTitles`; the two have
// to keep the same order.
enum Page : size_t { mainPage, appearancePage, formatPage, metadataPage, languagePage, shopPage };

// The number of titles is the number of tabs. A new page needs a title here and a value in `Page`
// at the same position.
const TranslatedText pageTitles[] = {
    { "Main", "Général", "Allgemein" },
    { "Appearance", "Apparence", "Aussehen" },
    { "Format", "Format", "Format" },
    { "Metadata", "Métadonnées", "Metadaten" },
    { "Language", "Langue", "Sprache" },
    { "Shop", "Boutique", "Shop" },
};

// The rows of the format page, 24 points apart; images on the left, movies on the right.
constexpr float formatRow(int row) { return 5 + 24 * float(row); }

const TranslatedText watermarkX { "Watermark Offset X", "Décalage X du filigrane", "Wasserzeichen X" };
const TranslatedText watermarkY { "Watermark Offset Y", "Décalage Y du filigrane", "Wasserzeichen Y" };
// For fields that stand beside a button or a slider instead of a label; the null English text is
// what `buildPages` tests.
const TranslatedText noLabel { nullptr, nullptr, nullptr };

// The order of the rows has no part in the placing, which comes from page, `left` and `y`: the
// preview height at 119 stands before the page border at 63. Numbers are given as text because the
// fields hold text. The scale sizes 640 and 480 go with the default scale mode, where they are
// upper limits.
const FieldRow fieldRows[] = {
    { "modelName", { "Name", "Nom", "Name" }, "", mainPage, 0, 10 },
    { "leftBottomText", { "Left/Bottom", "Gauche/Bas", "Links/Unten" }, "Powered by Quillframe", mainPage, 0, 38 },
    { "leftBottomURL", { "URL", "URL", "URL" }, "", mainPage, 0, 66 },
    { "rightBottomText", { "Right/Bottom", "Droite/Bas", "Rechts/Unten" }, "", mainPage, 0, 94 },
    { "rightBottomURL", { "URL", "URL", "URL" }, "", mainPage, 0, 122 },
    { "logoImageDesc", noLabel, "", mainPage, 0, 178 },
    { "logoImageURL", { "Logo URL", "URL du logo", "Logo-URL" }, "", mainPage, 0, 206 },
    { "pageWidth", { "Page Min. Width", "Largeur min. de page", "Min. Seitenbreite" }, "980", appearancePage, 0, 35 },
    { "previewImageHeight", { "Preview Image Height", "Hauteur des aperçus", "Vorschauhöhe" }, MBHTMLModel::defaultPreviewHeightText, appearancePage, 0, 119 },
    { "pageBorderSize", { "Page Border", "Bord de page", "Seitenrand" }, "10", appearancePage, 0, 63 },
    { "previewImageWidth", { "Preview Image Width", "Largeur des aperçus", "Vorschaubreite" }, MBHTMLModel::defaultPreviewWidthText, appearancePage, 0, 91 },
    { "imageScaleHeight", { "Height", "Hauteur", "Höhe" }, "480", formatPage, 0, formatRow(3) },
    { "imageScaleWidth", { "Width", "Largeur", "Breite" }, "640", formatPage, 0, formatRow(2) },
    { "imageQualityField", noLabel, "75", formatPage, 0, formatRow(12), 280, 318 },
    { "imageWatermarkFileName", noLabel, "", formatPage, 0, formatRow(6) },
    { "imageWatermarkOffX", watermarkX, "", formatPage, 0, formatRow(8) },
    { "imageWatermarkOffY", watermarkY, "", formatPage, 0, formatRow(9) },
    { "movieScaleWidth", { "Width", "Largeur", "Breite" }, "640", formatPage, right, formatRow(2) },
    { "movieScaleHeight", { "Height", "Hauteur", "Höhe" }, "480", formatPage, right, formatRow(3) },
    { "movieWatermarkFileName", noLabel, "", formatPage, right, formatRow(6) },
    { "movieWatermarkOffX", watermarkX, "", formatPage, right, formatRow(8) },
    { "movieWatermarkOffY", watermarkY, "", formatPage, right, formatRow(9) },
    { "shopPaypalID", { "Paypal ID", "Identifiant Paypal", "Paypal-ID" }, "", shopPage, right, 29 },
    { "shopCustomURL", { "Shop URL", "URL de la boutique", "Shop-URL" }, "", shopPage, right, 154 },
};

struct ToggleRow {
    const char* key;
    TranslatedText caption;
    size_t page;
    ButtonStyle style;
    float left, y;
    // 1 is down, 0 is up. It sets the button when it is built and again when a model lacks the
    // key.
    int fallback;
};

// The two metadata rows are placed inside their pane, which starts 30 points down the page, so
// their `y` of 0 lies at 30 on the page.
const ToggleRow toggleRows[] = {
    { "useTabsForFirstLevel", { "Use tabs for the first level", "Onglets pour le premier niveau", "Reiter für die erste Ebene" },
        appearancePage, ButtonStyleCheckBox, 0, 160, 1 },
    { "imageScaleOn", { "Scale images", "Redimensionner les images", "Bilder skalieren" }, formatPage, ButtonStyleCheckBox, 0,
        formatRow(0), 1 },
    { "movieWriteSoundChannel", { "Write Sound Channels", "Écrire les pistes son", "Tonspuren schreiben" }, formatPage,
        ButtonStyleCheckBox, right + 145, formatRow(12), 1 },
    { "movieScaleOn", { "Scale movies", "Redimensionner les films", "Filme skalieren" }, formatPage, ButtonStyleCheckBox,
        right, formatRow(0), 0 },
    { "imageConvertOn", { "Convert images", "Convertir les images", "Bilder umwandeln" }, formatPage, ButtonStyleCheckBox,
        0, formatRow(10), 1 },
    { "movieConvertOn", { "Convert movies", "Convertir les films", "Filme umwandeln" }, formatPage, ButtonStyleCheckBox,
        right, formatRow(10), 0 },
    { "imageWatermarkOn", { "Watermark images", "Filigrane sur les images", "Wasserzeichen in Bildern" }, formatPage,
        ButtonStyleCheckBox, 0, formatRow(5), 0 },
    { "movieWatermarkOn", { "Watermark movies", "Filigrane sur les films", "Wasserzeichen in Filmen" }, formatPage,
        ButtonStyleCheckBox, right, formatRow(5), 0 },
    { "showLabelsForClipMetadata", { "Show Labels", "Afficher les libellés", "Beschriftungen zeigen" }, metadataPage,
        ButtonStyleCheckBox, 400, 0, 1 },
    { "firstMediaMetadataIsUsedForTitle", { "First metadata is used for title", "Première métadonnée comme titre", "Erstes Metadatum als Titel" },
        metadataPage, ButtonStyleCheckBox, 400, 0, 0 },
    { "exportOnlineShop", { "Publish an online store", "Publier une boutique en ligne", "Einen Online-Shop veröffentlichen" },
        shopPage, ButtonStyleCheckBox, 0, 5, 0 },
    { "shopMethodDBPaypalButtonID", { "Register products by hosted button ID", "Produits par bouton hébergé", "Produkte per gehosteter Schaltfläche" },
        shopPage, ButtonStyleCheckBox, right, 53, 0 },
    // Loaded in this order: when a model has both down, the custom URL wins.
    { "shopSendToPaypal", { "Use a Paypal account", "Utiliser un compte Paypal", "Ein Paypal-Konto verwenden" }, shopPage,
        ButtonStyleRadio, right, 5, 1 },
    { "shopSendToCustomURL", { "Send all actions to the shop URL", "Envoyer à l'URL de la boutique", "An die Shop-URL senden" },
        shopPage, ButtonStyleRadio, right, 130, 0 },
};

// A choice stored as the pop-up's selection record ("string", "index"). Pop-ups without items
// here get theirs at run time.
struct PopupRow {
    const char* key;
    TranslatedText label;
    size_t page;
    // When this is empty, `buildPages` sets neither items nor a choice.
    std::vector<TranslatedText> items;
    // An index into `items`, without effect when there are none. It is not kept in the entry: a
    // model without the key gets its choice from the baseline.
    int fallback;
    float left, y;
    // Where the label ends; the pop-up starts just after it.
    float labelWidth = 140;
};

// The shop's labels are longer.
constexpr float shopLabel = 165;

// The stored record holds the index, and `handleAction` takes index 0 for percent scaling. Moving
// an entry would change the meaning of stored models; a new mode belongs at the end.
const std::vector<TranslatedText> scaleModes { { "Scale Percent", "Échelle en pourcentage", "Prozentual skalieren" },
    { "Scale Pixels", "Échelle en pixels", "In Pixeln skalieren" },
    { "Maximal Width/Height", "Largeur/hauteur maximale", "Maximale Breite/Höhe" } };
const std::vector<TranslatedText> scaleMethods { { "Bilinear (fast)", "Bilinéaire (rapide)", "Bilinear (schnell)" },
    { "Cubic B-Spline", "B-spline cubique", "Kubischer B-Spline" }, { "Bicubic", "Bicubique", "Bikubisch" },
    { "Catmull-Rom", "Catmull-Rom", "Catmull-Rom" }, { "Lanczos", "Lanczos", "Lanczos" } };
// Here too the position in the list is what a stored index refers to, so the order has to stay.
const std::vector<TranslatedText> watermarkPlaces { { "Left/Top", "Gauche/Haut", "Links/Oben" },
    { "Right/Top", "Droite/Haut", "Rechts/Oben" }, { "Left/Bottom", "Gauche/Bas", "Links/Unten" },
    { "Right/Bottom", "Droite/Bas", "Rechts/Unten" }, { "Centred", "Centré", "Zentriert" } };
const TranslatedText scaleLabel { "Scale Mode", "Mode d'échelle", "Skalierungsmodus" };
const TranslatedText methodLabel { "Method", "Méthode", "Methode" };
const TranslatedText placeLabel { "Watermark Position", "Position du filigrane", "Wasserzeichenposition" };
const TranslatedText formatLabel { "Format", "Format", "Format" };

// The scale modes default to index 2, "Maximal Width/Height"; the other choices start at 0. The
// rows with `shopLabel` have a wider label, and their pop-ups start at 170 instead of 145.
const PopupRow popupRows[] = {
    { "solidColor", { "Style", "Style", "Stil" }, appearancePage,
        { { "Solid", "Plein", "Gefüllt" }, { "Outlined", "Contour", "Umrandet" } }, 0, right, 35 },
    { "imageScaleMethod", methodLabel, formatPage, scaleMethods, 0, 0, formatRow(4) },
    { "imageDestImageFormat", formatLabel, formatPage, {}, 0, 0, formatRow(11) },
    { "imageScaleMode", scaleLabel, formatPage, scaleModes, 2, 0, formatRow(1) },
    { "movieScaleMethod", methodLabel, formatPage, scaleMethods, 0, right, formatRow(4) },
    { "movieCodec", formatLabel, formatPage, {}, 0, right, formatRow(11) },
    { "movieScaleMode", scaleLabel, formatPage, scaleModes, 2, right, formatRow(1) },
    { "imageWaterMarkPos", placeLabel, formatPage, watermarkPlaces, 0, 0, formatRow(7) },
    { "movieWaterMarkPos", placeLabel, formatPage, watermarkPlaces, 0, right, formatRow(7) },
    { "metadataModeDisplay", { "Display", "Affichage", "Anzeige" }, metadataPage,
        { { "Clip Menu Mode", "Mode menu des clips", "Clipmenü-Modus" },
            { " Single Media Mode", " Mode média seul", " Einzelmedium-Modus" } },
        0, 0, 5 },
    { "shopPaypalPrice", { "Price", "Prix", "Preis" }, shopPage, {}, 0, 0, 77, shopLabel },
    { "shopPaypalArticle", { "Product Number", "Numéro de produit", "Produktnummer" }, shopPage, {}, 0, 0, 53, shopLabel },
    { "shopPaypalProductName", { "Product Name", "Nom du produit", "Produktname" }, shopPage, {}, 0, 0, 101, shopLabel },
    { "shopPaypalCurrency", { "Currency", "Devise", "Währung" }, shopPage, {}, 0, 0, 197, shopLabel },
    { "shopPaypalProductShortDesc", { "Product Short Description", "Description courte", "Kurzbeschreibung" }, shopPage, {},
        0, 0, 125, shopLabel },
    { "shopPaypalOptionList", { "Option list", "Liste d'options", "Optionsliste" }, shopPage, {}, 0, 0, 149, shopLabel },
    { "shopPaypalHostedButtonID", { "Hosted button id", "Id du bouton hébergé", "Gehostete Schaltflächen-ID" }, shopPage, {},
        0, right, 77 },
    { "shopPaypalProductDesc", { "Product Long Description", "Description longue", "Langbeschreibung" }, shopPage, {}, 0,
        0, 173, shopLabel },
};

// Channel defaults are single-precision values, as the stored models have them.
constexpr double channel(int value) { return double(float(value) / 255.0f); }

struct ColorRow {
    const char* key;
    TranslatedText label;
    // Red, green and blue from 0 to 1, in the order of the suffixes "_r", "_g" and "_b".
    double fallback[3];
    float y;
};

// `channel(103)` is 103 / 255, about 0.404, rounded to single precision before it is widened
// again. Two keys begin with a capital letter; the lookup compares case, so they must be written
// exactly like this wherever they are used.
const ColorRow colorRows[] = {
    { "pageBorderColor", { "Page border, clip box background", "Bord de page, fond des cases", "Seitenrand, Kastenhintergrund" },
        { channel(42), channel(42), channel(42) }, 63 },
    { "pageBackgroundColor", { "Page background", "Fond de page", "Seitenhintergrund" },
        { channel(103), channel(103), channel(103) }, 91 },
    { "mainTextColor", { "Main text", "Texte principal", "Haupttext" }, { channel(203), channel(203), channel(203) }, 119 },
    { "HighlightTextColor", { "Highlighted text", "Texte en évidence", "Hervorgehobener Text" }, { 1.0, 1.0, 1.0 }, 147 },
    { "SelectionColor", { "Selection", "Sélection", "Auswahl" }, { channel(252), channel(159), 1.0 }, 175 },
};

const TranslatedText setImage { "Set Image...", "Choisir l'image...", "Bild wählen..." };

struct ButtonRow {
    // Names the editor's member that receives the button, so one loop can fill six different
    // fields. These buttons carry no setting and get no entry in the toggle list.
    Button* Editor::*button;
    const char* id;
    TranslatedText caption;
    size_t page;
    Rectangle frame;
};

// The frames are left, top, right, bottom. { 0, 178, 140, 198 } is 140 wide and 20 high, and ends
// 5 points before the "logoImageDesc" field of the same row, which starts at 145.
const ButtonRow buttonRows[] = {
    { &Editor::pickLogoImage, "pickLogoImage", setImage, mainPage, { 0, 178, 140, 198 } },
    { &Editor::setImageWaterMarkFile, "setImageWaterMarkFile", setImage, formatPage, { 0, formatRow(6), 140, formatRow(6) + 20 } },
    { &Editor::setMovieWaterMarkFile, "setMovieWaterMarkFile", setImage, formatPage, { right, formatRow(6), right + 140, formatRow(6) + 20 } },
    { &Editor::movieSettings, "movieSettings", { "Settings...", "Réglages...", "Einstellungen..." }, formatPage,
        { right, formatRow(12), right + 140, formatRow(12) + 20 } },
    { &Editor::shopCreateFieldLocalDB, "shopCreateFieldLocalDB", { "Create fields", "Créer les champs", "Felder anlegen" }, shopPage,
        { shopLabel + 5, 225, shopLabel + 175, 245 } },
    { &Editor::shopCreateFieldHostedID, "shopCreateFieldHostedID", { "Create field", "Créer le champ", "Feld anlegen" }, shopPage,
        { right + 145, 101, right + 330, 121 } },
};

// Texts that belong to no single control of the tables above.
struct CaptionRow {
    size_t page;
    Rectangle frame;
    TranslatedText text;
};

// The "%" stands at 320, just after the quality field, which ends at 318. Its 13 point height, 4
// points down, puts it on the same line as the labels beside 20 point controls.
const CaptionRow captionRows[] = {
    { mainPage, { 0, 155, 680, 168 },
        { "Specify the logo image to be displayed at the top of the page:", "Choisissez le logo affiché en haut de la page :",
            "Wählen Sie das Logo oben auf der Seite:" } },
    { appearancePage, { 0, 10, 340, 23 },
        { "Define the different size values of your page", "Définissez les tailles de votre page",
            "Legen Sie die Größen Ihrer Seite fest" } },
    { appearancePage, { right, 10, 680, 23 }, { "Visual settings", "Réglages visuels", "Darstellung" } },
    { formatPage, { 320, formatRow(12) + 4, 335, formatRow(12) + 17 }, { "%", "%", "%" } },
    { shopPage, { 0, 30, 340, 43 },
        { "Define the catalog user metadata fields to use", "Choisissez les champs du catalogue à utiliser",
            "Wählen Sie die Felder des Katalogs" } },
};

const TranslatedText directNote { "In the direct order form the price is part of the page: a visitor can change it "
                                  "before paying. Use the hosted button of the payment service, or check every "
                                  "order's price in your own shop.",
    "Dans le formulaire de commande direct, le prix fait partie de la page : un visiteur peut le modifier avant de "
    "payer. Utilisez le bouton hébergé du service de paiement, ou vérifiez le prix de chaque commande dans votre "
    "boutique.",
    "Im direkten Bestellformular steht der Preis in der Seite: Ein Besucher kann ihn vor dem Bezahlen ändern. "
    "Verwenden Sie die gehostete Schaltfläche des Zahlungsdienstes oder prüfen Sie den Preis jeder Bestellung in "
    "Ihrem eigenen Shop." };

const TranslatedText languagesHeading { "Select the published language(s). You can also add new languages than the default ones:",
    "Choisissez la ou les langues publiées. Vous pouvez aussi ajouter d'autres langues que celles par défaut :",
    "Wählen Sie die veröffentlichten Sprachen. Sie können auch weitere Sprachen hinzufügen:" };

const TranslatedText languagesNote { "Note: To translate metadata contents or group names use the [xx] prefix in the field. "
                                     "For instance: [en] Hello [fr] Bonjour",
    "Note : pour traduire le contenu des métadonnées ou les noms de groupes, utilisez le préfixe [xx] dans le champ. "
    "Par exemple : [en] Hello [fr] Bonjour",
    "Hinweis: Um Metadaten oder Gruppennamen zu übersetzen, verwenden Sie im Feld das Präfix [xx]. "
    "Zum Beispiel: [en] Hello [fr] Bonjour" };

// A caption framed on a page, following the UI language.
Caption* pageCaption(View* page, Rectangle frame, const TranslatedText& text)
{
    // Creation takes just a corner, in whole points; the full frame follows. The caption is
    // returned so that callers can go on to set its wrapping.
    Caption* caption = Caption::newCaption(page, int(frame.left), int(frame.top), String(text.english));
    caption->setFrame(frame);
    setTranslatedCaption(caption, text);
    return caption;
}



} // namespace

// Runs once, from the constructor, before the baseline is read. The choices and states it leaves
// in the controls are therefore what the baseline records.
void MBHTMLModelEditController::build()
{
    FloatingMessageView* window = makeDialogWindow({ 10, 22, 10 + windowWidth, 22 + windowHeight },
        { "HTML Model Editor", "Éditeur de modèle HTML", "HTML-Modelleditor" });
    m_window = window;
    auto* tabs = new TabView;
    tabs->setFrame({ 0, 0, 710, pagesHeight });
    tabs->link(window->contentView);
    // The tabs must exist before the loop asks for their captions and content views.
    tabs->setNTabs(int(std::size(pageTitles)));
    std::vector<View*> pages;
    for (const TranslatedText& title : pageTitles) {
        // The number of pages made so far, so title, tab and `Page` value share one index.
        int index = int(pages.size());
        tabs->setCaption(index, String(title.english), orvel_Language(0));
        tabs->setCaption(index, String(title.french), orvel_Language(1));
        tabs->setCaption(index, String(title.german), orvel_Language(2));
        View* page = tabs->contentView(index);
        pages.push_back(page);
        // The tab view's tree keeps the page.
        page->release();
    }
    tabs->setFont(dialogFont());
    // Chosen before the handler below is set, so this first choice does not reach `handle`.
    tabs->setCurrentTab(0, true, true);
    // A change of page comes back as its own message.
    tabs->messageHandler = this;
    tabs->setStringID(String("wizardRoot"));
    m_pages = tabs;
    // Before `buildPages`, which places the two metadata switches inside these panes.
    buildMetadataPanes(pages[metadataPage]);
    buildPages(pages);
    buildLanguagePage(pages[languagePage]);

    float buttonsTop = pagesHeight + 10;
    testButton = window->addButton(String("Test"), { 17, buttonsTop, 117, buttonsTop + 20 }, this, 0, false, nullptr);
    setTranslatedCaption(testButton, { "Test", "Tester", "Testen" });
    previousTab = window->addButton(String("Previous"), { 300, buttonsTop, 400, buttonsTop + 20 }, this, 0, false, nullptr);
    setTranslatedCaption(previousTab, { "Previous", "Précédent", "Zurück" });
    nextTab = window->addButton(String("Next"), { 410, buttonsTop, 510, buttonsTop + 20 }, this, 0, false, nullptr);
    setTranslatedCaption(nextTab, { "Next", "Suivant", "Weiter" });
    closeButton = window->addButton(String("Close"), { 587, buttonsTop, 687, buttonsTop + 20 }, this, 0, true, nullptr);
    window->setCancelButton(closeButton);
    setTranslatedCaption(closeButton, { "Close", "Fermer", "Schließen" });
    // Identifiers for the four bottom buttons, which are made outside the tables and have no row
    // to take one from.
    const std::pair<Button*, const char*> bottomButtons[] = { { testButton, "test" }, { previousTab, "previousTab" },
        { nextTab, "nextTab" }, { closeButton, "close" } };
    for (const auto& [button, id] : bottomButtons)
        button->setStringID(String(id));
    // The pop-ups need their items before `updateUI`, which reads the selected movie format.
    // `updateUI` also uses the Convert, Scale and Watermark switches of both media by key without
    // testing for null, so those six rows must stay in `toggleRows`.
    fillCurrencies();
    fillFormatPopups();
    updateUserMetadataLinks();
    updateUI();
    updateButtons();
}

void MBHTMLModelEditController::buildMetadataPanes(View* page)
{
    // Two panes of one size on top of each other; the mode pop-up shows one.
    const std::pair<View**, TranslatedText> panes[] = {
        { &clipMetadataPane,
            { "Select the metadata to display in the clip menu view", "Choisissez les métadonnées de la vue des clips",
                "Metadaten der Clipansicht wählen" } },
        { &mediaMetadataPane,
            { "Select the metadata to display in the single media view", "Choisissez les métadonnées de la vue d'un média",
                "Metadaten der Einzelansicht wählen" } },
    };
    // Stores the finished view through the member's address, so the same steps serve both panes.
    // The heading is placed relative to the pane, not to the page.
    for (const auto& [pane, heading] : panes) {
        auto* made = new View;
        made->setFrame({ 0, 30, 690, 370 });
        made->link(page);
        pageCaption(made, { 0, 2, 390, 15 }, heading);
        *pane = made;
    }
    clipMetadataPane->setStringID(String("clipMetadataMainView"));
    mediaMetadataPane->setStringID(String("mediaMetadataMain"));
    // Agrees with the mode pop-up, which starts at index 0, the clip menu mode.
    mediaMetadataPane->setVisible(false);
    addMetadataPickers();
}

// Goes through the tables one after another: a control is created on its page, gets its key as
// string identifier where it has one, and is entered in the vector of its kind. The vectors keep
// the row order, which is also the order of loading and storing. The editor is the handler of the
// controls, so their actions arrive in `handle`.
void MBHTMLModelEditController::buildPages(const std::vector<View*>& pages)
{
    for (const FieldRow& row : fieldRows) {
        View* page = pages[row.page];
        // Labels are 13 high and start 4 below the top of their 20 point field, which centres them
        // roughly on it.
        if (row.label.english)
            pageCaption(page, { row.left, row.y + 4, row.left + 140, row.y + 17 }, row.label);
        TextField* text = TextField::createTextField(page,
            { row.left + row.fieldLeft, row.y, row.left + row.fieldRight, row.y + 20 }, dialogFont(), TextFieldSkinStandard, 0,
            this);
        text->setStringID(String(row.key));
        m_fields.push_back({ row.key, text, row.fallback });
    }
    // Gives the radio pair of this editor a group name of its own, "shopModelSentTo1" for the
    // first editor. With a shared name, a second editor's radio buttons would belong to the same
    // group as the first one's. The counter is atomic, so editors made on different threads still
    // get different numbers.
    static std::atomic<int> editors { 0 };
    String shopGroup(("shopModelSentTo" + std::to_string(++editors)).c_str());
    for (const ToggleRow& row : toggleRows) {
        View* page = pages[row.page];
        // The two metadata switches belong to the pane of their page kind.
        if (row.page == metadataPage)
            page = std::string(row.key) == "showLabelsForClipMetadata" ? clipMetadataPane : mediaMetadataPane;
        Button* button = Button::createButton(page, { row.left, row.y, row.left + 330, row.y + 20 },
            String(row.caption.english), dialogFont(), row.style, true, true, 0, this);
        setTranslatedCaption(button, row.caption);
        // Joined before the default state is set, so the pair already excludes each other when the
        // first of them goes down.
        if (row.style == ButtonStyleRadio)
            button->setMutualExclusionGroup(shopGroup);
        button->setDown(row.fallback != 0, false);
        button->setStringID(String(row.key));
        m_toggles.push_back({ row.key, button, row.fallback });
    }
    for (const PopupRow& row : popupRows) {
        View* page = pages[row.page];
        pageCaption(page, { row.left, row.y + 4, row.left + row.labelWidth, row.y + 17 }, row.label);
        auto* popup = new PopupButton;
        popup->link(page);
        // With the usual label width of 140 the pop-up reaches from 145 to 330, in line with the
        // text fields. A shop label of 165 gives 170 to 340, since 165 + 175 is more than 330.
        popup->setFrame({ row.left + row.labelWidth + 5, row.y, row.left + std::max(330.0f, row.labelWidth + 175), row.y + 20 });
        // The others are filled later: the currencies, the picture and movie formats, and the
        // shop's field links.
        if (!row.items.empty()) {
            setTranslatedItems(popup, row.items);
            // Follows the items, because the number is an index into them.
            popup->setDoubleValue(row.fallback, 0, false);
        }
        popup->font = dialogFont();
        popup->messageHandler = this;
        popup->setStringID(String(row.key));
        m_popups.push_back({ row.key, popup });
    }
    // On the right half of the appearance page the label takes 350 to 600 and the picker 610 to
    // 680.
    for (const ColorRow& row : colorRows) {
        View* page = pages[appearancePage];
        pageCaption(page, { right, row.y + 4, right + 250, row.y + 17 }, row.label);
        auto* picker = new ColorPicker;
        picker->link(page);
        picker->setFrame({ right + 260, row.y, right + 330, row.y + 20 });
        for (int index = 0; index < 3; ++index)
            picker->setDoubleValue(row.fallback[index], index, false);
        picker->messageHandler = this;
        picker->setStringID(String(row.key));
        // The three values are listed one by one because an array member cannot be initialised
        // from another array.
        m_colors.push_back({ row.key, picker, { row.fallback[0], row.fallback[1], row.fallback[2] } });
    }
    for (const ButtonRow& row : buttonRows) {
        // The row's member pointer decides which field of this editor gets the button; later code
        // compares the sender of an action with these fields.
        this->*row.button = Button::createButton(pages[row.page], row.frame, String(row.caption.english), dialogFont(),
            ButtonStylePush, false, true, 0, this);
        setTranslatedCaption(this->*row.button, row.caption);
        (this->*row.button)->setStringID(String(row.id));
    }
    for (const CaptionRow& row : captionRows)
        pageCaption(pages[row.page], row.frame, row.text);
    // The quality line is put together from four parts: this caption up to 110, the slider from
    // 145 to 270, the text field from 280 to 318, then the "%".
    pageCaption(pages[formatPage], { 0, formatRow(12) + 4, 110, formatRow(12) + 17 }, { "Quality", "Qualité", "Qualität" });
    // The one stored setting without an entry: `serialize` and `deserialize` handle it by name.
    imageQuality = new Slider;
    imageQuality->link(pages[formatPage]);
    imageQuality->setFrame({ 145, formatRow(12) + 4, 270, formatRow(12) + 16 });
    // The same default as in `deserialize`, and the slider's counterpart of the field's "75"; the
    // three have to be changed together.
    imageQuality->setDoubleValue(0.75, 0, false);
    imageQuality->messageHandler = this;
    imageQuality->setStringID(String("imageQuality"));
    // Kept in a member, unlike the other captions. The long text needs the wrapping set below to
    // fit its width of 330.
    directModeNote = pageCaption(pages[shopPage], { right, 185, 680, 290 }, directNote);
    directModeNote->wrap = int(TextWrap::AtWidth);
}

// Makes two empty host views, the language list on the left and the translation table on the
// right, and leaves their contents to the two controllers. The note below them is too long for one
// line and is wrapped.
void MBHTMLModelEditController::buildLanguagePage(View* page)
{
    pageCaption(page, { 0, 5, 680, 18 }, languagesHeading);
    auto* languagesHost = new View;
    languagesHost->setStringID(String("publishingLanguages"));
    languagesHost->setFrame({ 0, 25, 180, 275 });
    languagesHost->link(page);
    newLanguageButton = Button::createButton(page, { 10, 285, 170, 305 }, String("New Language"), dialogFont(),
        ButtonStylePush, false, true, 0, this);
    newLanguageButton->setStringID(String("newLanguage"));
    setTranslatedCaption(newLanguageButton, { "New Language", "Nouvelle langue", "Neue Sprache" });
    pageCaption(page, { 200, 25, 680, 38 }, { "Translation Dictionary", "Dictionnaire de traduction", "Übersetzungswörterbuch" });
    auto* tableHost = new View;
    tableHost->setStringID(String("languageMapping"));
    tableHost->setFrame({ 200, 43, 700, 305 });
    tableHost->link(page);
    pageCaption(page, { 0, 315, 700, 345 }, languagesNote)->wrap = int(TextWrap::AtWidth);
    // The table comes first because the language controller is given a pointer to it. The
    // destructor deletes them in the reverse order, so the language controller does not outlive
    // the table it refers to.
    m_translateTable = new MBHTMLModelEditTranslateTableController(tableHost);
    m_languages = new MBHTMLModelEditLanguageController(languagesHost, m_translateTable);
}

void MBHTMLModelEditController::fillCurrencies()
{
    std::vector<MenuItem> currencies;
    // The list of texts ends with a null pointer. The item number is the size of the list before
    // the item is added, so the numbers run 0, 1, 2 and match the positions.
    for (const char* const* text = ShopCurrencies::texts; *text; ++text)
        currencies.emplace_back(int(currencies.size()), String(*text), false, 0, 0, orvel_LanguageAny);
    popup("shopPaypalCurrency")->setItems(currencies);
    // Starts on the first currency of the list; a model with a stored currency replaces this when
    // it is loaded.
    popup("shopPaypalCurrency")->setDoubleValue(0, 0, false);
}

// Runs when the window is built and again at each showing. Setting the items also resets the
// choices, so a caller with a model on show must load that model again afterwards, as `showFor`
// does.
void MBHTMLModelEditController::fillFormatPopups()
{
    // The formats the media server writes now; a model without its own choice gets JPEG
    // pictures and MP4 movies with H.264, which browsers play.
    PopupButton* images = popup("imageDestImageFormat");
    images->setItems(imageFormatItems());
    // The first item is chosen before "jpg" is looked for by name, so a list without that format
    // still starts from a defined choice. The movies below follow the same two steps.
    images->setDoubleValue(0, 0, false);
    images->setSelectionWithString(String("jpg"), false);
    PopupButton* movies = popup("movieCodec");
    // Emptied before the refill, so formats of a service that has gone do not linger. `updateUI`
    // and `askMovieSettings` look the selected format up in this set to tell whether it is a
    // conversion format.
    m_movieConversionFormats.clear();
    movies->setItems(movieFormatItems(m_movieConversionFormats));
    movies->setDoubleValue(0, 0, false);
    movies->setSelectionWithString(String("MPEG-4"), false);
}

} // namespace orvel
