/*
 * Builds the tabbed preferences panel and turns control changes into settings. The constructor
 * makes the tab strip first, then fills the Appearance and Performances panes and hands the
 * content views of the remaining tabs to their own controllers. Controls take their stored value
 * with reporting off, so that building the panel writes nothing back. Later changes arrive in
 * handle(), which picks the setting by the control's tag, reads the value from the control itself
 * and passes it to the look, to Preferences or to a running service.
 */
#include "app/MBPreferencesController.h"

#include "app/MBApplicationLinkController.h"
#include "app/MBDatabasePrefsController.h"
#include "app/MBImportPrefsController.h"
#include "browser/MBFullScreenController.h"
#include "browser/MediaBrowser.h"
#include "browser/panes/MBMetadataLayoutEditorController.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "media/MediaServer.h"
#include "media/ThreadedMediaService.h"
#include "platform/linux/Language.h"
#include "platform/linux/SystemInfo.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlColumn.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/LineView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/Slider.h"
#include "ui/TabView.h"
#include "ui/ToggleRow.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace orvel {

namespace {

struct TabText {
    int captionSlot;
    int tooltipSlot;
};

constexpr int noTooltip = -1;

// The position in this array is the tab's index, so the order has to follow the Tab enumeration:
// entry 4, with slots 205 and 384, names PerformancesTab. The number of entries is also the number
// of tabs.
constexpr TabText tabTexts[] = {
    { 388, 278 },
    { 117, 363 },
    { 435, 401 },
    { 135, 319 },
    { 205, 384 },
    { 560, noTooltip },
};

// The Performances pane: where its controls start, and how far they keep from the captions.
constexpr float controlColumn = 180;
constexpr float captionToControl = 15;
constexpr float toggleLineHeight = 25;

// Buttons with the same group name release one another, so each choice needs a name of its own. If
// the importer priority shared the multicore name, picking a priority would release the multicore
// radio.
constexpr const char* selectionColorGroup = "_MBPrefsSelectionColor";
constexpr const char* multicoreGroup = "_MBCPUUsage";
constexpr const char* importerPriorityGroup = "_MBImporterPriority";

Font* paneFont() { return GetDefaultFont(DefaultFontLarge); }

// The value is set with reporting off because the handler is already in place: a report from here
// would reach handle() while the caller's member for this slider is still null.
Slider* newSlider(View* pane, Rectangle frame, int tag, double value, MessageHandler* handler)
{
    auto* slider = new Slider;
    slider->setFrame(frame);
    slider->setTag(tag);
    {
        WriteLockHold hold(slider->controlLock());
        slider->messageHandler = handler;
    }
    slider->setDoubleValue(value, 0, false);
    slider->link(pane);
    return slider;
}

// Grouped buttons hear nothing until their first state is set, since going down makes the
// rest of the group report; listen() gives them their handler afterwards.
void listen(std::initializer_list<Button*> buttons, MessageHandler* handler)
{
    for (Button* button : buttons) {
        WriteLockHold hold(button->controlLock());
        button->messageHandler = handler;
    }
}

// Makes a check box or radio and leaves its first state to the caller. Check boxes get their
// handler here, while radios pass null and get it from listen() once the group has its state. A
// null group leaves the button independent of others.
Button* newToggle(View* pane, Rectangle frame, int textSlot, ButtonStyle style, int tag, MessageHandler* handler,
    const char* group, int tooltipSlot)
{
    Button* button = Button::createButton(pane, frame, tableText(textSlot), paneFont(), style, true, true, tag, handler);
    if (group)
        button->setMutualExclusionGroup(group);
    if (tooltipSlot != noTooltip)
        button->setTooltip(tableText(tooltipSlot), orvel_LanguageAny);
    return button;
}

PopupButton* newPopup(View* pane, Rectangle frame, int tag, const std::vector<MenuItem>& items, MessageHandler* handler)
{
    auto* popup = new PopupButton;
    popup->setFrame(frame);
    popup->setTag(tag);
    popup->setItems(items);
    {
        WriteLockHold hold(popup->controlLock());
        popup->font = paneFont();
        popup->messageHandler = handler;
    }
    popup->link(pane);
    return popup;
}

// Each item's id is its position, which is also the index of its screen.
std::vector<MenuItem> screenItems(int firstSlot, size_t screenCount)
{
    // Item 0 has a text of its own and the others are numbered from 2. With three screens the ids
    // are 0, 1 and 2, and the last two titles end in 2 and 3; a count of 0 or 1 gives item 0
    // alone.
    std::vector<MenuItem> items;
    items.emplace_back(0, tableText(firstSlot), false, 0, 0, orvel_LanguageAny);
    for (size_t i = 1; i < screenCount; ++i) {
        String title = tableText(305);
        title += " ";
        title += std::to_string(i + 1).c_str();
        items.emplace_back(int(i), title, false, 0, 0, orvel_LanguageAny);
    }
    return items;
}

double controlValue(Control* control) { return control->doubleValue(0); }

// Moves both edges, so the width stays: { 180, 90, 480, 102 } with a shift of 25 becomes { 205,
// 90, 505, 102 } and is still 300 wide.
Rectangle movedRight(Rectangle frame, float shift)
{
    return { frame.left + shift, frame.top, frame.right + shift, frame.bottom };
}

} // namespace

// The browser may be null, and the panel then registers nowhere. The tab view has to be built
// before the rest, since each later step asks it for a content view. The browser can reach this
// object before its controls exist, because it is registered first.
MBPreferencesController::MBPreferencesController(MediaBrowser* browser, View* container)
    : m_browser(browser)
{
    if (m_browser)
        m_browser->preferencesController = this;
    buildTabView(container);
    initUserInterface();
    initPerformances();
    // The page tells the panes of its layouts through the browser, which resets it when another
    // catalogue becomes current.
    m_layoutEditor = new MBMetadataLayoutEditorController(
        m_browser ? &m_browser->paneHost : nullptr, m_tabView->contentView(MetadataLayoutTab));
    if (m_browser)
        m_browser->metadataLayoutPage = m_layoutEditor;
    m_applicationLinks = new MBApplicationLinkController(m_browser, m_tabView->contentView(ApplicationsTab));
    m_importPreferences = new MBImportPrefsController(m_browser, m_tabView->contentView(ImportTab));
    m_databasePreferences = new MBDatabasePrefsController(m_browser, m_tabView->contentView(DatabasesTab));
}

// Each pointer in the browser is cleared only while it still names this panel's object, so a panel
// registered later keeps its entry. The layout page is withdrawn before it is deleted, which
// leaves the browser no dangling pointer to it.
MBPreferencesController::~MBPreferencesController()
{
    if (m_browser && m_browser->preferencesController == this)
        m_browser->preferencesController = nullptr;
    if (m_browser && m_browser->metadataLayoutPage == m_layoutEditor)
        m_browser->metadataLayoutPage = nullptr;
    delete m_layoutEditor;
    delete m_applicationLinks;
    delete m_importPreferences;
    delete m_databasePreferences;
}

int MBPreferencesController::widthForWholeTabs() const
{
    return m_tabView->widthForWholeCaptions();
}

void MBPreferencesController::buildTabView(View* container)
{
    // Only the size of the container's frame counts: { 100, 50, 900, 650 } gives an area of { 0,
    // 0, 800, 600 }, placed at the container's own origin.
    Rectangle frame = container->frame();
    Rectangle area { 0, 0, frame.right - frame.left, frame.bottom - frame.top };
    m_tabView = new TabView;
    m_tabView->link(container);
    m_tabView->setFrame(area);
    m_tabView->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    m_tabView->maxTabWidth = 160;
    m_tabView->setNTabs(int(std::size(tabTexts)));
    for (int i = 0; i < int(std::size(tabTexts)); ++i) {
        m_tabView->setCaption(i, tableText(tabTexts[i].captionSlot), orvel_LanguageAny);
        if (tabTexts[i].tooltipSlot != noTooltip)
            m_tabView->setTooltipForTab(i, tableText(tabTexts[i].tooltipSlot));
    }
    // Tab changes arrive as message -4, which needs no answer.
    m_tabView->messageHandler = this;
    m_tabView->setFont(paneFont());
}

void MBPreferencesController::initUserInterface()
{
    View* pane = m_tabView->contentView(AppearanceTab);

    Caption* captions[] = { Caption::newCaption(pane, 40, 50, tableText(255)),
        Caption::newCaption(pane, 40, 90, tableText(308)), Caption::newCaption(pane, 40, 130, tableText(322)),
        Caption::newCaption(pane, 40, 170, tableText(289)) };
    // The controls start after the longest caption, so that a longer translation stays clear of them.
    float shift = controlShiftPastCaptions({ std::begin(captions), std::end(captions) }, controlColumn, captionToControl);
    int current = UIGetCurrentSelectionColor();
    for (int i = 0; i < selectionColorSwatches; ++i) {
        // Left edges are 40 apart. Without a shift the first swatch spans 180 to 200 and the
        // eighth 460 to 480, level with the right end of the sliders below. The tags i + 1 run
        // from 1 to 8, just under ContrastTag.
        float left = controlColumn + shift + 40.0f * float(i);
        Button* swatch = Button::createButton(pane, { left, 45, left + 20, 65 }, String(), nullptr, ButtonStylePushHard,
            true, true, i + 1, nullptr);
        {
            WriteLockHold hold(swatch->controlLock());
            swatch->skin = ButtonSkinSwatch;
            swatch->swatchRing = true;
        }
        swatch->setMutualExclusionGroup(selectionColorGroup);
        m_selectionColors[i] = swatch;
    }
    // An index outside 0 to 7 leaves the swatches as they are instead of reading past the array.
    if (current >= 0 && current < selectionColorSwatches)
        m_selectionColors[current]->setDown(true, false);
    for (Button* swatch : m_selectionColors)
        listen({ swatch }, this);
    updateSelectionColors();

    float contrast = 0;
    float lightness = 0;
    UIGetContrastLightness(contrast, lightness);
    float fullscreenLightness = 0;
    UIGetFullscreenLightness(fullscreenLightness);
    m_contrast = newSlider(pane, movedRight({ 180, 90, 480, 102 }, shift), ContrastTag, contrast, this);
    m_lightness = newSlider(pane, movedRight({ 180, 130, 480, 142 }, shift), LightnessTag, lightness, this);
    m_fullscreenLightness = newSlider(pane, movedRight({ 180, 170, 480, 182 }, shift), FullscreenLightnessTag,
        fullscreenLightness, this);

    m_inverse = newToggle(pane, movedRight({ 180, 210, 300, 230 }, shift), 197, ButtonStyleCheckBox, InverseTag, this,
        nullptr, noTooltip);
    m_inverse->setDown(UIGetInverse(), false);
    m_flat = newToggle(pane, movedRight({ 280, 210, 380, 230 }, shift), 509, ButtonStyleCheckBox, FlatTag, this,
        nullptr, noTooltip);
    // The box shows the opposite of the stored setting: down means no gradient. The FlatTag case
    // in handle() negates it the same way, and both have to change together.
    m_flat->setDown(!UIGetGradient(), false);
    m_noStripes = newToggle(pane, movedRight({ 380, 210, 480, 230 }, shift), 581, ButtonStyleCheckBox, NoStripesTag,
        this, nullptr, noTooltip);
    m_noStripes->setDown(UIGetNoStripes(), false);
    float rightLimit = pane->frame().right - pane->frame().left - 10;
    // The row is laid out before the reset button is placed, since that reads where m_noStripes
    // ends. A right edge of 480 puts the button at 490, and one of 530 puts it at 540.
    layOutToggleRow({ m_inverse, m_flat, m_noStripes }, rightLimit, toggleLineHeight);
    // The reset button follows the check boxes, as wide as its caption.
    float resetLeft = std::max(490.0f, m_noStripes->frame().right + 10);
    m_reset = Button::createButton(pane, { resetLeft, 210, resetLeft + 140, 230 }, tableText(415), paneFont(),
        ButtonStylePush, false, true, ResetTag, this);
    widenToCaption(m_reset);

    Rectangle paneFrame = pane->frame();
    LineView* separator = LineView::createLineView(pane, LineViewGradient, LineViewHorizontal,
        { 0, 250, paneFrame.right - paneFrame.left, 252 }, &UILightColor, nullptr);
    separator->setFrameFlags(FrameRightFollowsWidth);

    buildScreenPopups(pane);

    Caption::newCaption(pane, 40, 360, tableText(290));
    std::vector<MenuItem> languages;
    // The ids double as orvel_Language values when the choice is set below and read back in
    // handle(), so a further language needs its item here and a wider range check in both places.
    languages.emplace_back(0, tableText(187), false, 0, 0, orvel_LanguageAny);
    languages.emplace_back(1, tableText(224), false, 0, 0, orvel_LanguageAny);
    languages.emplace_back(2, tableText(296), false, 0, 0, orvel_LanguageAny);
    m_language = newPopup(pane, { 230, 357, 380, 377 }, LanguageTag, languages, this);
    orvel_Language language = defaultLanguage();
    if (language >= orvel_English && language <= orvel_German)
        m_language->setDoubleValue(double(language), 0, false);
    Caption::newCaption(pane, 230, 384, tableTextWithAppName(70));
}

void MBPreferencesController::buildScreenPopups(View* pane)
{
    std::vector<ScreenInfo> screens;
    FindScreens(screens);
    // Even when no screen is found the popups hold one item, which the default index 0 can select.
    size_t count = std::max<size_t>(screens.size(), 1);

    Caption::newCaption(pane, 40, 285, tableText(236));
    m_fullscreenScreen = newPopup(pane, { 230, 282, 380, 302 }, FullscreenScreenTag, screenItems(112, count), this);
    m_fullscreenScreen->setTooltip(tableText(111), orvel_LanguageAny);
    m_fullscreenScreen->setDoubleValue(Preferences::integerValue("MBPREFS_SCREEN_NAV", 0), 0, false);

    Caption::newCaption(pane, 40, 315, tableText(89));
    m_mirrorScreen = newPopup(pane, { 230, 312, 380, 332 }, MirrorScreenTag, screenItems(79, count), this);
    m_mirrorScreen->setTooltip(tableText(417), orvel_LanguageAny);
    m_mirrorScreen->setDoubleValue(Preferences::integerValue("MBPREFS_SCREEN_MIRROR", 0), 0, false);
}

void MBPreferencesController::initPerformances()
{
    View* pane = m_tabView->contentView(PerformancesTab);
    Caption* captions[] = { Caption::newCaption(pane, 40, 90, tableText(146)),
        Caption::newCaption(pane, 40, 162, tableText(10)), Caption::newCaption(pane, 40, 232, tableText(424)) };
    // The controls start after the longest caption, so that a longer translation stays clear of them.
    float shift = controlShiftPastCaptions({ std::begin(captions), std::end(captions) }, controlColumn, captionToControl);
    auto shifted = [shift](Rectangle frame) { return movedRight(frame, shift); };

    double memory = Preferences::doubleValue("MediaServerMemoryUsage", 0.6);
    m_memory = newSlider(pane, { controlColumn + shift, 90, 540, 102 }, MemoryTag, memory, this);
    m_memory->setTooltip(tableTextWithAppName(408), orvel_LanguageAny);
    m_memoryCaption = Caption::newCaption(pane, 560, 90, String());
    setMemoryCaption(controlValue(m_memory), " %  ");

    float rightLimit = pane->frame().right - pane->frame().left - 10;
    // The three radios share one tag, so handle() cannot tell from it which one was pressed and
    // asks multicoreLevel() instead.
    m_minimal = newToggle(pane, shifted({ 180, 160, 440, 180 }), 396, ButtonStyleRadio, MulticoreTag, nullptr,
        multicoreGroup, 105);
    m_middle = newToggle(pane, shifted({ 330, 160, 590, 180 }), 336, ButtonStyleRadio, MulticoreTag, nullptr,
        multicoreGroup, 97);
    m_maximal = newToggle(pane, shifted({ 480, 160, 740, 180 }), 55, ButtonStyleRadio, MulticoreTag, nullptr,
        multicoreGroup, 200);
    layOutToggleRow({ m_minimal, m_middle, m_maximal }, rightLimit, toggleLineHeight);
    // Any value other than 0 and 1 selects the maximal button, so one radio is down whatever is
    // stored.
    switch (Preferences::integerValue("MultiCoreLevel", 2)) {
    case 0:
        m_minimal->setDown(true, false);
        break;
    case 1:
        m_middle->setDown(true, false);
        break;
    default:
        m_maximal->setDown(true, false);
        break;
    }
    listen({ m_minimal, m_middle, m_maximal }, this);

    m_lowPriority = newToggle(pane, shifted({ 180, 230, 440, 250 }), 22, ButtonStyleRadio, ImporterPriorityTag,
        nullptr, importerPriorityGroup, 429);
    m_highPriority = newToggle(pane, shifted({ 435, 230, 740, 250 }), 327, ButtonStyleRadio, ImporterPriorityTag,
        nullptr, importerPriorityGroup, 4);
    layOutToggleRow({ m_lowPriority, m_highPriority }, rightLimit, toggleLineHeight);
    if (Preferences::integerValue("ImporterPriority", 1) == 0)
        m_lowPriority->setDown(true, false);
    else
        m_highPriority->setDown(true, false);
    listen({ m_lowPriority, m_highPriority }, this);
}

// Asks the look for each colour again, so it has to run after contrast, lightness or inversion has
// changed, and only once the swatches exist. Each swatch is refreshed after its lock is released.
void MBPreferencesController::updateSelectionColors()
{
    for (int i = 0; i < selectionColorSwatches; ++i) {
        Button* swatch = m_selectionColors[i];
        {
            WriteLockHold hold(swatch->controlLock());
            swatch->swatchColor = UIDefaultSelectColors(i);
        }
        swatch->refresh(false);
    }
}

void MBPreferencesController::refreshMetadataFields()
{
    // Null until the constructor has made the editor, though the browser already knows this panel
    // by then.
    if (m_layoutEditor)
        m_layoutEditor->refreshMetadataFields();
}

// Takes a fraction and cuts off decimals instead of rounding: 0.456 is shown as 45. The trailer is
// appended as it is, so it has to bring its own space and percent sign.
void MBPreferencesController::setMemoryCaption(double value, const char* trailer)
{
    std::string text = std::to_string(int(value * 100.0)) + trailer;
    m_memoryCaption->setCaption(String(text.c_str()), orvel_LanguageAny);
    // Made empty: it is as wide as the text it shows.
    m_memoryCaption->resizeToTextWidth();
    m_memoryCaption->refresh(false);
}

// Gives the numbers stored under MultiCoreLevel. Level 2 is also the answer when no radio is down,
// matching the default case in initPerformances().
int MBPreferencesController::multicoreLevel() const
{
    if (m_minimal->isDown())
        return 0;
    if (m_middle->isDown())
        return 1;
    return 2;
}

void MBPreferencesController::redraw()
{
    if (RootView* root = m_tabView->rootView())
        root->refresh();
}

void MBPreferencesController::handle(Message* message)
{
    // The cast below holds only for control actions, so other messages, such as the tab view's -4,
    // have to leave here.
    if (message->id() != ControlMessage::controlActionID)
        return;
    Control* control = static_cast<ControlMessage*>(message)->control;
    if (!control)
        return;
    int tag = control->tag();
    // Tags 1 to 8 stand for colours 0 to 7. With swatch 2 down, pressing swatch 5 first brings tag
    // 2, whose button is now up and is ignored, and then tag 5, which stores colour 4.
    if (tag >= 1 && tag <= selectionColorSwatches) {
        // Going down releases the rest of the group first; only the swatch that ends down
        // names the colour.
        if (!m_selectionColors[tag - 1]->isDown())
            return;
        UISetCurrentSelectionColor(tag - 1);
        redraw();
        UISavePreferences();
        return;
    }
    switch (tag) {
    case ContrastTag:
    case LightnessTag:
        // The look takes both values in one call, so moving either slider sends the pair.
        UISetContrastLightness(float(controlValue(m_contrast)), float(controlValue(m_lightness)));
        updateSelectionColors();
        redraw();
        UISavePreferences();
        break;
    case FullscreenLightnessTag:
        UISetFullscreenLightness(float(controlValue(m_fullscreenLightness)));
        UISavePreferences();
        break;
    case InverseTag:
        UISetInverse(m_inverse->isDown());
        updateSelectionColors();
        redraw();
        UISavePreferences();
        break;
    case ResetTag:
        resetToDefaults();
        break;
    case FullscreenScreenTag:
        Preferences::setIntegerValue("MBPREFS_SCREEN_NAV", int(controlValue(m_fullscreenScreen)));
        break;
    case MirrorScreenTag:
        // Written before mirror mode is entered, so that whatever reads the preference on the way
        // finds the new screen. Without a browser the choice is just stored.
        Preferences::setIntegerValue("MBPREFS_SCREEN_MIRROR", int(controlValue(m_mirrorScreen)));
        if (m_browser) {
            m_browser->fullScreenController->enterMirrorMode();
            m_browser->fullScreenController->mirrorMainPlayer();
        }
        break;
    case LanguageTag: {
        int language = int(controlValue(m_language));
        if (language >= orvel_English && language <= orvel_German)
            setDefaultLanguage(orvel_Language(language));
        break;
    }
    case MemoryTag: {
        double memory = controlValue(m_memory);
        Preferences::setDoubleValue("MediaServerMemoryUsage", memory);
        // A server that already exists takes the new limit at once, as a percentage: 0.6 becomes
        // 60. Without one, only the preference changes.
        if (MediaServer* server = MediaServer::existingServer())
            server->memoryUsagePercent = memory * 100.0;
        setMemoryCaption(memory, " %");
        break;
    }
    case MulticoreTag: {
        // One press can bring several reports from the group. Each reads the buttons' state, not
        // the sender, and the last comes from the radio that went down, so the final level is the
        // one that remains stored.
        int level = multicoreLevel();
        ThreadedMediaService::maxMulticoreLev = level;
        Preferences::setIntegerValue("MultiCoreLevel", level);
        break;
    }
    case ImporterPriorityTag: {
        int priority = m_lowPriority->isDown() ? 0 : 1;
        ThreadedMediaService::userActionActLevel = priority;
        Preferences::setIntegerValue("ImporterPriority", priority);
        break;
    }
    case FlatTag:
        UISetGradient(!m_flat->isDown());
        redraw();
        UISavePreferences();
        break;
    case NoStripesTag:
        UISetNoStripes(m_noStripes->isDown());
        redraw();
        UISavePreferences();
        break;
    default:
        break;
    }
}

// Each control reports its change, so that each applies its own setting; Flat, the screens,
// the language and the Performances pane stay as they are.
void MBPreferencesController::resetToDefaults()
{
    m_noStripes->setDown(false, true);
    m_inverse->setDown(false, true);
    // Handling contrast reads the lightness slider too, so this report can still pair the default
    // contrast with the old lightness; the report from the next line completes the pair.
    m_contrast->setDoubleValue(UIGetDefaultContrast(), 0, true);
    m_lightness->setDoubleValue(UIGetDefaultLightness(), 0, true);
    m_fullscreenLightness->setDoubleValue(0.0, 0, true);
    m_selectionColors[0]->setDown(true, true);
    redraw();
    UISavePreferences();
}

} // namespace orvel
