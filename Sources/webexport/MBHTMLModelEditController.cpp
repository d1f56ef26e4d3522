/*
 * Carries settings between the editor's controls and the dictionary of the model being edited.
 * Showing a model loads the baseline and then the model into the controls; a later control change
 * gathers the values again, copies them into the model and marks the models file as changed. The
 * entry vectors filled while the window is built drive both directions, so a control with a row
 * there is loaded and stored without code of its own. `m_loading` stops storing during a load,
 * when the controls still hold a mixture of two models.
 */
#include "webexport/MBHTMLModelEditController.h"

#include "batch/OutputFormatControls.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "ui/Button.h"
#include "ui/ColorPicker.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/Slider.h"
#include "ui/TabView.h"
#include "ui/TextField.h"
#include "webexport/DialogWindow.h"
#include "webexport/MBHTMLModel.h"
#include "webexport/MBHTMLModelEditLanguageController.h"
#include "webexport/MBHTMLModelEditTranslateTableController.h"
#include "webexport/MBHTMLModelExportController.h"
#include "webexport/TranslatedText.h"

#include <cstring>
#include <mutex>
#include <string>

namespace orvel {

namespace {

const TranslatedText notSaved { "The gallery models could not be saved.", "Les modèles de galerie n'ont pas pu être enregistrés.",
    "Die Galeriemodelle konnten nicht gesichert werden." };

const char* const channelSuffixes[] = { "_r", "_g", "_b" };

// "pageBorderColor" with channel 1 gives "pageBorderColor_g". `channel` indexes the suffix table,
// so it must be 0 to 2.
String channelKey(const char* key, int channel) { return String((std::string(key) + channelSuffixes[channel]).c_str()); }

// Compares the key texts, not the pointers, so a key put together at run time ("image" +
// "ScaleOn") is found too. An unknown key gives the static empty entry, whose pointers are null;
// the accessors below then return null. The reference leads into the vector and holds until the
// vector grows.
template<typename Entry> auto findEntry(const std::vector<Entry>& entries, const char* key) -> decltype(entries.front())
{
    static const Entry none {};
    for (const Entry& entry : entries) {
        if (std::strcmp(entry.key, key) == 0)
            return entry;
    }
    return none;
}

} // namespace

// The lock covers both the test and the creation, so two first calls at once still make one
// editor. It is held while the constructor runs, and the mutex is not recursive: nothing the
// constructor calls may ask for the shared editor.
MBHTMLModelEditController* MBHTMLModelEditController::sharedController()
{
    static MBHTMLModelEditController* shared = nullptr;
    static std::mutex making;
    std::lock_guard<std::mutex> hold(making);
    if (!shared)
        shared = new MBHTMLModelEditController;
    return shared;
}

// The order counts: the baseline is read from the controls that `build` makes.
MBHTMLModelEditController::MBHTMLModelEditController()
{
    build();
    makeBaseline();
}

// The language and table editors are owned and deleted; the model and the baseline are counted, so
// this gives back the references that `showFor` and `makeBaseline` took.
MBHTMLModelEditController::~MBHTMLModelEditController()
{
    removeFromAllBroadcasters();
    delete m_languages;
    delete m_translateTable;
    if (m_model)
        m_model->release();
    if (m_baseline)
        m_baseline->release();
    dropDialogWindow(m_window);
}

// Entries that have no control, such as "languagesList", stay as the model's constructor made
// them.
void MBHTMLModelEditController::makeBaseline()
{
    m_baseline = new MBHTMLModel;
    m_baseline->retain();
    Dictionary* first = serialize();
    first->copyKeysTo(m_baseline);
    first->release();
}

TextField* MBHTMLModelEditController::field(const char* key) const { return findEntry(m_fields, key).field; }
Button* MBHTMLModelEditController::toggle(const char* key) const { return findEntry(m_toggles, key).button; }
PopupButton* MBHTMLModelEditController::popup(const char* key) const { return findEntry(m_popups, key).popup; }
ColorPicker* MBHTMLModelEditController::colorPicker(const char* key) const { return findEntry(m_colors, key).picker; }

void MBHTMLModelEditController::showFor(MBHTMLModel* model, RootView* root, MBHTMLModelExportController* exportDialog)
{
    if (!model)
        return;
    m_exportDialog = exportDialog;
    if (model != m_model) {
        // The new model is retained before the old one is released. Showing the same model again
        // skips this block, so the editor holds one reference however often it opens.
        model->retain();
        if (m_model)
            m_model->release();
        m_model = model;
    }
    // Services may have come since the last showing.
    fillFormatPopups();
    // A pop-up whose key the model lacks is left alone by `deserialize`, so this first pass is
    // what removes the choice of the model shown before. It has to follow the refill above, which
    // resets the format choices.
    deserialize(m_baseline);
    m_languages->refreshForModel(model);
    m_translateTable->refreshForModel(model);
    m_pages->setCurrentTab(0, true, false);
    // Rebuilds the items of the shop's links before the model's own choices are loaded into them.
    updateUserMetadataLinks();
    deserialize(model);
    // Loading reports nothing, so the dependent states have to be brought up to date here.
    updateUI();
    updateButtons();
    if (!root)
        return;
    showDialogWindow(m_window, root, true);
    root->setFirstResponder(m_window);
}

void MBHTMLModelEditController::deserialize(Dictionary* model)
{
    // Loading the controls changes nothing in the model.
    m_loading = true;
    for (const FieldEntry& entry : m_fields)
        entry.field->setStringValue(model->objectAsString(entry.key, String(entry.fallback)), 0, false);
    for (const ColorEntry& entry : m_colors) {
        for (int index = 0; index < 3; ++index)
            entry.picker->setDoubleValue(model->objectAsDouble(channelKey(entry.key, index), entry.fallback[index]), index, false);
    }
    imageQuality->setDoubleValue(model->objectAsDouble("imageQuality", 0.75), 0, false);
    // A radio button going down releases the other of its group: when a model has both down,
    // the later row wins.
    for (const ToggleEntry& entry : m_toggles)
        entry.button->setDown(model->objectAsInt(entry.key, entry.fallback) != 0, false);
    // A stored value that is not a dictionary is no selection record: its reference is given back
    // and the pop-up keeps its choice.
    for (const PopupEntry& entry : m_popups) {
        Object* stored = model->object(entry.key);
        if (stored && stored->typeAsID() == Dictionary::classTypeAsID())
            entry.popup->setSelectionWithDictionary(static_cast<Dictionary*>(stored), false, true);
        else if (stored)
            stored->release();
    }
    m_loading = false;
}

// Text fields are stored as text even where they hold a number: a page width of 980 becomes the
// string "980". Switches become 1 or 0, and a colour becomes three numbers under its suffixed
// keys.
Dictionary* MBHTMLModelEditController::serialize() const
{
    auto* values = new Dictionary;
    values->retain();
    for (const FieldEntry& entry : m_fields)
        values->setObject(entry.key, new String(entry.field->text()));
    for (const ColorEntry& entry : m_colors) {
        for (int index = 0; index < 3; ++index)
            values->setObject(channelKey(entry.key, index), new Double(entry.picker->doubleValue(index)));
    }
    values->setObject("imageQuality", new Double(imageQuality->doubleValue(0)));
    for (const ToggleEntry& entry : m_toggles)
        values->setObject(entry.key, new Integer(entry.button->isDown() ? 1 : 0));
    // A pop-up without a choice (no items) leaves the model's value as it is.
    for (const PopupEntry& entry : m_popups)
        values->setObject(entry.key, entry.popup->selectionAsDictionary());
    return values;
}

// Copies key by key instead of replacing the model's contents, so entries without a control, such
// as "logoFilePath" or the movie format settings, survive.
void MBHTMLModelEditController::modelChanged()
{
    if (m_loading || !m_model)
        return;
    Dictionary* values = serialize();
    values->copyKeysTo(m_model);
    values->release();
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
    // Taken before the window is hidden, so that a failure message has a view to appear over.
    RootView* root = m_window ? m_window->rootView() : nullptr;
    hide();
    if (!MBHTMLModel::dirty || MBHTMLModel::writeModels())
        return true;
    if (root)
        new FloatingQuickMessageView(String(notSaved.current()), MBHTMLModel::modelsFilePath(), root);
    return false;
}

void MBHTMLModelEditController::setVisibleWithRefresh(View* view, bool visible)
{
    if (!view || view->isVisible() == visible)
        return;
    view->refresh(false);
    view->setVisible(visible);
    view->refresh(false);
}

String MBHTMLModelEditController::selectedMovieFormat() const { return popup("movieCodec")->selectionAsString(); }

void MBHTMLModelEditController::updateUI()
{
    // Scaling or watermarking writes a new file, so the medium is converted in any case.
    for (const char* part : { "image", "movie" }) {
        std::string prefix(part);
        Button* convert = toggle((prefix + "ConvertOn").c_str());
        bool rewritten = toggle((prefix + "ScaleOn").c_str())->isDown() || toggle((prefix + "WatermarkOn").c_str())->isDown();
        if (rewritten && !convert->isDown())
            convert->setDown(true, false);
        // `exchange` returns the old state, and the new one is `!rewritten`; an old state equal to
        // `rewritten` therefore means a change. Scale going on with Convert enabled: the old state
        // true equals true, so the button is redrawn.
        if (convert->enabled.exchange(!rewritten) == rewritten)
            convert->refresh(false);
    }
    String format = selectedMovieFormat();
    setVisibleWithRefresh(movieSettings,
        !format.isEmpty() && movieFormatHasSettings(format, m_movieConversionFormats.count(format) != 0));
    bool clipMode = int(popup("metadataModeDisplay")->doubleValue(0)) == 0;
    // The pane that goes is hidden first, because both lie in the same place.
    setVisibleWithRefresh(clipMode ? mediaMetadataPane : clipMetadataPane, false);
    setVisibleWithRefresh(clipMode ? clipMetadataPane : mediaMetadataPane, true);
}

// With six pages `last` is 5: page 0 disables Previous, page 5 disables Next, and the pages
// between leave both enabled.
void MBHTMLModelEditController::updateButtons()
{
    int current = m_pages->currentTabIndex();
    int last = m_pages->numberOfTabs() - 1;
    for (auto [button, enabled] : { std::pair { previousTab, current > 0 }, std::pair { nextTab, current < last } }) {
        if (button->enabled.exchange(enabled) != enabled)
            button->refresh(false);
    }
}

} // namespace orvel
