/*
 * Receives the messages of the editor's controls and dialogs and carries out what a control does
 * beyond holding a value. A control action goes through `handleAction` first; unless that returns
 * true, `updateUI` and then `modelChanged` follow, in this order, so that a Convert switch the
 * rules force down is stored as well. The picture and movie settings dialogs answer through later
 * messages. Their results have no control to hold them and are written straight into the model.
 */
#include "webexport/MBHTMLModelEditController.h"

#include "batch/OutputFormatControls.h"
#include "media/MediaAbstractOptions.h"
#include "media/MediaServer.h"
#include "media/MovieSettingsMessage.h"
#include "platform/linux/Language.h"
#include "platform/linux/SysDialogBox.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "render/Canvas.h"
#include "ui/Button.h"
#include "ui/ColorPicker.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/Slider.h"
#include "ui/TabView.h"
#include "ui/TextField.h"
#include "webexport/GalleryModelBounds.h"
#include "webexport/MBHTMLModel.h"
#include "webexport/MBHTMLModelEditLanguageController.h"
#include "webexport/MBHTMLModelEditTranslateTableController.h"
#include "webexport/TranslatedText.h"

#include <cstring>

namespace orvel {

namespace {

constexpr int okSlot = 410;
constexpr int selectImageSlot = 561;

// The picture a panel answer is for: where its path goes, the field showing its name and the
// switch it turns on (none for the logo).
struct ImageChoice {
    const char* tag;
    const char* pathKey;
    const char* nameKey;
    const char* switchKey;
};

// The tag travels with the dialog and comes back as the answer's identifier, which lets one
// handler serve the three buttons. A new picture setting needs a row here and a call of
// `askForImage` with the same tag.
const ImageChoice imageChoices[] = {
    { "SELECT_IMAGEWATERMARK", "imageWaterMarkFilePath", "imageWatermarkFileName", "imageWatermarkOn" },
    { "SELECT_MOVIEWATERMARK", "movieWaterMarkFilePath", "movieWatermarkFileName", "movieWatermarkOn" },
    { "SELECT_LOGO", "logoFilePath", "logoImageDesc", nullptr },
};

const TranslatedText unreadablePicture { "The picture could not be read, or is larger than 8192 by 8192 pixels.",
    "L'image n'a pas pu être lue, ou dépasse 8192 sur 8192 pixels.",
    "Das Bild konnte nicht gelesen werden oder ist größer als 8192 mal 8192 Pixel." };

const char* const settingsPrefix = "MediaCodecDataSettings_";

// Sized from its header before it is decoded: an export decodes it again for every page.
bool readablePicture(const String& path)
{
    if (!GalleryModelBounds::isUsablePicture(path))
        return false;
    // The decoding is itself the test, and its result is released at once. Without a running media
    // server the picture counts as unreadable.
    MediaServer* server = MediaServer::existingServer();
    Canvas* picture = server ? server->createCanvasFromURL(path) : nullptr;
    if (!picture)
        return false;
    picture->release();
    return true;
}

} // namespace

void MBHTMLModelEditController::handle(Message* message)
{
    // Before the first `showFor` there is no model to store into, so messages are dropped.
    if (!message || !m_model)
        return;
    switch (message->id()) {
    case TabView::currentTabChangedMessageID:
        updateButtons();
        m_translateTable->refreshForModel(m_model);
        return;
    case SysDialogBoxMessage::messageID:
        acceptImage(static_cast<SysDialogBoxMessage*>(message));
        return;
    case MovieSettingsMessage::messageID: {
        auto* chosen = static_cast<MovieSettingsMessage*>(message);
        keepMovieSettings(chosen->format, chosen->options);
        return;
    }
    case ControlMessage::controlActionID:
        if (Control* control = static_cast<ControlMessage*>(message)->control; control && handleAction(control))
            return;
        updateUI();
        modelChanged();
        return;
    default:
        return;
    }
}

// The control's own action; true when the common tail (the rules, then the model) is not to
// follow.
bool MBHTMLModelEditController::handleAction(Control* control)
{
    // The picker stores its new list; the tail then stores the other controls.
    if (pickMetadata(control))
        return false;
    if (control == closeButton) {
        close();
        return true;
    }
    if (control == newLanguageButton) {
        m_languages->addLanguage();
        m_translateTable->refreshForModel(m_model);
    } else if (control == testButton) {
        // No selection: the run exports the built-in test gallery and opens it.
        m_model->exportHTML(String(), m_window->rootView(), nullptr, true, String(), nullptr);
    } else if (control == popup("imageScaleMode") || control == popup("movieScaleMode")) {
        // Percent scaling starts from the full size.
        const char* part = control == popup("imageScaleMode") ? "image" : "movie";
        // Mode 0 is "Scale Percent". The pixel defaults 640 and 480 would otherwise be taken as
        // percentages. Both fields report their change, so the common tail already runs for them
        // before it runs for the pop-up itself.
        if (int(static_cast<PopupButton*>(control)->doubleValue(0)) == 0) {
            for (const char* size : { "ScaleWidth", "ScaleHeight" })
                field((std::string(part) + size).c_str())->setStringValue(String("100"), 0, true);
        }
    } else if (control == shopCreateFieldLocalDB || control == shopCreateFieldHostedID) {
        createFields(control == shopCreateFieldHostedID);
    } else if (control == nextTab || control == previousTab) {
        int current = m_pages->currentTabIndex();
        // Previous on page 0 gives -1 and Next on page 5 gives 6; the range test drops both.
        int next = current + (control == nextTab ? 1 : -1);
        if (next >= 0 && next < m_pages->numberOfTabs())
            m_pages->setCurrentTab(next, true, false);
        updateButtons();
    } else if (control == pickLogoImage) {
        askForImage("SELECT_LOGO");
    } else if (control == setImageWaterMarkFile) {
        askForImage("SELECT_IMAGEWATERMARK");
    } else if (control == setMovieWaterMarkFile) {
        askForImage("SELECT_MOVIEWATERMARK");
    } else if (control == popup("solidColor")) {
        // When the outlined style is chosen, the background gives its colour to the border, not
        // the other way round.
        keepBorderWithBackground(colorPicker("pageBackgroundColor"));
    } else if (control == colorPicker("pageBorderColor") || control == colorPicker("pageBackgroundColor")) {
        keepBorderWithBackground(static_cast<ColorPicker*>(control));
    } else if (control == imageQuality) {
        // Whichever of the two was changed gives its value to the other, and the tail then stores
        // both.
        showQualityInField(imageQuality, field("imageQualityField"));
    } else if (control == field("imageQualityField")) {
        takeQualityFromField(field("imageQualityField"), imageQuality);
    } else if (control == movieSettings) {
        askMovieSettings();
    }
    return false;
}

// With the outlined style the border and the background are one colour: `from` gives it to
// the other picker.
void MBHTMLModelEditController::keepBorderWithBackground(ColorPicker* from)
{
    // Index 1 of the pop-up is "Outlined"; with "Solid" the two colours stay independent.
    if (popup("solidColor")->doubleValue(0) != 1.0)
        return;
    ColorPicker* border = colorPicker("pageBorderColor");
    ColorPicker* to = from == border ? colorPicker("pageBackgroundColor") : border;
    // Set without a report, so the other picker does not send the colour back here. The common
    // tail of the action that led here stores both pickers.
    for (int index = 0; index < 3; ++index)
        to->setDoubleValue(from->doubleValue(index), index, false);
    to->refresh(false);
}

// Returns without an answer; the choice arrives later in `handle` and goes on to `acceptImage`,
// with `tag` telling which picture was meant.
void MBHTMLModelEditController::askForImage(const char* tag)
{
    new SysDialogBox(SysDialogBoxOpenFile, this, tableText(selectImageSlot), tableText(okSlot), String(tag),
        { String("png"), String("psd"), String("gif"), String("tif"), String("jpg"), String("bmp") });
}

void MBHTMLModelEditController::acceptImage(SysDialogBoxMessage* answer)
{
    // A cancelled dialog, or an answer with no path or several, changes nothing.
    if (!answer->ok || answer->paths.size() != 1)
        return;
    const ImageChoice* choice = nullptr;
    for (const ImageChoice& candidate : imageChoices) {
        if (answer->identifier == String(candidate.tag))
            choice = &candidate;
    }
    if (!choice)
        return;
    const String& path = answer->paths[0];
    // A file the export could not read would give a gallery without it, silently.
    if (!readablePicture(path)) {
        if (RootView* root = m_window->rootView())
            new FloatingQuickMessageView(String(unreadablePicture.current()), path, root);
        return;
    }
    // No control holds the full path, so it is stored here; the reports below also mark the models
    // file as changed. The field shows the bare name: "/pictures/logo.png" appears as "logo".
    m_model->setObject(choice->pathKey, new String(path));
    // Both reports run the common tail, which stores them.
    field(choice->nameKey)->setStringValue(path.lastPathComponent().withoutPathExtension(), 0, true);
    if (choice->switchKey)
        toggle(choice->switchKey)->setDown(true, true);
}

void MBHTMLModelEditController::askMovieSettings()
{
    String format = selectedMovieFormat();
    if (format.isEmpty())
        return;
    bool conversion = m_movieConversionFormats.count(format) != 0;
    MediaAbstractOptions* current = nullptr;
    // The format is part of the key, so settings are kept per format: changing to another format
    // and back finds the earlier ones again. A stored value that is not a dictionary is passed
    // over, and the dialog starts without settings.
    if (Object* stored = m_model->object(String(String(settingsPrefix), format))) {
        if (auto* settings = dynamic_cast<Dictionary*>(stored))
            current = MediaAbstractOptions::createFromDictionary(settings);
        stored->release();
    }
    if (current)
        current->retain();
    bool answersLater = false;
    MediaAbstractOptions* made
        = askMovieFormatSettings(m_window->rootView(), format, conversion, current, this, answersLater);
    // Options returned at once are kept here; a later choice arrives as a `MovieSettingsMessage`
    // and ends in the same `keepMovieSettings`. The reference taken around the call lets the
    // options go afterwards when nobody else holds them.
    if (made) {
        made->retain();
        keepMovieSettings(format, made);
        made->release();
    }
    if (current)
        current->release();
}

// Null options leave the stored settings untouched. `dirty` is set here because the message path
// returns without passing through `modelChanged`.
void MBHTMLModelEditController::keepMovieSettings(const String& format, MediaAbstractOptions* options)
{
    if (!options || !m_model)
        return;
    m_model->setObject(String(String(settingsPrefix), format), options->asDictionary());
    MBHTMLModel::dirty = true;
}

} // namespace orvel
