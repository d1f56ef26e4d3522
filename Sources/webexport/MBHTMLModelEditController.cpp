#include "webexport/MBHTMLModelEditController.h"

#include "core/Integer.h"
#include "platform/linux/Language.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "webexport/DialogWindow.h"
#include "webexport/MBHTMLModel.h"
#include "webexport/MBHTMLModelExportController.h"
#include "webexport/TranslatedText.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace orvel {

namespace {

constexpr float windowWidth = 720;
constexpr float windowHeight = 470;

struct FieldRow {
    const char* key;
    TranslatedText label;
    const char* fallback;
};

const FieldRow fieldRows[] = {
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

} // namespace

MBHTMLModelEditController* MBHTMLModelEditController::sharedController()
{
    static MBHTMLModelEditController* shared = nullptr;
    static std::mutex making;
    std::lock_guard<std::mutex> hold(making);
    if (!shared)
        shared = new MBHTMLModelEditController;
    return shared;
}

MBHTMLModelEditController::MBHTMLModelEditController()
{
    build();
}

MBHTMLModelEditController::~MBHTMLModelEditController()
{
    removeFromAllBroadcasters();
    if (m_model)
        m_model->release();
    dropDialogWindow(m_window);
}

void MBHTMLModelEditController::build()
{
    FloatingMessageView* window = makeDialogWindow({ 10, 22, 10 + windowWidth, 22 + windowHeight },
        { "HTML Model Editor", "Éditeur de modèle HTML", "HTML-Modelleditor" });
    m_window = window;
    View* content = window->contentView;
    float top = 10;
    for (const FieldRow& row : fieldRows) {
        bool second = &row - fieldRows >= 6;
        float left = second ? 350 : 0;
        float y = top + 28 * float((&row - fieldRows) % 6);
        setTranslatedCaption(window->addCaption(String(row.label.english), { left, y + 4, left + 140, y + 17 }, nullptr),
            row.label);
        TextField* text = TextField::createTextField(content, { left + 145, y, left + 330, y + 20 }, nullptr,
            TextFieldSkinStandard, 0, this);
        m_fields.push_back({ row.key, text, row.fallback });
    }
    static std::atomic<int> editors { 0 };
    String shopGroup(("shopModelSentTo" + std::to_string(++editors)).c_str());
    struct ToggleRow {
        const char* key;
        TranslatedText caption;
        ButtonStyle style;
        float left, y;
        int fallback;
    };
    const ToggleRow toggleRows[] = {
        { "useTabsForFirstLevel", { "Use tabs for the first level", "Onglets pour le premier niveau", "Reiter für die erste Ebene" },
            ButtonStyleCheckBox, 0, 185, 1 },
        { "exportOnlineShop", { "Publish an online store", "Publier une boutique en ligne", "Einen Online-Shop veröffentlichen" },
            ButtonStyleCheckBox, 350, 185, 0 },
        { "shopSendToPaypal", { "Use a Paypal account", "Utiliser un compte Paypal", "Ein Paypal-Konto verwenden" },
            ButtonStyleRadio, 350, 210, 1 },
        { "shopSendToCustomURL", { "Send all actions to the shop URL", "Envoyer à l'URL de la boutique", "An die Shop-URL senden" },
            ButtonStyleRadio, 350, 235, 0 },
    };
    for (const ToggleRow& row : toggleRows) {
        Button* button = Button::createButton(content, { row.left, row.y, row.left + 330, row.y + 20 },
            String(row.caption.english), nullptr, row.style, true, true, 0, this);
        setTranslatedCaption(button, row.caption);
        if (row.style == ButtonStyleRadio)
            button->setMutualExclusionGroup(shopGroup);
        m_toggles.push_back({ row.key, button, row.fallback });
    }
    directModeNote = window->addCaption(directNote.current(), { 350, 262, 680, 330 }, nullptr);
    setTranslatedCaption(directModeNote, directNote);
    testButton = window->addButton(String("Test"), { 17, 380, 117, 400 }, this, 0, false, nullptr);
    setTranslatedCaption(testButton, { "Test", "Tester", "Testen" });
    closeButton = window->addButton(String("Close"), { 547, 380, 647, 400 }, this, 0, true, nullptr);
    setTranslatedCaption(closeButton, { "Close", "Fermer", "Schließen" });
}

TextField* MBHTMLModelEditController::field(const char* key) const
{
    for (const FieldEntry& entry : m_fields) {
        if (std::strcmp(entry.key, key) == 0)
            return entry.field;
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
    model->retain();
    if (m_model)
        m_model->release();
    m_model = model;
    m_exportDialog = exportDialog;
    loadModel();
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
    if (control == testButton) {
        // No selection: the run exports the built-in test gallery and opens it.
        m_model->exportHTML(String(), m_window->rootView(), nullptr, true, String(), nullptr);
        return;
    }
    modelChanged();
}

} // namespace orvel
