#pragma once

#include "core/Listener.h"
#include "core/String.h"

#include <set>
#include <vector>

namespace orvel {

class Button;
class Caption;
class ColorPicker;
class Control;
class Dictionary;
class FloatingMessageView;
class MBHTMLModel;
class MBHTMLModelEditLanguageController;
class MBHTMLModelEditTranslateTableController;
class MBHTMLModelExportController;
class MediaAbstractOptions;
class MediaBrowserLibrary;
class PopupButton;
class RootView;
class Slider;
class SysDialogBoxMessage;
class TabView;
class TextField;
class View;

// The model editor: six pages (Main, Appearance, Format, Metadata, Language, Shop) of
// controls, each stored under its key of the edited model as soon as it changes; Close writes
// the models file and shows a failure; Test exports the built-in test gallery with the model.
// Every model is shown over the baseline (the controls' first state), so nothing of the model
// shown before stays in the controls. One per process; main thread.
class MBHTMLModelEditController : public Listener {
public:
    static MBHTMLModelEditController* sharedController();
    // A text field's row: its key, label, page, place and the text shown when the model lacks
    // the key.
    struct FieldRow;

    MBHTMLModelEditController();
    ~MBHTMLModelEditController() override;

    // Shows the editor over `root` for `model`; `exportDialog` (may be null) is refreshed after
    // every change, and its current catalogue is the one whose fields the shop links offer.
    void showFor(MBHTMLModel* model, RootView* root, MBHTMLModelExportController* exportDialog);
    void hide();
    void handle(Message*) override;

    // Convert To is checked and fixed while Scale or Watermark is checked; the movie format's
    // settings button is shown when its service has settings; the metadata page shows the pane
    // of its mode.
    void updateUI();
    // Previous is enabled after the first page, Next before the last one.
    void updateButtons();
    // The controls' values into the edited model; marks the models file changed.
    void modelChanged();
    // The controls' values under their keys, a new dictionary retained for the caller.
    Dictionary* serialize() const;
    // The values of `model` into the controls, reporting nothing; keys it lacks take their
    // row's default (text, switch, colour, slider) or stay as they are (pop-ups).
    void deserialize(Dictionary* model);
    // The shop's field links list "None", then (when there is any) an empty item and the user
    // field names of the open catalogues, sorted, each once; a linked name that no catalogue
    // has any more stays as an extra item.
    void updateUserMetadataLinks();
    // The catalogues' user fields changed: the field links are rebuilt while the editor shows.
    void metadataFieldsChanged();
    // Makes the shop's user fields that the catalogue lacks (the product fields, or with
    // `hostedButton` the button id field) and links them.
    void createFields(bool hostedButton);
    // Close: hides the editor and writes the models file when it changed; false when that failed
    // (a message says so).
    bool close();

    FloatingMessageView* window() const { return m_window; }
    MBHTMLModel* editedModel() const { return m_model; }
    // The baseline: the controls' first state; never shown to the user as a model.
    MBHTMLModel* baselineModel() const { return m_baseline; }
    // The controls by model key (the colour pickers by the key without its channel suffix).
    TextField* field(const char* key) const;
    Button* toggle(const char* key) const;
    PopupButton* popup(const char* key) const;
    ColorPicker* colorPicker(const char* key) const;
    Slider* imageQuality { nullptr };
    Button* testButton { nullptr };
    Button* closeButton { nullptr };
    Button* previousTab { nullptr };
    Button* nextTab { nullptr };
    Button* pickLogoImage { nullptr };
    Button* setImageWaterMarkFile { nullptr };
    Button* setMovieWaterMarkFile { nullptr };
    Button* movieSettings { nullptr };
    Button* shopCreateFieldLocalDB { nullptr };
    Button* shopCreateFieldHostedID { nullptr };
    Caption* directModeNote { nullptr };
    Button* newLanguageButton { nullptr };
    // The two panes of the metadata page, one shown by the mode pop-up: the fields of clip
    // pages and those of media pages.
    View* clipMetadataPane { nullptr };
    View* mediaMetadataPane { nullptr };
    // The pages: Main, Appearance, Format, Metadata, Language, Shop.
    TabView* pages() const { return m_pages; }
    MBHTMLModelEditLanguageController* languageEditor() const { return m_languages; }
    MBHTMLModelEditTranslateTableController* translateTableEditor() const { return m_translateTable; }

private:
    struct FieldEntry {
        const char* key;
        TextField* field;
        const char* fallback;
    };
    struct ToggleEntry {
        const char* key;
        Button* button;
        int fallback;
    };
    struct PopupEntry {
        const char* key;
        PopupButton* popup;
    };
    struct ColorEntry {
        const char* key;
        ColorPicker* picker;
        double fallback[3];
    };
    void build();
    void buildPages(const std::vector<View*>& pages);
    void buildLanguagePage(View* page);
    void buildMetadataPanes(View* page);
    void fillCurrencies();
    void fillFormatPopups();
    void makeBaseline();
    bool handleAction(Control* control);
    void askForImage(const char* tag);
    void acceptImage(SysDialogBoxMessage* answer);
    void askMovieSettings();
    void keepMovieSettings(const String& format, MediaAbstractOptions* options);
    void keepBorderWithBackground(ColorPicker* from);
    void setVisibleWithRefresh(View* view, bool visible);
    // The catalogue whose fields the shop links offer and Create fields adds to, one reference
    // for the caller; null when there is none.
    MediaBrowserLibrary* currentCatalogue() const;
    String selectedMovieFormat() const;

    FloatingMessageView* m_window { nullptr };
    MBHTMLModel* m_model { nullptr };
    MBHTMLModel* m_baseline { nullptr };
    MBHTMLModelExportController* m_exportDialog { nullptr };
    std::vector<FieldEntry> m_fields;
    std::vector<ToggleEntry> m_toggles;
    std::vector<PopupEntry> m_popups;
    std::vector<ColorEntry> m_colors;
    std::set<String, StringLess> m_movieConversionFormats;
    TabView* m_pages { nullptr };
    MBHTMLModelEditLanguageController* m_languages { nullptr };
    MBHTMLModelEditTranslateTableController* m_translateTable { nullptr };
    bool m_loading { false };
};

} // namespace orvel
