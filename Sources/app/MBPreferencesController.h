/*
 * Declares the handler behind the preferences panel, which keeps pointers to the controls it
 * builds and to the controllers of the other tabs. The two enumerations tie the parts together:
 * Tab picks the content view a pane is built in, and ControlTag lets handle() find the setting for
 * a control that reports. The constructor sets up the whole panel, and the accessors then give
 * outside code its controls.
 */
#pragma once

#include "core/MessageHandler.h"

namespace orvel {

class Button;
class Caption;
class MBApplicationLinkController;
class MBDatabasePrefsController;
class MBImportPrefsController;
class MBMetadataLayoutEditorController;
class MediaBrowser;
class PopupButton;
class Slider;
class TabView;
class View;

// The preferences panel: six tabs over the panel's content view. Appearance and Performances
// are built here; the other four tabs belong to their own controllers. Every change is applied
// and stored at once; there is no OK or Cancel. Main thread.
class MBPreferencesController : public MessageHandler {
public:
    // These are tab indices, and the table of tab texts in the source file has to keep the same
    // order.
    enum Tab : int {
        AppearanceTab = 0,
        ImportTab = 1,
        ApplicationsTab = 2,
        MetadataLayoutTab = 3,
        PerformancesTab = 4,
        DatabasesTab = 5,
    };

    // A tag stands for one setting, not one control: the radios of a group share theirs, and
    // handle() looks at their state to learn the choice.
    enum ControlTag : int {
        // Tags 1 to 8 are the selection colour swatches.
        ContrastTag = 9,
        LightnessTag = 10,
        FullscreenLightnessTag = 11,
        InverseTag = 12,
        ResetTag = 13,
        FullscreenScreenTag = 14,
        MirrorScreenTag = 15,
        LanguageTag = 16,
        MemoryTag = 17,
        MulticoreTag = 18,
        ImporterPriorityTag = 19,
        FlatTag = 20,
        NoStripesTag = 21,
    };

    // Sets the array size, the loops and the range of swatch tags. A ninth swatch would get tag 9,
    // which is ContrastTag, so the other tags have to move up first.
    static constexpr int selectionColorSwatches = 8;

    // The width at which the tab strip shows every title whole.
    int widthForWholeTabs() const;

    // The browser may be null; otherwise it has to outlive the panel, since the destructor reads
    // and writes it. The container is needed for its size and as the parent of the tab view.
    MBPreferencesController(MediaBrowser* browser, View* container);
    ~MBPreferencesController() override;
    // Copying is off because the destructor deletes the tab controllers, and a copy would delete
    // them again.
    MBPreferencesController(const MBPreferencesController&) = delete;
    MBPreferencesController& operator=(const MBPreferencesController&) = delete;

    void handle(Message*) override;
    // Called from the constructor, where this class's version runs even if a subclass overrides
    // it.
    virtual void initUserInterface();
    // Follows the contrast, lightness and inversion of the look.
    virtual void updateSelectionColors();
    virtual void initPerformances();
    virtual void refreshMetadataFields();

    TabView* tabView() const { return m_tabView; }
    Slider* lightnessSlider() const { return m_lightness; }
    Slider* contrastSlider() const { return m_contrast; }
    Slider* fullscreenLightnessSlider() const { return m_fullscreenLightness; }
    Button* inverseBox() const { return m_inverse; }
    Button* flatBox() const { return m_flat; }
    Button* noStripesBox() const { return m_noStripes; }
    Button* resetButton() const { return m_reset; }
    // The index has to be a colour from 0 to 7, one less than the button's tag.
    Button* selectionColorButton(int index) const { return m_selectionColors[index]; }
    PopupButton* fullscreenScreenPopup() const { return m_fullscreenScreen; }
    PopupButton* mirrorScreenPopup() const { return m_mirrorScreen; }
    PopupButton* languagePopup() const { return m_language; }
    Button* minimalButton() const { return m_minimal; }
    Button* middleButton() const { return m_middle; }
    Button* maximalButton() const { return m_maximal; }
    Button* highPriorityButton() const { return m_highPriority; }
    Button* lowPriorityButton() const { return m_lowPriority; }
    Slider* memorySlider() const { return m_memory; }
    Caption* memoryCaption() const { return m_memoryCaption; }
    MBImportPrefsController* importPreferences() const { return m_importPreferences; }
    MBApplicationLinkController* applicationLinks() const { return m_applicationLinks; }
    MBDatabasePrefsController* databasePreferences() const { return m_databasePreferences; }

private:
    void buildTabView(View* container);
    void buildScreenPopups(View* pane);
    void resetToDefaults();
    void redraw();
    void setMemoryCaption(double value, const char* trailer);
    int multicoreLevel() const;

    MediaBrowser* m_browser;
    TabView* m_tabView { nullptr };
    Slider* m_lightness { nullptr };
    Slider* m_contrast { nullptr };
    Slider* m_fullscreenLightness { nullptr };
    Button* m_inverse { nullptr };
    Button* m_flat { nullptr };
    Button* m_noStripes { nullptr };
    Button* m_reset { nullptr };
    Button* m_selectionColors[selectionColorSwatches] {};
    Button* m_minimal { nullptr };
    Button* m_middle { nullptr };
    Button* m_maximal { nullptr };
    Button* m_highPriority { nullptr };
    Button* m_lowPriority { nullptr };
    Slider* m_memory { nullptr };
    Caption* m_memoryCaption { nullptr };
    PopupButton* m_fullscreenScreen { nullptr };
    PopupButton* m_mirrorScreen { nullptr };
    PopupButton* m_language { nullptr };
    MBMetadataLayoutEditorController* m_layoutEditor { nullptr };
    MBApplicationLinkController* m_applicationLinks { nullptr };
    MBImportPrefsController* m_importPreferences { nullptr };
    MBDatabasePrefsController* m_databasePreferences { nullptr };
};

} // namespace orvel
