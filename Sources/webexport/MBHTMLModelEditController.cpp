#include "webexport/MBHTMLModelEditController.h"

#include "core/Integer.h"
#include "platform/linux/Language.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/TabView.h"
#include "ui/TextField.h"
#include "webexport/DialogWindow.h"
#include "webexport/MBHTMLModel.h"
#include "webexport/MBHTMLModelEditLanguageController.h"
#include "webexport/MBHTMLModelEditTranslateTableController.h"
#include "webexport/MBHTMLModelExportController.h"
#include "webexport/MBHTMLModelMetadataPicker.h"
#include "webexport/TranslatedText.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace orvel {

struct MBHTMLModelEditController::FieldRow {
    const char* key;
    TranslatedText label;
    const char* fallback;
};

namespace {

constexpr float windowWidth = 720;
constexpr float windowHeight = 480;

using FieldRow = MBHTMLModelEditController::FieldRow;

constexpr float pagesHeight = 400;
constexpr size_t rowsPerColumn = 6;

const TranslatedText pageTitles[] = {
    { "Main", "Général", "Allgemein" },
    { "Format", "Format", "Format" },
    { "Metadata", "Métadonnées", "Metadaten" },
    { "Language", "Langue", "Sprache" },
};
constexpr size_t mainPage = 0;
constexpr size_t formatPage = 1;
constexpr size_t metadataPage = 2;
constexpr size_t languagePage = 3;

const FieldRow mainFieldRows[] = {
    { "modelName", { "Name", "Nom", "Name" }, "" },
    { "leftBottomText", { "Left/Bottom", "Gauche/Bas", "Links/Unten" }, "Powered by Quillframe" },
    { "leftBottomURL", { "URL", "URL", "URL" }, "" },
    { "rightBottomText", { "Right/Bottom", "Droite/Bas", "Rechts/Unten" }, "" },
    { "rightBottomURL", { "URL", "URL", "URL" }, "" },
    { "logoImageURL", { "Logo URL", "URL du logo", "Logo-URL" }, "" },
    { "pageWidth", { "Page Min. Width", "Largeur min. de page", "Min. Seitenbreite" }, "980" },
    { "pageBorderSize", { "Page Border", "Bord de page", "Seitenrand" }, "10" },
    { "previewImageWidth", { "Preview Image Width", "Largeur des aperçus", "Vorschaubreite" }, "320" },
    { "previewImageHeight", { "Preview Image Height", "Hauteur des aperçus", "Vorschauhöhe" }, "240" },
    { "shopPaypalID", { "Paypal ID", "Identifiant Paypal", "Paypal-ID" }, "" },
    { "shopCustomURL", { "Shop URL", "URL de la boutique", "Shop-URL" }, "" },
};

// Images in the left column, movies in the right one.
const FieldRow formatFieldRows[] = {
    { "imageScaleWidth", { "Image Width", "Largeur d'image", "Bildbreite" }, "640" },
    { "imageScaleHeight", { "Image Height", "Hauteur d'image", "Bildhöhe" }, "480" },
    { "imageQualityField", { "Quality %", "Qualité %", "Qualität %" }, "75" },
    { "imageWatermarkOffX", { "Watermark Offset X", "Décalage X du filigrane", "Wasserzeichen X" }, "" },
    { "imageWatermarkOffY", { "Watermark Offset Y", "Décalage Y du filigrane", "Wasserzeichen Y" }, "" },
    { "imageWatermarkFileName", { "Watermark Image", "Image du filigrane", "Wasserzeichenbild" }, "" },
    { "movieScaleWidth", { "Movie Width", "Largeur de film", "Filmbreite" }, "640" },
    { "movieScaleHeight", { "Movie Height", "Hauteur de film", "Filmhöhe" }, "480" },
    { "movieWatermarkOffX", { "Watermark Offset X", "Décalage X du filigrane", "Wasserzeichen X" }, "" },
    { "movieWatermarkOffY", { "Watermark Offset Y", "Décalage Y du filigrane", "Wasserzeichen Y" }, "" },
    { "movieWatermarkFileName", { "Watermark Image", "Image du filigrane", "Wasserzeichenbild" }, "" },
};

struct ToggleRow {
    const char* key;
    TranslatedText caption;
    size_t page;
    ButtonStyle style;
    float left, y;
    int fallback;
};

const ToggleRow toggleRows[] = {
    { "useTabsForFirstLevel", { "Use tabs for the first level", "Onglets pour le premier niveau", "Reiter für die erste Ebene" },
        mainPage, ButtonStyleCheckBox, 0, 185, 1 },
    { "exportOnlineShop", { "Publish an online store", "Publier une boutique en ligne", "Einen Online-Shop veröffentlichen" },
        mainPage, ButtonStyleCheckBox, 350, 185, 0 },
    { "shopSendToPaypal", { "Use a Paypal account", "Utiliser un compte Paypal", "Ein Paypal-Konto verwenden" }, mainPage,
        ButtonStyleRadio, 350, 210, 1 },
    { "shopSendToCustomURL", { "Send all actions to the shop URL", "Envoyer à l'URL de la boutique", "An die Shop-URL senden" },
        mainPage, ButtonStyleRadio, 350, 235, 0 },
    { "shopMethodDBPaypalButtonID", { "Register products by hosted button ID", "Produits par bouton hébergé", "Produkte per gehosteter Schaltfläche" },
        mainPage, ButtonStyleCheckBox, 0, 210, 0 },
    { "imageScaleOn", { "Scale images", "Redimensionner les images", "Bilder skalieren" }, formatPage, ButtonStyleCheckBox, 0, 185, 1 },
    { "imageWatermarkOn", { "Watermark images", "Filigrane sur les images", "Wasserzeichen in Bildern" }, formatPage,
        ButtonStyleCheckBox, 0, 210, 0 },
    { "imageConvertOn", { "Convert images", "Convertir les images", "Bilder umwandeln" }, formatPage, ButtonStyleCheckBox, 0, 235, 1 },
    { "movieScaleOn", { "Scale movies", "Redimensionner les films", "Filme skalieren" }, formatPage, ButtonStyleCheckBox, 350, 185, 0 },
    { "movieWatermarkOn", { "Watermark movies", "Filigrane sur les films", "Wasserzeichen in Filmen" }, formatPage,
        ButtonStyleCheckBox, 350, 210, 0 },
    { "movieConvertOn", { "Convert movies", "Convertir les films", "Filme umwandeln" }, formatPage, ButtonStyleCheckBox, 350, 235, 0 },
    { "movieWriteSoundChannel", { "Write Sound Channels", "Écrire les pistes son", "Tonspuren schreiben" }, formatPage,
        ButtonStyleCheckBox, 350, 260, 1 },
};

// A choice stored as the pop-up's selection record ("string", "index"), so that the export
// reads the index whatever language the record was written in.
struct PopupRow {
    const char* key;
    TranslatedText label;
    std::vector<const char*> items;
    int fallback;
    float left, y;
};

const PopupRow popupRows[] = {
    { "imageScaleMode", { "Image Scale", "Échelle d'image", "Bildskalierung" },
        { "Scale Percent", "Scale Pixels", "Maximal Width/Height" }, 2, 0, 310 },
    { "imageScaleMethod", { "Image Method", "Méthode d'image", "Bildmethode" },
        { "Bilinear (fast)", "Cubic B-Spline", "Bicubic", "Catmull-Rom", "Lanczos" }, 0, 0, 338 },
    { "imageWaterMarkPos", { "Watermark Position", "Position du filigrane", "Wasserzeichenposition" },
        { "Left/Top", "Right/Top", "Left/Bottom", "Right/Bottom", "Centred" }, 0, 350, 310 },
};

// A caption framed on a page, following the UI language.
Caption* pageCaption(View* page, Rectangle frame, const TranslatedText& text)
{
    Caption* caption = Caption::newCaption(page, int(frame.left), int(frame.top), String(text.english));
    caption->setFrame(frame);
    setTranslatedCaption(caption, text);
    return caption;
}

const TranslatedText directNote { "In the direct order form the price is part of the page: a visitor can change it "
                                  "before paying. Use the hosted button of the payment service, or check every "
                                  "order's price in your own shop.",
    "Dans le formulaire de commande direct, le prix fait partie de la page : un visiteur peut le modifier avant de "
    "payer. Utilisez le bouton hébergé du service de paiement, ou vérifiez le prix de chaque commande dans votre "
    "boutique.",
    "Im direkten Bestellformular steht der Preis in der Seite: Ein Besucher kann ihn vor dem Bezahlen ändern. "
    "Verwenden Sie die gehostete Schaltfläche des Zahlungsdienstes oder prüfen Sie den Preis jeder Bestellung in "
    "Ihrem eigenen Shop." };

const TranslatedText notSaved { "The gallery models could not be saved.", "Les modèles de galerie n'ont pas pu être enregistrés.",
    "Die Galeriemodelle konnten nicht gesichert werden." };

const TranslatedText languagesHeading { "Select the published language(s). You can also add new languages than the default ones:",
    "Choisissez la ou les langues publiées. Vous pouvez aussi ajouter d'autres langues que celles par défaut :",
    "Wählen Sie die veröffentlichten Sprachen. Sie können auch weitere Sprachen hinzufügen:" };

const TranslatedText languagesNote { "Note: To translate metadata contents or group names use the [xx] prefix in the field. "
                                     "For instance: [en] Hello [fr] Bonjour",
    "Note : pour traduire le contenu des métadonnées ou les noms de groupes, utilisez le préfixe [xx] dans le champ. "
    "Par exemple : [en] Hello [fr] Bonjour",
    "Hinweis: Um Metadaten oder Gruppennamen zu übersetzen, verwenden Sie im Feld das Präfix [xx]. "
    "Zum Beispiel: [en] Hello [fr] Bonjour" };

} // namespace

namespace {

std::atomic<MBHTMLModelEditController*> sharedEditor { nullptr };

} // namespace

MBHTMLModelEditController* MBHTMLModelEditController::sharedController()
{
    static std::mutex making;
    std::lock_guard<std::mutex> hold(making);
    if (!sharedEditor)
        sharedEditor = new MBHTMLModelEditController;
    return sharedEditor;
}

MBHTMLModelEditController* MBHTMLModelEditController::existingController() { return sharedEditor; }

MBHTMLModelEditController::MBHTMLModelEditController()
{
    build();
}

MBHTMLModelEditController::~MBHTMLModelEditController()
{
    removeFromAllBroadcasters();
    delete m_languages;
    delete m_translateTable;
    for (MetadataPane& pane : m_metadataPanes)
        delete pane.picker;
    if (m_model)
        m_model->release();
    dropDialogWindow(m_window);
}

void MBHTMLModelEditController::build()
{
    FloatingMessageView* window = makeDialogWindow({ 10, 22, 10 + windowWidth, 22 + windowHeight },
        { "HTML Model Editor", "Éditeur de modèle HTML", "HTML-Modelleditor" });
    m_window = window;
    auto* tabs = new TabView;
    tabs->setFrame({ 0, 0, 700, pagesHeight });
    tabs->link(window->contentView);
    tabs->setNTabs(int(std::size(pageTitles)));
    std::vector<View*> pages;
    for (const TranslatedText& title : pageTitles) {
        int index = int(pages.size());
        tabs->setCaption(index, String(title.english), orvel_Language(0));
        tabs->setCaption(index, String(title.french), orvel_Language(1));
        tabs->setCaption(index, String(title.german), orvel_Language(2));
        View* page = tabs->contentView(index);
        pages.push_back(page);
        // The tab view's tree keeps the page.
        page->release();
    }
    tabs->setCurrentTab(0, true, true);
    m_pages = tabs;

    addFieldColumns(pages[mainPage], mainFieldRows, std::size(mainFieldRows));
    addFieldColumns(pages[formatPage], formatFieldRows, std::size(formatFieldRows));
    static std::atomic<int> editors { 0 };
    String shopGroup(("shopModelSentTo" + std::to_string(++editors)).c_str());
    for (const ToggleRow& row : toggleRows) {
        Button* button = Button::createButton(pages[row.page], { row.left, row.y, row.left + 330, row.y + 20 },
            String(row.caption.english), nullptr, row.style, true, true, 0, this);
        setTranslatedCaption(button, row.caption);
        if (row.style == ButtonStyleRadio)
            button->setMutualExclusionGroup(shopGroup);
        m_toggles.push_back({ row.key, button, row.fallback });
    }
    for (const PopupRow& row : popupRows) {
        pageCaption(pages[formatPage], { row.left, row.y + 4, row.left + 140, row.y + 17 }, row.label);
        auto* popup = new PopupButton;
        popup->link(pages[formatPage]);
        popup->setFrame({ row.left + 145, row.y, row.left + 330, row.y + 20 });
        std::vector<MenuItem> items;
        for (const char* item : row.items)
            items.emplace_back(int(items.size()), String(item), false, 0, 0, orvel_LanguageAny);
        popup->setItems(items);
        popup->messageHandler = this;
        m_popups.push_back({ row.key, popup, row.fallback });
    }
    directModeNote = pageCaption(pages[mainPage], { 350, 262, 680, 330 }, directNote);
    buildMetadataPage(pages[metadataPage]);
    buildLanguagePage(pages[languagePage]);
    testButton = window->addButton(String("Test"), { 17, pagesHeight + 10, 117, pagesHeight + 30 }, this, 0, false, nullptr);
    setTranslatedCaption(testButton, { "Test", "Tester", "Testen" });
    closeButton = window->addButton(String("Close"), { 547, pagesHeight + 10, 647, pagesHeight + 30 }, this, 0, true, nullptr);
    setTranslatedCaption(closeButton, { "Close", "Fermer", "Schließen" });
}

void MBHTMLModelEditController::addFieldColumns(View* page, const FieldRow* rows, size_t count)
{
    for (size_t index = 0; index < count; ++index) {
        const FieldRow& row = rows[index];
        float left = index >= rowsPerColumn ? 350 : 0;
        float y = 10 + 28 * float(index % rowsPerColumn);
        pageCaption(page, { left, y + 4, left + 140, y + 17 }, row.label);
        TextField* text = TextField::createTextField(page, { left + 145, y, left + 330, y + 20 }, nullptr,
            TextFieldSkinStandard, 0, this);
        m_fields.push_back({ row.key, text, row.fallback });
    }
}

void MBHTMLModelEditController::buildLanguagePage(View* page)
{
    pageCaption(page, { 0, 5, 680, 18 }, languagesHeading);
    auto* languagesHost = new View;
    languagesHost->setStringID(String("publishingLanguages"));
    languagesHost->setFrame({ 0, 25, 180, 275 });
    languagesHost->link(page);
    newLanguageButton = Button::createButton(page, { 10, 285, 170, 305 }, String("New Language"), nullptr,
        ButtonStylePush, false, true, 0, this);
    setTranslatedCaption(newLanguageButton, { "New Language", "Nouvelle langue", "Neue Sprache" });
    pageCaption(page, { 200, 25, 680, 38 }, { "Translation Dictionary", "Dictionnaire de traduction", "Übersetzungswörterbuch" });
    auto* tableHost = new View;
    tableHost->setStringID(String("languageMapping"));
    tableHost->setFrame({ 200, 43, 700, 305 });
    tableHost->link(page);
    pageCaption(page, { 0, 315, 700, 345 }, languagesNote);
    m_translateTable = new MBHTMLModelEditTranslateTableController(tableHost);
    m_languages = new MBHTMLModelEditLanguageController(languagesHost, m_translateTable);
}

TextField* MBHTMLModelEditController::field(const char* key) const
{
    for (const FieldEntry& entry : m_fields) {
        if (std::strcmp(entry.key, key) == 0)
            return entry.field;
    }
    return nullptr;
}

PopupButton* MBHTMLModelEditController::popup(const char* key) const
{
    for (const PopupEntry& entry : m_popups) {
        if (std::strcmp(entry.key, key) == 0)
            return entry.popup;
    }
    return nullptr;
}

Button* MBHTMLModelEditController::toggle(const char* key) const
{
    for (const ToggleEntry& entry : m_toggles) {
        if (std::strcmp(entry.key, key) == 0)
            return entry.button;
    }
    return nullptr;
}

void MBHTMLModelEditController::showFor(MBHTMLModel* model, RootView* root, MBHTMLModelExportController* exportDialog)
{
    if (!model)
        return;
    storePendingMetadataChoices();
    model->retain();
    if (m_model)
        m_model->release();
    m_model = model;
    m_exportDialog = exportDialog;
    loadModel();
    updateUI();
    showChosenMetadataPane();
    m_languages->refreshForModel(model);
    m_translateTable->refreshForModel(model);
    for (MetadataPane& pane : m_metadataPanes)
        pane.picker->buildLists();
    if (!root)
        return;
    showDialogWindow(m_window, root, true);
    root->setFirstResponder(m_window);
}

void MBHTMLModelEditController::loadModel()
{
    // Loading the controls changes nothing in the model.
    m_loading = true;
    for (const FieldEntry& entry : m_fields)
        entry.field->setStringValue(m_model->objectAsString(entry.key, String(entry.fallback)), 0, false);
    for (const ToggleEntry& entry : m_toggles) {
        bool down = m_model->objectAsInt(entry.key, entry.fallback) != 0;
        if (down || entry.button->mutualExclusionGroup().isEmpty())
            entry.button->setDown(down, false);
    }
    for (const PopupEntry& entry : m_popups) {
        // A record that names no item leaves the default, not the previous model's choice.
        entry.popup->setDoubleValue(entry.fallback, 0, false);
        Object* stored = m_model->object(entry.key);
        if (stored && stored->typeAsID() == Dictionary::classTypeAsID())
            entry.popup->setSelectionWithDictionary(static_cast<Dictionary*>(stored), false, true);
        else if (stored)
            stored->release();
    }
    m_loading = false;
}

void MBHTMLModelEditController::modelChanged()
{
    if (m_loading || !m_model)
        return;
    for (const FieldEntry& entry : m_fields)
        m_model->setObject(entry.key, new String(entry.field->text()));
    for (const ToggleEntry& entry : m_toggles)
        m_model->setObject(entry.key, new Integer(entry.button->isDown() ? 1 : 0));
    for (const PopupEntry& entry : m_popups)
        m_model->setObject(entry.key, entry.popup->selectionAsDictionary());
    MBHTMLModel::dirty = true;
    if (m_exportDialog)
        m_exportDialog->refresh();
}

void MBHTMLModelEditController::hide()
{
    if (m_window && m_window->isVisible())
        m_window->setVisible(false);
}

bool MBHTMLModelEditController::close()
{
    RootView* root = m_window ? m_window->rootView() : nullptr;
    storePendingMetadataChoices();
    hide();
    if (!MBHTMLModel::dirty || MBHTMLModel::writeModels())
        return true;
    if (root)
        new FloatingQuickMessageView(String(notSaved.current()), MBHTMLModel::modelsFilePath(), root);
    return false;
}

void MBHTMLModelEditController::handle(Message* message)
{
    if (!message || message->id() != ControlMessage::controlActionID || !m_model)
        return;
    Control* control = static_cast<ControlMessage*>(message)->control;
    if (control == closeButton) {
        close();
        return;
    }
    if (control == newLanguageButton) {
        m_languages->addLanguage();
        m_translateTable->refreshForModel(m_model);
        MBHTMLModel::dirty = true;
        if (m_exportDialog)
            m_exportDialog->refresh();
        return;
    }
    if (control == testButton) {
        // No selection: the run exports the built-in test gallery and opens it.
        m_model->exportHTML(String(), m_window->rootView(), nullptr, true, String(), nullptr);
        return;
    }
    handleMetadataControl(control);
    updateUI();
    modelChanged();
}

void MBHTMLModelEditController::updateUI()
{
    // Scaling or watermarking writes a new file, so the medium is converted in any case.
    for (const char* part : { "image", "movie" }) {
        std::string prefix(part);
        Button* convert = toggle((prefix + "ConvertOn").c_str());
        bool rewritten = toggle((prefix + "ScaleOn").c_str())->isDown() || toggle((prefix + "WatermarkOn").c_str())->isDown();
        if (rewritten && !convert->isDown())
            convert->setDown(true, false);
        if (convert->enabled.exchange(!rewritten) == rewritten)
            convert->refresh(false);
    }
}

} // namespace orvel
