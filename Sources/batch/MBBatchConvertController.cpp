/*
 * Builds one dialog of conversion settings and turns its state into the action list for a
 * conversion run. Control messages, panel answers and the accepted crop all come in through
 * handle(); Convert leads through askForDestination() to startConvert(), either at once or when a
 * file panel has answered. The controls themselves hold the settings until buildActions() reads
 * them, except the watermark's full path and the options of each codec, which are kept in members.
 * show() supplies the catalogue and the items, so it has to come before a run.
 */
#include "batch/MBBatchConvertController.h"

#include "batch/BatchDialogSupport.h"
#include "batch/MBBatchMediaConverter.h"
#include "batch/MBBatchMediaConverterAction.h"
#include "batch/MBSetCropController.h"
#include "batch/OutputFormatControls.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/Lock.h"
#include "core/NumberText.h"
#include "core/RWLockGuards.h"
#include "media/MediaAbstractOptions.h"
#include "media/MediaServer.h"
#include "media/MediaService.h"
#include "media/MediaType.h"
#include "media/MovieSettingsMessage.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/SysDialogBox.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlColumn.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/Slider.h"
#include "ui/TextField.h"
#include "ui/ToggleRow.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace orvel {

namespace {

// The content view's size: the controls below are placed in it.
constexpr float dialogWidth = 600;
constexpr float dialogHeight = 520;
// These slots are passed to tableText() for panel titles and OK captions; the dialog's other
// captions are written in place through localized().
constexpr int selectDestinationSlot = 426;
constexpr int saveSlot = 423;
constexpr int okSlot = 410;
constexpr int selectImageSlot = 561;
// Travels with the image panel and comes back as the answer's identifier, which is how handle()
// tells a watermark from a destination.
constexpr const char* watermarkTag = "SELECT_WATERMARK";
// Two separate groups, so that choosing what to do with movies does not release the choice of
// destination, and the other way round.
constexpr const char* moviesOptionsGroup = "__MB_ConvertFilesMoviesOptions";
constexpr const char* destinationGroup = "__MB_ConvertFilesDest";

Font* dialogFont() { return GetDefaultFont(DefaultFontLarge); }

// Every control of the dialog reports to the controller and is found by its string id.
template<typename Made>
Made* named(Made* control, const char* id)
{
    control->setStringID(id);
    return control;
}

Button* checkBox(View* parent, Rectangle frame, const String& caption, const char* id, MessageHandler* handler)
{
    return named(
        Button::createButton(parent, frame, caption, dialogFont(), ButtonStyleCheckBox, true, true, 0, handler), id);
}

// Radios given the same `group` exclude each other. None is switched on here; the caller sets the
// default of each group after making its buttons.
Button* radio(View* parent, Rectangle frame, const String& caption, const char* id, const char* group,
    MessageHandler* handler)
{
    Button* button = Button::createButton(parent, frame, caption, dialogFont(), ButtonStyleRadio, true, true, 0, handler);
    button->setMutualExclusionGroup(group);
    return named(button, id);
}

Button* pushButton(View* parent, Rectangle frame, const String& caption, const char* id, MessageHandler* handler)
{
    return named(
        Button::createButton(parent, frame, caption, dialogFont(), ButtonStylePush, false, true, 0, handler), id);
}

// The flags ask for a message on Return and on leaving the field. The quality field relies on that
// message to move its slider; the other fields are simply read when they are needed.
TextField* field(View* parent, Rectangle frame, const char* id, MessageHandler* handler, const char* text = "")
{
    TextField* made
        = TextField::createTextField(parent, frame, dialogFont(), TextFieldSkinStandard, 0, handler);
    made->editFlags = TextFieldSendOnReturn | TextFieldSendOnExit;
    made->setStringValue(String(text), 0, false);
    return named(made, id);
}

Caption* label(View* parent, float x, float y, const String& text) { return Caption::newCaption(parent, int(x), int(y), text); }

// Gives each title its position in the list as its number, and chosen() reads that number back.
// The order of the titles is therefore part of the logic: a title inserted or moved here needs the
// matching change where the choice is read, in buildActions(), handleControl() or the Output enum.
PopupButton* popup(View* parent, Rectangle frame, const std::vector<String>& titles, const char* id,
    MessageHandler* handler)
{
    auto* made = new PopupButton;
    made->setFrame(frame);
    made->font = dialogFont();
    made->messageHandler = handler;
    std::vector<MenuItem> items;
    for (size_t i = 0; i < titles.size(); ++i)
        items.emplace_back(int(i), titles[i], false, 0, 0, orvel_LanguageAny);
    made->setItems(items);
    made->link(parent);
    return named(made, id);
}

View* group(View* parent, Rectangle frame, const char* id)
{
    auto* made = new View;
    made->setFrame(frame);
    made->link(parent);
    return named(made, id);
}

// The popup reports its choice as a double; the cast gives the position used in comparisons and in
// itemIndexToString().
int chosen(PopupButton* popup) { return int(popup->doubleValue(0)); }
int integerOf(TextField* field) { return field->stringValue(0).asInt(); }
double numberOf(TextField* field) { return parseDouble(field->stringValue(0).asCString()); }

String decimal(long long value) { return String(std::to_string(value).c_str()); }

} // namespace

// The first load lets later calls return without the lock. Two threads that both find null are
// then serialised, and the second load under the lock makes the later one use the controller the
// first has just stored. The pointer is stored only after the constructor has finished, so no
// caller gets a half-built dialog.
MBBatchConvertController* MBBatchConvertController::sharedController()
{
    static Lock mainLock;
    static std::atomic<MBBatchConvertController*> mainController { nullptr };
    if (MBBatchConvertController* made = mainController.load())
        return made;
    std::lock_guard<Lock> hold(mainLock);
    if (!mainController.load())
        mainController.store(new MBBatchConvertController);
    return mainController.load();
}

MBBatchConvertController::MBBatchConvertController()
{
    // Made before the dialog because the Set button's handler uses it without a null check. As its
    // result handler, this controller receives cropAcceptedID when a rectangle is accepted.
    cropController = new MBSetCropController;
    cropController->resultHandler = this;
    buildDialog();
}

// Incoming messages are cut off before anything is released: first the broadcasters, then the
// handler of the dialog's controls. The radios leave their exclusion groups while the dialog still
// exists, and only then is it unlinked and released.
MBBatchConvertController::~MBBatchConvertController()
{
    removeFromAllBroadcasters();
    // One reference per codec is held by keepCodecOptions(), and it is given back here.
    for (auto& [name, options] : codecOptions)
        options->release();
    codecOptions.clear();
    if (view) {
        view->setMessageHandlerSubViews(nullptr);
        for (Button* button : { ignoreMovies, convertMoviesToImageList, pickFolder, sameFolder })
            button->unlinkMutualExclusionGroup();
        view->unlink();
        view->release();
    }
    if (files)
        files->release();
    if (library)
        library->release();
    delete cropController;
}

void MBBatchConvertController::buildDialog()
{
    auto* dialog = new FloatingMessageView(true, 0, 36);
    // The controller's own reference, matched by the release in the destructor. It keeps the
    // dialog and its values alive while the dialog is hidden.
    dialog->retain();
    {
        // The flag is written under the dialog's box lock, and the inner block gives the lock up
        // before setFrame() runs.
        WriteLockHold hold(dialog->boxLock());
        dialog->resizable = false;
    }
    // The frame is worked out from the content's size, so the fixed coordinates of the controls
    // refer to a content view of exactly 600 by 520.
    dialog->setFrame(FloatingView::frameForContent(dialogWidth, dialogHeight));
    dialog->setCaption(localized("Convert/Transform File(s)", "Conversion/ Transformation fichier(s)",
                           "Datei/en konvertieren und transformieren"),
        orvel_LanguageAny);
    // Has to be set before the controls are built: buildOutputControls() registers the default and
    // cancel buttons through `view`.
    view = dialog;
    buildStepControls(dialog->contentView);
    buildOutputControls(dialog->contentView);
    fillFormatPopups();
    // Runs after both build functions so that it reaches every control they linked into the
    // dialog.
    dialog->setMessageHandlerSubViews(this);
    dialog->setVisible(false);
}

// Frames are left, top, right, bottom within the content view: { 15, 30, 120, 50 } is 105 wide and
// 20 high. Each step has a check box in the left column that decides whether buildActions() adds
// it; the values beside it are kept even when the step is off.
void MBBatchConvertController::buildStepControls(View* content)
{
    cropOn = checkBox(content, { 15, 30, 120, 50 }, localized("Crop", "Rogner", "Crop"), "cropOn", this);
    float x = 130;
    // Pairs each member with its string id so the loop can fill both. The captions below follow
    // the same order.
    const std::pair<TextField**, const char*> cropFields[] = { { &cropX, "cropX" }, { &cropY, "cropY" },
        { &cropWidth, "cropWidth" }, { &cropHeight, "cropHeight" } };
    const String cropCaptions[] = { String("X"), String("Y"), localized("Width", "Largeur", "Breite"),
        localized("Height", "Hauteur", "Höhe") };
    // Each round places a caption at x and a field 50 further right, then moves on by 105. From x
    // = 130 the fields start at 180, 285, 390 and 495, and the last one ends at 545.
    for (int i = 0; i < 4; ++i) {
        label(content, x, 32, cropCaptions[i]);
        *cropFields[i].first = field(content, { x + 50, 30, x + 100, 50 }, cropFields[i].second, this);
        x += 105;
    }
    setCropButton = pushButton(content, { 510, 55, 585, 75 }, localized("Set...", "Choisir...", "Auslesen..."),
        "setCropButton", this);
    // Captions differ in length between languages; the button grows to the left so that its right
    // edge stays in line.
    widenToCaptionKeepingRight(setCropButton);

    transformOn = checkBox(
        content, { 15, 85, 120, 105 }, localized("Transform", "Transformer", "Transformieren"), "transformOn", this);
    // buildActions() passes on the position plus one, so these seven entries become functions 1 to
    // 7 in this order.
    transformFunction = popup(content, { 130, 85, 400, 105 },
        { localized("Rotate 90°", "Rotation 90°", "90° drehen"), localized("Rotate 180°", "Rotation 180°", "180° drehen"),
            localized("Rotate 270°", "Rotation 270°", "270° drehen"),
            localized("Flip Horizontal", "Symétrie horizontale", "Horizontale Symmetrie"),
            localized("Flip Vertical", "Symétrie verticale", "Vertikale Symmetrie"),
            localized("Rotate 270° Flip Horizonal", "Rotation 270° Symétrie horizontale",
                "270° drehen und horizonale Symmetrie"),
            localized("Rotate 270° Flip Vertical", "Rotation 270° Symétrie verticale",
                "270° drehen und Vertikale Symmetrie") },
        "transformFunction", this);
    keepClearOfToggle(transformOn, transformFunction, 8);

    scaleOn = checkBox(content, { 15, 115, 120, 135 }, localized("Scale", "Echelle", "Massstab"), "scaleOn", this);
    // Position 0 is special: choosing it resets both sides to 100, and buildActions() turns any
    // position other than 0 and 1 into the maximal size mode.
    scaleMode = popup(content, { 130, 115, 330, 135 },
        { localized("Scale Percent", "En pourcentage", "Prozent"), localized("Scale Pixels", "En pixels", "Pixels"),
            localized("Maximal Width/Height", "Largeur/Hauteur maximum", "Maximale Breite/Höhe") },
        "scaleMode", this);
    label(content, 340, 117, localized("Width", "Largeur", "Breite"));
    scaleWidth = field(content, { 390, 115, 440, 135 }, "scaleWidth", this);
    label(content, 450, 117, localized("Height", "Hauteur", "Höhe"));
    scaleHeight = field(content, { 510, 115, 560, 135 }, "scaleHeight", this);
    label(content, 130, 147, localized("Method", "Méthode", "Methode"));
    // The position is handed on unchanged as the scale method, so the order of these names has to
    // match the numbers that MBBatchMediaConverterScale uses.
    scaleMethod = popup(content, { 200, 145, 400, 165 },
        { localized("Bilinear (fast)", "Bilinéaire (rapide)", "Bilinear (schnell)"), String("Cubic B-Spline"),
            String("Bicubic"), String("Catmull-Rom"), String("Lanczos") },
        "scaleMethod", this);

    watermarkOn = checkBox(
        content, { 15, 175, 120, 195 }, localized("Watermark", "Tatouage", "Wasserzeichen"), "watermarkOn", this);
    setWaterMarkFile = pushButton(content, { 130, 175, 240, 195 },
        localized("Set Image...", "Choisir image...", "Bild..."), "setWaterMarkFile", this);
    watermarkFileName = field(content, { 250, 175, 585, 195 }, "watermarkFileName", this);
    // Replaces the flags set by field(), so this field neither takes typing nor reports. It only
    // displays a name; the path that is used is in `watermarkPath`.
    watermarkFileName->editFlags = TextFieldReadOnly;
    label(content, 130, 207, String("Position"));
    waterMarkPos = popup(content, { 200, 205, 330, 225 },
        { localized("Left/Top", "Gauche/Haut", "Links/Oben"), localized("Right/Top", "Droite/Haut", "Rechts/Oben"),
            localized("Left/Bottom", "Gauche/Bas", "Links/Unten"),
            localized("Right/Bottom", "Droite/Bas", "Rechts/Unten"), localized("Centred", "Centré", "Zentrum") },
        "waterMarkPos", this);
    label(content, 340, 207, localized("Offset X", "Décalé x", "Versetzt X"));
    watermarkOffX = field(content, { 410, 205, 450, 225 }, "watermarkOffX", this);
    label(content, 460, 207, localized("Offset Y", "Décalé y", "Versetzt Y"));
    watermarkOffY = field(content, { 530, 205, 570, 225 }, "watermarkOffY", this);
}

void MBBatchConvertController::buildOutputControls(View* content)
{
    label(content, 15, 247, localized("Output To:", "Sortie", "Ergebnis in"));
    // The order matches Images, Movies and MergedMovie in the Output enum, because the position is
    // compared with those values directly.
    outputDest = popup(content, { 130, 245, 330, 265 },
        { localized("Images", "Images", "Bildern"), localized("Movies", "Films", "Filmen"),
            localized("Merged Movie", "Fusionner film", "Fusionierten Filmen") },
        "outputDest", this);
    outputDest->setTooltip(String("Images: Convert to images or image sequences (for movies)\nMovies: Convert to "
                                  "movies\nMerged: Merge all sources to one single movie"),
        orvel_LanguageAny);
    metadata = checkBox(content, { 350, 245, 585, 265 },
        localized("Write Metadata", "Ecrire métadonnées", "Metadaten schreiben"), "metadata", this);
    metadata->setDown(true, false);

    // Both pages lie on the same rectangle in this group, so exactly one may be visible at a time;
    // showOutputPage() sees to that.
    View* tabs = group(content, { 15, 275, 585, 375 }, "imageFormatTabs");
    imagesPage = group(tabs, { 0, 0, 570, 100 }, "imagesPage");
    label(imagesPage, 0, 2, localized("Image Format", "Format image", "Bildformat"));
    // Left empty here, like the movie codec popup further down; fillFormatPopups() gives both
    // their entries once all controls exist.
    imageDestImageFormat = popup(imagesPage, { 115, 0, 300, 20 }, {}, "imageDestImageFormat", this);
    label(imagesPage, 0, 32, localized("Quality", "Qualité", "Qualität"));
    imageQuality = named(new Slider, "imageQuality");
    imageQuality->setFrame({ 115, 34, 400, 46 });
    imageQuality->messageHandler = this;
    imageQuality->link(imagesPage);
    // The slider runs on a fraction and the field on a percentage, so 0.75 here and "75" below are
    // the same value. Change one default and the other must follow, since they are brought into
    // step only when one of them reports.
    imageQuality->setDoubleValue(0.75, 0, false);
    imageQualityField = field(imagesPage, { 410, 30, 460, 50 }, "imageQualityField", this, "75");
    label(imagesPage, 465, 32, String("%"));
    ignoreMovies = radio(imagesPage, { 0, 60, 250, 80 }, localized("Ignore Movies", "Ignorer films", "Film ignorieren"),
        "ignoreMovies", moviesOptionsGroup, this);
    convertMoviesToImageList = radio(imagesPage, { 260, 60, 570, 80 },
        localized("Convert Movies To Images List", "Convertir films en liste d'images",
            "Film zu Bildsequenz konvertieren"),
        "convertMoviesToImageList", moviesOptionsGroup, this);
    ignoreMovies->setDown(true, false);

    moviesPage = group(tabs, { 0, 0, 570, 100 }, "moviesPage");
    label(moviesPage, 0, 2, String("Format"));
    movieCodec = popup(moviesPage, { 115, 0, 350, 20 }, {}, "movieCodec", this);
    movieSettings = pushButton(moviesPage, { 360, 0, 480, 20 },
        localized("Settings...", "Réglages...", "Einstellungen..."), "movieSettings", this);
    movieSettings->setTooltip(String("The settings of the selected codec."), orvel_LanguageAny);
    movieWriteSoundChannel = checkBox(moviesPage, { 0, 30, 300, 50 },
        localized("Write Sound Channels", "Ecrire canaux audio", "Tonkanal schreiben"), "movieWriteSoundChannel", this);
    movieWriteSoundChannel->setDown(true, false);
    mergeMovieExtraOptions = group(moviesPage, { 0, 60, 570, 85 }, "MergeMovieExtraOptions");
    label(mergeMovieExtraOptions, 0, 2, localized("Single Image Duration", "Durée par image", "Einzelbilddauer"));
    mergedMovieImageRateMode = popup(mergeMovieExtraOptions, { 160, 0, 360, 20 },
        { localized("Fixed To:", "Fixé à:", "von Hand einstellen"),
            localized("Movie Frame Rate", "Images par seconde du film", "des films") },
        "mergedMovieImageRateMode", this);
    // The rate and its unit are shown only while the duration is fixed; handleControl() hides both
    // when the movie's frame rate is chosen.
    mergedMovieImageRate = field(mergeMovieExtraOptions, { 370, 0, 420, 20 }, "mergedMovieImageRate", this, "1.0");
    mergedMovieImageRateSecs = named(label(mergeMovieExtraOptions, 425, 2, localized("Secs", "Secs", "sek.")),
        "mergedMovieImageRateSecs");
    // Matches the first entry of the output popup, whose page is the images one. The merge options
    // need no hiding of their own here, because they lie inside this page and showOutputPage()
    // sets them before the page appears.
    moviesPage->setVisible(false);

    fileDestGroup = group(content, { 15, 385, 585, 440 }, "FileDestGroup");
    label(fileDestGroup, 0, 2, localized("File Destination", "Destination fichier", "Dateien Zielort"));
    pickFolder = radio(fileDestGroup, { 150, 0, 400, 20 },
        localized("Select folder", "Sélectionner dossier", "Ordner selektionieren"), "pickFolder", destinationGroup,
        this);
    sameFolder = radio(fileDestGroup, { 150, 28, 360, 48 },
        localized("Same folder with name:", "Dans le même dossier:", "Gleicher Ordner mit Name"), "sameFolder",
        destinationGroup, this);
    // Read only when "Same folder" is on, and passed to the save action as typed, placeholder
    // included.
    sameFolderNewName = field(fileDestGroup, { 370, 28, 570, 48 }, "sameFolderNewName", this, "<FILENAME> - Conv");
    pickFolder->setDown(true, false);

    reimportResult = checkBox(content, { 15, 455, 330, 475 },
        localized("Import Results In New Group", "Importer résultat dans un nouveau groupe",
            "Import Resultate in einer neuen Gruppe"),
        "reimportResult", this);
    reimportResult->setDown(true, false);
    cancelButton = pushButton(content, { dialogWidth - 190, dialogHeight - 30, dialogWidth - 105, dialogHeight - 10 },
        localized("Cancel", "Annuler", "Annulieren"), "cancel", this);
    convertButton = pushButton(content, { dialogWidth - 95, dialogHeight - 30, dialogWidth - 10, dialogHeight - 10 },
        localized("Convert", "Convertir", "Konvertieren"), "convert", this);
    // Each button as wide as its caption, Cancel keeping its distance to Convert's left.
    float cancelRight = widenToCaptionKeepingRight(convertButton) - 10;
    // With Convert's left edge at 505, Cancel's right edge is 495 and its left edge 410, the place
    // it was first given. If a longer caption moves Convert's left edge to 480, Cancel gets 385 to
    // 470 and then widens to the left itself.
    cancelButton->setFrame({ cancelRight - 85, dialogHeight - 30, cancelRight, dialogHeight - 10 });
    widenToCaptionKeepingRight(cancelButton);
    view->setDefaultButton(convertButton);
    view->setCancelButton(cancelButton);
}

void MBBatchConvertController::fillFormatPopups()
{
    MediaServer::server();
    imageDestImageFormat->setItems(imageFormatItems());
    // `convertFormats` is handed over together with the request for the entries.
    // isConversionFormat() answers from that set, so this must run before any codec is looked up.
    movieCodec->setItems(movieFormatItems(convertFormats));
}

// Each new object is retained before the old one is released, so showing the dialog again for the
// same catalogue or list cannot destroy it in between. Null is accepted for both and clears the
// earlier one. They are stored even when there is no root to show the dialog in.
void MBBatchConvertController::show(RootView* root, MediaBrowserLibrary* catalogue, List* items)
{
    if (catalogue)
        catalogue->retain();
    if (library)
        library->release();
    library = catalogue;
    if (items)
        items->retain();
    if (files)
        files->release();
    files = items;
    if (!view || !root)
        return;
    showDialogIn(view, root);
    root->setFirstResponder(view);
}

// Hides without unlinking or clearing anything. A destination panel may answer after this, and
// startConvert() then still reads the settings from the hidden controls.
void MBBatchConvertController::hideDialog()
{
    if (view && view->isVisible())
        view->setVisible(false);
}

String MBBatchConvertController::codecName() const { return movieCodec->itemIndexToString(chosen(movieCodec)); }

MediaService* MBBatchConvertController::codecService(const String& codec) const
{
    return movieFormatService(codec, isConversionFormat(codec));
}

// The message id decides the static_cast, so each case may touch only the type that belongs to its
// id. Unknown ids are ignored.
void MBBatchConvertController::handle(Message* message)
{
    switch (message->id()) {
    case SysDialogBoxMessage::messageID: {
        auto* answer = static_cast<SysDialogBoxMessage*>(message);
        // A cancelled panel, or one that does not return exactly one path, changes nothing and
        // starts no run.
        if (!answer->ok || answer->paths.size() != 1)
            return;
        if (answer->identifier == String(watermarkTag))
            acceptWatermark(answer->paths[0]);
        else
            startConvert(answer->paths[0]);
        return;
    }
    case MBSetCropController::cropAcceptedID:
        acceptCrop();
        return;
    case MovieSettingsMessage::messageID: {
        auto* chosen = static_cast<MovieSettingsMessage*>(message);
        // Stored under the format the message carries, not the codec now selected, since the popup
        // may have changed while the settings were open.
        keepCodecOptions(chosen->format, chosen->options);
        return;
    }
    case ControlMessage::controlActionID:
        if (Control* control = static_cast<ControlMessage*>(message)->control)
            handleControl(control);
        return;
    default:
        return;
    }
}

// Tells controls apart by pointer, not by string id. Controls without a branch, such as the crop
// fields, need no reaction because buildActions() reads them later.
void MBBatchConvertController::handleControl(View* sender)
{
    if (sender == convertButton) {
        // With "Same folder" on, the run is started inside this call; otherwise it only opens a
        // panel, and the run waits for its answer.
        askForDestination();
        hideDialog();
    } else if (sender == cancelButton) {
        hideDialog();
    } else if (sender == imageQuality) {
        showQualityInField(imageQuality, imageQualityField);
    } else if (sender == imageQualityField) {
        takeQualityFromField(imageQualityField, imageQuality);
    } else if (sender == setCropButton) {
        showCropDBox();
    } else if (sender == outputDest) {
        showOutputPage(chosen(outputDest));
    } else if (sender == scaleMode) {
        // Switching to percent overwrites whatever was typed, because pixel sizes make no sense as
        // percentages: 1920 would mean 1920 %. The other modes leave the numbers alone.
        if (chosen(scaleMode) == 0)
            showFullScale(false);
    } else if (sender == scaleOn) {
        // Checked with the percentage already chosen, the step would otherwise scale to 0 x 0.
        if (scaleOn->isDown() && chosen(scaleMode) == 0)
            showFullScale(true);
    } else if (sender == mergedMovieImageRateMode) {
        bool fixed = chosen(mergedMovieImageRateMode) == 0;
        mergedMovieImageRate->setVisible(fixed);
        mergedMovieImageRateSecs->setVisible(fixed);
    } else if (sender == movieCodec) {
        String codec = codecName();
        // The button is shown only for a codec that has settings to offer.
        movieSettings->setVisible(movieFormatHasSettings(codec, isConversionFormat(codec)));
    } else if (sender == movieSettings) {
        askCodecSettings();
    } else if (sender == setWaterMarkFile) {
        new SysDialogBox(SysDialogBoxOpenFile, this, tableText(selectImageSlot), tableText(okSlot), String(watermarkTag),
            { String("png"), String("psd"), String("gif"), String("tif"), String("jpg"), String("bmp") });
    }
}

// With `keepTyped`, only an empty side is filled: an empty width and a height of 50 become 100 and
// 50. Without it both become 100.
void MBBatchConvertController::showFullScale(bool keepTyped)
{
    for (TextField* side : { scaleWidth, scaleHeight }) {
        if (!keepTyped || side->text().isEmpty())
            side->setStringValue(String("100"), 0, true);
    }
}

// Images shows the images page and the destination group; Movies shows the movies page and the
// same group; a merged movie shows the movies page with its extra options and no group, because
// its file is named in a save panel.
void MBBatchConvertController::showOutputPage(int output)
{
    imagesPage->setVisible(output == Images);
    moviesPage->setVisible(output != Images);
    fileDestGroup->setVisible(output != MergedMovie);
    if (output != Images)
        mergeMovieExtraOptions->setVisible(output == MergedMovie);
}

// Separate results need a folder or, with "Same folder" on, an empty destination and no panel at
// all. A merged movie is one file, so its path is always asked for.
void MBBatchConvertController::askForDestination()
{
    if (chosen(outputDest) != MergedMovie) {
        if (sameFolder->isDown())
            startConvert(String());
        else
            new SysDialogBox(SysDialogBoxChooseFolder, this, tableText(selectDestinationSlot), tableText(okSlot),
                String(), {});
        return;
    }
    String codec = codecName();
    // Stays empty when no service has the codec or the service gives no extension; the save panel
    // is opened all the same.
    std::vector<String> types;
    if (MediaService* service = codecService(codec)) {
        String extension = service->mediaFileExtentionForFormat(codec);
        if (!extension.isEmpty())
            types.push_back(extension);
    }
    new SysDialogBox(SysDialogBoxSave, this, tableText(saveSlot), tableText(okSlot), String(), types);
}

// The settings may be returned directly or arrive later as a MovieSettingsMessage. When nothing is
// returned, keepCodecOptions() ignores the null and the earlier options stay in place.
void MBBatchConvertController::askCodecSettings()
{
    String codec = codecName();
    RootView* root = view ? view->rootView() : nullptr;
    auto found = codecOptions.find(codec);
    MediaAbstractOptions* current = found == codecOptions.end() ? nullptr : found->second;
    bool answersLater = false;
    MediaAbstractOptions* made
        = askMovieFormatSettings(root, codec, isConversionFormat(codec), current, this, answersLater);
    keepCodecOptions(codec, made);
}

// Retains the new options before releasing the old ones, so that the same object handed back after
// editing survives: its count goes up by one and down by one. Options are kept per codec, so
// switching codecs and back finds them again.
void MBBatchConvertController::keepCodecOptions(const String& codec, MediaAbstractOptions* options)
{
    if (!options)
        return;
    options->retain();
    auto found = codecOptions.find(codec);
    if (found != codecOptions.end()) {
        found->second->release();
        found->second = options;
    } else {
        codecOptions[codec] = options;
    }
}

// Uses the first item as the picture to crop on, and does nothing for an empty list or a first
// entry that is not a catalogue file.
void MBBatchConvertController::showCropDBox()
{
    if (!files || files->length() == 0)
        return;
    auto* first = dynamic_cast<MediaBrowserFile*>(files->objectAtPos(0));
    if (!first)
        return;
    int x = integerOf(cropX);
    int y = integerOf(cropY);
    int w = integerOf(cropWidth);
    int h = integerOf(cropHeight);
    // The fields hold a position and a size, the rectangle its edges: X 10, Y 20, width 300 and
    // height 200 become { 10, 20, 310, 220 }. acceptCrop() converts back.
    cropController->show(view ? view->rootView() : nullptr, first->url(),
        { float(x), float(y), float(x + w), float(y + h) });
    // Gives back the reference that objectAtPos() returned.
    first->release();
}

void MBBatchConvertController::acceptCrop()
{
    // Edges become position and size again. The casts cut fractions off instead of rounding, and
    // the size is cut after the subtraction. Accepting a crop also switches the step on.
    Rectangle crop = cropController->getCrop();
    cropX->setStringValue(decimal((long long)crop.left), 0, false);
    cropY->setStringValue(decimal((long long)crop.top), 0, false);
    cropWidth->setStringValue(decimal((long long)(crop.right - crop.left)), 0, false);
    cropHeight->setStringValue(decimal((long long)(crop.bottom - crop.top)), 0, false);
    cropOn->setDown(true, false);
}

void MBBatchConvertController::acceptWatermark(const String& path)
{
    watermarkPath = path;
    // Only the name is displayed, without its last extension: "logo.v2.png" shows as "logo.v2".
    // The full path was stored above for loading the image.
    std::string name = path.lastPathComponent().asCString();
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    watermarkFileName->setStringValue(String(name.c_str()), 0, true);
    watermarkOn->setDown(true, true);
}

// Adds the steps in a fixed order, crop, transform, scale, watermark, and the save action last.
// Everything is read from the controls at this moment. `options` receives a pointer that belongs
// to `codecOptions`, valid only while that entry is kept.
List* MBBatchConvertController::buildActions(const String& destination, MediaAbstractOptions** options)
{
    *options = nullptr;
    auto* actions = new List;
    actions->retain();
    if (cropOn->isDown()) {
        auto* crop = new MBBatchMediaConverterCrop;
        crop->x = integerOf(cropX);
        crop->y = integerOf(cropY);
        crop->width = integerOf(cropWidth);
        crop->height = integerOf(cropHeight);
        actions->add(crop);
    }
    if (transformOn->isDown()) {
        auto* transform = new MBBatchMediaConverterTransform;
        int function = chosen(transformFunction);
        // Shifts the position by one, leaving 0 for a position outside the list: "Rotate 180°" at
        // position 1 becomes function 2.
        transform->function = function >= 0 && function <= 6 ? function + 1 : 0;
        actions->add(transform);
    }
    if (scaleOn->isDown()) {
        auto* scale = new MBBatchMediaConverterScale;
        int mode = chosen(scaleMode);
        scale->mode = mode == 0 ? MBBatchMediaConverterScale::Percent
            : mode == 1         ? MBBatchMediaConverterScale::Pixels
                                : MBBatchMediaConverterScale::MaximalSize;
        scale->width = integerOf(scaleWidth);
        scale->height = integerOf(scaleHeight);
        int method = chosen(scaleMethod);
        scale->method = method >= 0 && method <= 4 ? method : 0;
        actions->add(scale);
    }
    if (watermarkOn->isDown() && !watermarkPath.isEmpty()) {
        // The image is loaded anew for each run. If it cannot be loaded, the step is left out and
        // the rest of the list is still built.
        if (Canvas* image = MediaServer::server()->createCanvasFromURL(watermarkPath)) {
            auto* mark = new MBBatchMediaConverterWatermark;
            mark->setImage(image);
            // The reference from creating the canvas ends here, once the action has been given the
            // image.
            image->release();
            int position = chosen(waterMarkPos);
            mark->position = position >= 0 && position <= 4 ? position : 0;
            mark->offsetX = integerOf(watermarkOffX);
            mark->offsetY = integerOf(watermarkOffY);
            actions->add(mark);
        }
    }
    // An empty name goes with a chosen folder; with "Same folder" on it is the other way round, a
    // name pattern and an empty destination.
    String newName = sameFolder->isDown() ? sameFolderNewName->stringValue(0) : String();
    String codec = codecName();
    // Null when nothing was set for this codec. Only the two movie outputs ask for it, so a run
    // that saves images carries no codec options.
    auto codecSettings = [&] {
        auto found = codecOptions.find(codec);
        return found == codecOptions.end() ? nullptr : found->second;
    };
    switch (chosen(outputDest)) {
    case Images: {
        auto* save = new MBBatchMediaConverterSaveAsImage;
        save->newName = newName;
        save->folder = destination;
        save->format = imageDestImageFormat->itemIndexToString(chosen(imageDestImageFormat));
        save->quality = imageQuality->doubleValue(0);
        save->writeMetadata = metadata->isDown();
        save->convertMovies = convertMoviesToImageList->isDown();
        actions->add(save);
        break;
    }
    case Movies: {
        auto* save = new MBBatchMediaConverterSaveAsMovie;
        save->newName = newName;
        save->folder = destination;
        save->format = codec;
        save->writeSound = movieWriteSoundChannel->isDown();
        save->writeMetadata = metadata->isDown();
        save->isConversion = isConversionFormat(codec);
        actions->add(save);
        *options = codecSettings();
        break;
    }
    case MergedMovie: {
        auto* save = new MBBatchMediaConverterSaveAsMergedMovie;
        // `destination` is the whole file path here, so neither the name pattern nor the metadata
        // switch is passed on.
        save->destination = destination;
        save->format = codec;
        save->writeSound = movieWriteSoundChannel->isDown();
        save->isConversion = isConversionFormat(codec);
        // 0 stands for "Movie Frame Rate"; in fixed mode it is the typed number of seconds, 1.0 by
        // default.
        save->imageDuration = chosen(mergedMovieImageRateMode) == 0 ? numberOf(mergedMovieImageRate) : 0.0;
        actions->add(save);
        *options = codecSettings();
        break;
    }
    default:
        // Releases the list with the steps already added, so the caller has nothing to free when
        // it gets null.
        actions->release();
        return nullptr;
    }
    return actions;
}

void MBBatchConvertController::startConvert(String destination)
{
    MediaAbstractOptions* options = nullptr;
    List* actions = buildActions(destination, &options);
    if (!actions)
        return;
    RootView* root = view ? view->rootView() : nullptr;
    // The controller keeps no pointer to the run, so further runs can be started from the same
    // dialog. `options` may be null.
    new MBBatchMediaConverter(root, library, files, actions, options, reimportResult->isDown(), nullptr, nullptr, true);
    // Ends the reference that buildActions() returned, after the run has been given the list.
    actions->release();
}

} // namespace orvel
