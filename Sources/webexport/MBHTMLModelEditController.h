#pragma once

#include "core/Listener.h"
#include "core/String.h"

#include <vector>

namespace orvel {

class Button;
class Caption;
class Control;
class FloatingMessageView;
class MBHTMLModel;
class MBHTMLModelEditLanguageController;
class MBHTMLModelEditTranslateTableController;
class MBHTMLModelExportController;
class MBHTMLModelMetadataPicker;
class PopupButton;
class RootView;
class TabView;
class TextField;
class View;

// The model editor, so far with the settings of the page texts and logo link, the sizes and
// tabs, the shop's destination, and the publishing languages with their translations: every change goes into the edited model at once; Close
// writes the models file and shows a failure; Test exports the built-in test gallery with the
// model. One per process.
class MBHTMLModelEditController : public Listener {
public:
    static MBHTMLModelEditController* sharedController();
    // The one editor when it has been made; null before.
    static MBHTMLModelEditController* existingController();
    // A text field's row: its key, label and the text shown when the model lacks the key.
    struct FieldRow;

    MBHTMLModelEditController();
    ~MBHTMLModelEditController() override;

    // Shows the editor over `root` for `model`; `exportDialog` (may be null) is refreshed after
    // every change.
    void showFor(MBHTMLModel* model, RootView* root, MBHTMLModelExportController* exportDialog);
    void hide();
    void handle(Message*) override;

    // Convert To is checked and fixed while Scale or Watermark is checked.
    void updateUI();
    // The controls' values into the edited model; marks the models file changed.
    void modelChanged();
    // Close: hides the editor and writes the models file when it changed; false when that failed
    // (a message says so).
    bool close();

    FloatingMessageView* window() const { return m_window; }
    MBHTMLModel* editedModel() const { return m_model; }
    // The text fields by model key, and the check boxes and radio buttons by model key.
    TextField* field(const char* key) const;
    Button* toggle(const char* key) const;
    PopupButton* popup(const char* key) const;
    Button* testButton { nullptr };
    Button* closeButton { nullptr };
    Caption* directModeNote { nullptr };
    Button* newLanguageButton { nullptr };
    // The pages: Main, Format, Language.
    TabView* pages() const { return m_pages; }
    MBHTMLModelEditLanguageController* languageEditor() const { return m_languages; }
    MBHTMLModelEditTranslateTableController* translateTableEditor() const { return m_translateTable; }

    // The Metadata page: one pane per kind of page, each with its field picker; the pop-up
    // "metadataModeDisplay" shows one of them.
    enum MetadataPaneKind : size_t { clipPagesMetadata = 0, mediaPagesMetadata = 1 };
    struct MetadataPane {
        View* pane { nullptr };
        MBHTMLModelMetadataPicker* picker { nullptr };
        Button* addAll { nullptr };
        Button* removeAll { nullptr };
    };
    const MetadataPane& metadataPane(MetadataPaneKind kind) const { return m_metadataPanes[kind]; }
    // A catalogue's user metadata fields changed: the shown editor offers the current ones.
    void metadataFieldsChanged();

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
        int fallback;
    };
    void build();
    void addFieldColumns(View* page, const FieldRow* rows, size_t count);
    void buildLanguagePage(View* page);
    void buildMetadataPage(View* page);
    // The Add All and Remove All buttons and the mode pop-up; false for any other control.
    bool handleMetadataControl(Control* control);
    void showChosenMetadataPane();
    // A field drop still waiting for its tick goes into the model shown until now.
    void storePendingMetadataChoices();
    void loadModel();

    FloatingMessageView* m_window { nullptr };
    MBHTMLModel* m_model { nullptr };
    MBHTMLModelExportController* m_exportDialog { nullptr };
    std::vector<FieldEntry> m_fields;
    std::vector<ToggleEntry> m_toggles;
    std::vector<PopupEntry> m_popups;
    TabView* m_pages { nullptr };
    MBHTMLModelEditLanguageController* m_languages { nullptr };
    MBHTMLModelEditTranslateTableController* m_translateTable { nullptr };
    MetadataPane m_metadataPanes[2];
    bool m_loading { false };
};

} // namespace orvel
