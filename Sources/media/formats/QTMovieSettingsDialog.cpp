/*
 * Lays out a floating settings window by hand and turns its controls back into an options object
 * when the user accepts. open() creates the object, build() makes the view and fills the controls
 * from the current options, and from then on control messages arriving in handle() drive it.
 * Export and conversion share one layout; the controls that belong to export alone stay null in
 * conversion, so code that reads them must test m_conversion as build() does. The object owns
 * itself: close() deletes it, and nothing may touch a member afterwards.
 */
#include "media/formats/QTMovieSettingsDialog.h"

#include "media/MovieSettingsMessage.h"
#include "media/formats/QTMovieConvertOptions.h"
#include "media/formats/QTMovieExportOptions.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/Slider.h"
#include "ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace orvel {

namespace {

// The two buttons are placed back from the right and bottom edges with these sizes, while the rows
// above them use fixed coordinates.
constexpr float dialogWidth = 400;
constexpr float dialogHeight = 240;
// The export codecs, in the popup's order.
constexpr uint32_t exportCodecs[] = { QTMovieExportOptions::codecH264, QTMovieExportOptions::codecAnimation,
    QTMovieExportOptions::codecPhotoJPEG, QTMovieExportOptions::codecMPEG4 };
// Parallel to exportCodecs: the popup's item number indexes both arrays. A codec added to one
// needs its entry in the other, and the 4 in build() and the 3 in makeOptions() must follow.
constexpr const char* exportCodecNames[] = { "H.264", "Animation", "Photo - JPEG", "MPEG-4 Video" };
// The compression session's quality scale.
constexpr double bestQuality = 1023.0;

Font* dialogFont() { return GetDefaultFont(DefaultFontLarge); }

String decimal(long long value) { return String(std::to_string(value).c_str()); }

TextField* numberField(View* parent, Rectangle frame, const char* id, MessageHandler* handler, const String& text)
{
    TextField* field = TextField::createTextField(parent, frame, dialogFont(), TextFieldSkinStandard, 0, handler);
    field->setStringID(id);
    field->setStringValue(text, 0, false);
    return field;
}

} // namespace

QTMovieSettingsDialog::QTMovieSettingsDialog(String format, bool conversion, MessageHandler* handler)
    : m_format(std::move(format))
    , m_conversion(conversion)
    , m_handler(handler)
{
}

QTMovieSettingsDialog::~QTMovieSettingsDialog()
{
    // The handler is taken out of the sub-views before the view is let go: the controls point at
    // this object and could outlive it if something else still holds them. The release gives back
    // the reference build() took.
    if (view) {
        view->setMessageHandlerSubViews(nullptr);
        view->unlink();
        view->release();
    }
}

QTMovieSettingsDialog* QTMovieSettingsDialog::open(
    RootView* root, String format, bool conversion, MediaAbstractOptions* current, MessageHandler* handler)
{
    // Without a root view there is nowhere to link the dialog, so nothing is created.
    if (!root)
        return nullptr;
    auto* dialog = new QTMovieSettingsDialog(std::move(format), conversion, handler);
    // build() sets `view`, which the lines below use, so it has to come first.
    dialog->build(current);
    dialog->view->link(root);
    dialog->view->center();
    dialog->view->setVisible(true);
    root->setFirstResponder(dialog->view);
    return dialog;
}

void QTMovieSettingsDialog::build(MediaAbstractOptions* current)
{
    // A cast gives null when `current` is null or of another kind; the defaults below then stand.
    auto* exportSettings = dynamic_cast<QTMovieExportOptions*>(current);
    auto* convertSettings = dynamic_cast<QTMovieConvertOptions*>(current);
    auto* dialog = new FloatingMessageView(false, 0, 36);
    dialog->retain();
    dialog->setFrame({ 0, 0, dialogWidth, dialogHeight });
    String title = localized("Settings", "Réglages", "Einstellungen");
    title += ": ";
    title += m_format.asCString().c_str();
    dialog->setCaption(title, orvel_LanguageAny);
    View* content = dialog->contentView;
    view = dialog;

    double shownQuality = 0.5;
    int shownWidth = 0, shownHeight = 0;
    // Stored quality runs from 0 to 1023 and the slider from 0 to 1, so 767 shows as about 0.75
    // and anything above 1023 is held at 1. Session and quality may each be absent and are tested
    // before they are read.
    if (exportSettings && exportSettings->session && exportSettings->session->quality)
        shownQuality = std::min(1.0, *exportSettings->session->quality / bestQuality);
    // A negative conversion quality means none was chosen and keeps the middle position.
    if (convertSettings && convertSettings->quality >= 0)
        shownQuality = convertSettings->quality;
    if (exportSettings) {
        shownWidth = exportSettings->width;
        shownHeight = exportSettings->height;
    } else if (convertSettings) {
        shownWidth = convertSettings->maxWidth;
        shownHeight = convertSettings->maxHeight;
    }

    // Top of the current line. A line that is left out does not advance it: the size fields stand
    // at 122 for export but at 62 for conversion.
    float row = 32;
    if (!m_conversion) {
        Caption::newCaption(content, 15, int(row + 2), localized("Codec", "Codec", "Codec"));
        codec = new PopupButton;
        codec->setFrame({ 130, row, 330, row + 20 });
        codec->font = dialogFont();
        codec->setStringID("codec");
        std::vector<MenuItem> items;
        // The first codec stays selected when the current one is not in the table.
        int chosen = 0;
        for (int i = 0; i < 4; ++i) {
            items.emplace_back(i, String(exportCodecNames[i]), false, 0, 0, orvel_LanguageAny);
            if (exportSettings && exportSettings->codecType == exportCodecs[i])
                chosen = i;
        }
        codec->setItems(items);
        codec->setDoubleValue(chosen, 0, false);
        codec->link(content);
        row += 30;
    }
    Caption::newCaption(content, 15, int(row + 2), localized("Quality", "Qualité", "Qualität"));
    quality = new Slider;
    quality->setFrame({ 130, row + 4, 380, row + 16 });
    quality->setStringID("quality");
    quality->link(content);
    quality->setDoubleValue(shownQuality, 0, false);
    row += 30;
    if (!m_conversion) {
        Caption::newCaption(content, 15, int(row + 2), localized("Frame Rate", "Images par seconde", "Bildrate"));
        // 25 is also what makeOptions() falls back to for a rate it does not accept.
        double rate = exportSettings ? exportSettings->frameRate : 25.0;
        String rateText;
        rateText.assign(rate, 2);
        frameRate = numberField(content, { 130, row, 200, row + 20 }, "frameRate", this, rateText);
        row += 30;
    }
    Caption::newCaption(content, 15, int(row + 2),
        m_conversion ? localized("Largest Size", "Taille maximum", "Maximale Größe")
                     : localized("Size", "Taille", "Größe"));
    width = numberField(content, { 130, row, 190, row + 20 }, "width", this, decimal(shownWidth));
    Caption::newCaption(content, 195, int(row + 2), String("x"));
    height = numberField(content, { 210, row, 270, row + 20 }, "height", this, decimal(shownHeight));
    Caption::newCaption(content, 280, int(row + 2), localized("(0: as it is)", "(0 : tel quel)", "(0: unverändert)"));
    row += 30;
    if (!m_conversion) {
        sound = Button::createButton(content, { 130, row, 380, row + 20 },
            localized("Write Sound", "Ecrire le son", "Ton schreiben"), dialogFont(), ButtonStyleCheckBox, true, true, 0,
            this);
        sound->setStringID("sound");
        sound->setDown(!exportSettings || exportSettings->withSound, false);
    }
    cancelButton = dialog->addButton(localized("Cancel", "Annuler", "Annulieren"),
        { dialogWidth - 180, dialogHeight - 30, dialogWidth - 100, dialogHeight - 10 }, this, 0, false, nullptr);
    cancelButton->setStringID("movieSettingsCancel");
    dialog->setCancelButton(cancelButton);
    okButton = dialog->addButton(String("Ok"),
        { dialogWidth - 90, dialogHeight - 30, dialogWidth - 10, dialogHeight - 10 }, this, 0, true, nullptr);
    okButton->setStringID("movieSettingsOk");
    // Kept hidden until open() has linked and centred it.
    dialog->setVisible(false);
}

MediaAbstractOptions* QTMovieSettingsDialog::makeOptions() const
{
    int chosenWidth = std::max(0, width->stringValue(0).asInt());
    int chosenHeight = std::max(0, height->stringValue(0).asInt());
    // One side of zero voids the other: 640 x 0 becomes 0 x 0, which the caption explains as
    // leaving the size as it is.
    if (chosenWidth == 0 || chosenHeight == 0)
        chosenWidth = chosenHeight = 0;
    if (m_conversion) {
        auto* options = new QTMovieConvertOptions;
        options->retain();
        options->quality = quality->doubleValue(0);
        options->maxWidth = chosenWidth;
        options->maxHeight = chosenHeight;
        return options;
    }
    auto* options = new QTMovieExportOptions;
    options->retain();
    // The clamp keeps the popup's value inside exportCodecs whatever number it reports.
    int index = std::clamp(int(codec->doubleValue(0)), 0, 3);
    options->codecType = exportCodecs[index];
    // atof gives 0 for text that is no number. The range test below turns that, a negative rate or
    // one above 240 into 25, while 29.97 passes.
    double rate = std::atof(frameRate->stringValue(0).asCString().c_str());
    options->frameRate = rate > 0 && rate <= 240 ? rate : 25.0;
    QTMovieExportOptions::Session session;
    // The reverse of the scaling in build(): a slider at 0.5 gives 511.5, rounded to 512.
    session.quality = uint32_t(std::lround(quality->doubleValue(0) * bestQuality));
    options->session = session;
    options->width = chosenWidth;
    options->height = chosenHeight;
    options->withSound = sound->isDown();
    return options;
}

void QTMovieSettingsDialog::close()
{
    // The dialog's views go through the pool after the button's report returns.
    delete this;
}

void QTMovieSettingsDialog::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    // The cast rests on the id tested above.
    Control* sender = static_cast<ControlMessage*>(message)->control;
    if (sender == cancelButton) {
        close();
    } else if (sender == okButton) {
        MediaAbstractOptions* options = makeOptions();
        // The message and the handler pointer are put into locals first, because close() deletes
        // this object and m_format and m_handler with it.
        MovieSettingsMessage chosen(m_format, options);
        options->release();
        MessageHandler* handler = m_handler;
        close();
        if (handler)
            handler->handle(&chosen);
    }
}

} // namespace orvel
