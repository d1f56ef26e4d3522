/*
 * Builds the slideshow dialog and turns its controls into the parameter that starts a show. The
 * constructor adds the captions first, since their width decides how far the controls move right.
 * setFiles stores ids and transforms under m_filesLock; on Play, handle collects them and the
 * control values through parameter and passes the result to the browser. Closing leaves files and
 * controls as they are, so a later Play can use them again.
 */
#include "browser/MBSlideShowSettings.h"

#include "browser/MBSlideShowParameter.h"
#include "browser/MediaBrowser.h"
#include "catalog/MediaBrowserFile.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlColumn.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "ui/ToggleRow.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <string>

namespace orvel {

namespace {

constexpr const char* transitionGroup = "__MBSlideTrans";
constexpr float dialogWidth = 450;
constexpr float dialogHeight = 347;
constexpr float controlColumn = 100;
constexpr float captionGap = 8;

} // namespace

MBSlideShowSettings::MBSlideShowSettings(View* parent, MediaBrowser* browser)
    : FloatingMessageView(true, 20, 36)
    , browser(browser)
{
    resizable = false;
    const Rectangle p = parent->frame();
    // Centred in the parent: in one 1000 wide and 800 high, left is 500 - 225 = 275 and top is 400
    // - 173.5 = 226.5. The 173.5 is half of dialogHeight, so the two have to change together.
    const double left = (p.right - p.left) * 0.5 - dialogWidth / 2;
    const double top = (p.bottom - p.top) * 0.5 - 173.5;
    setFrame({ float(left), float(top), float(left + dialogWidth), float(top + dialogHeight) });
    link(parent);
    Font* dialogFont = GetDefaultFont(DefaultFontLarge);
    {
        // The write lock covers only the change of font; the scope ends it before the caption is
        // set.
        WriteLockHold hold(boxLock());
        font = dialogFont;
    }
    BoxView::setCaption(tableText(186), orvel_LanguageAny);

    Caption* captions[] = { addCaption(tableText(309), { 20, 29, 100, 45 }, nullptr),
        addCaption(tableText(361), { 20, 104, 100, 120 }, nullptr),
        addCaption(tableText(373), { 20, 194, 100, 210 }, nullptr) };
    for (Caption* caption : captions)
        caption->resizeToTextWidth();
    // The controls start after the longest caption, the dialog growing by as much.
    const float shift = controlShiftPastCaptions({ std::begin(captions), std::end(captions) }, controlColumn, captionGap);
    Rectangle grown = frame();
    grown.right += shift;
    setFrame(grown);
    // Moves both edges, so widths stay. With a shift of 30, Play goes from 320..390 to 350..420,
    // and its distance of 60 to the right edge is kept because the dialog grew by 30 too.
    auto shifted = [shift](Rectangle r) { return Rectangle { r.left + shift, r.top, r.right + shift, r.bottom }; };

    playButton = addButton(tableText(59), shifted({ 320, 266, 390, 286 }), this, playTag, true, nullptr);
    cancelButton = addCloseButton(tableText(126), shifted({ 225, 266, 305, 286 }), nullptr);
    // Each button as wide as its caption, Cancel keeping its distance to Play's left.
    const float cancelRight = widenToCaptionKeepingRight(playButton) - 15;
    cancelButton->setFrame({ cancelRight - 80, 266, cancelRight, 286 });
    widenToCaptionKeepingRight(cancelButton);
    speedField = TextField::createTextField(contentView, shifted({ 100, 25, 160, 45 }), dialogFont,
        TextFieldSkinMiddleUnderline, 0, nullptr);
    speedField->setStringValue("3.0", 0, false);
    addCaption(tableText(171), shifted({ 160, 29, 260, 45 }), nullptr);
    useClipDurationButton = addOption(tableText(279), shifted({ 100, 54, 400, 70 }), ButtonStyleCheckBox, true);
    cutButton = addOption(tableText(315), shifted({ 100, 104, 400, 120 }), ButtonStyleRadio, true);
    crossfadeButton = addOption(tableText(213), shifted({ 100, 124, 200, 140 }), ButtonStyleRadio, false);
    transitionTimeField = TextField::createTextField(contentView, shifted({ 220, 120, 260, 140 }), dialogFont,
        TextFieldSkinMiddleUnderline, 0, nullptr);
    transitionTimeField->setStringValue("0.5", 0, false);
    Caption* transitionUnit = addCaption(tableText(171), shifted({ 270, 124, 320, 140 }), nullptr);
    // The time and its unit move right by as much as the radio's caption needs.
    const float timeShift = std::max(0.0f, widenToggleToCaption(crossfadeButton) + 20 - transitionTimeField->frame().left);
    for (View* follower : { static_cast<View*>(transitionTimeField), static_cast<View*>(transitionUnit) }) {
        Rectangle r = follower->frame();
        follower->setFrame({ r.left + timeShift, r.top, r.right + timeShift, r.bottom });
    }
    crossfadeScaleButton = addOption(tableText(152), shifted({ 100, 144, 400, 160 }), ButtonStyleRadio, false);
    randomOrderButton = addOption(tableText(93), shifted({ 100, 194, 400, 210 }), ButtonStyleCheckBox, false);
    loopButton = addOption(tableText(313), shifted({ 100, 214, 400, 230 }), ButtonStyleCheckBox, true);
    fitToScreenButton = addOption(tableText(41), shifted({ 100, 234, 400, 250 }), ButtonStyleCheckBox, true);

    moveToFront();
    if (RootView* root = rootView())
        root->setFirstResponder(this);
}

Button* MBSlideShowSettings::addOption(const String& text, Rectangle frame, int style, bool down)
{
    Button* button = Button::createButton(contentView, frame, text, GetDefaultFont(DefaultFontLarge),
        ButtonStyle(style), true, true, 0, nullptr);
    // The three transition radios share one group name; the check boxes stay outside it and toggle
    // independently.
    if (style == ButtonStyleRadio)
        button->setMutualExclusionGroup(transitionGroup);
    button->setDown(down, false);
    return button;
}

void MBSlideShowSettings::close()
{
    refresh(false);
    setVisible(false);
}

void MBSlideShowSettings::setFiles(std::vector<MediaBrowserFile*>& files)
{
    // Both lists are rebuilt under one lock, so parameter cannot copy ids of one selection with
    // transforms of another. Only the id and the orientation are kept, not the file pointers.
    std::lock_guard hold(m_filesLock);
    m_urlIDs.clear();
    m_transforms.clear();
    for (MediaBrowserFile* file : files) {
        m_urlIDs.push_back(file->urlID());
        m_transforms.push_back(SimpleRenderTransform(file->orientation));
    }
}

// Reading stops at the first character that does not fit: "2.5" gives 2.5, "2,5" gives 2 and "abc"
// gives 0.
double MBSlideShowSettings::readNumber(const String& text)
{
    std::string bytes = text.asCString();
    // The point is the decimal separator whatever the user's locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(bytes.c_str(), nullptr, cLocale);
}

MBSlideShowParameter MBSlideShowSettings::parameter()
{
    MBSlideShowParameter parameter;
    {
        // Held for the copies only; the controls are read after it is released.
        std::lock_guard hold(m_filesLock);
        parameter.urlIDs = m_urlIDs;
        parameter.transforms = m_transforms;
    }
    // A typed 7200 becomes 3600 and -1 becomes 0. Text without a number reads as 0 and stays 0;
    // the default is used only for values that are not finite, such as "inf".
    parameter.speed = MBSlideShowParameter::boundedTime(readNumber(speedField->stringValue(0)),
        MBSlideShowParameter::defaultSpeed);
    parameter.useClipDuration = useClipDurationButton->isDown();
    parameter.randomOrder = randomOrderButton->isDown();
    parameter.loop = loopButton->isDown();
    parameter.fitToScreen = fitToScreenButton->isDown();
    parameter.transitionTime = MBSlideShowParameter::boundedTime(readNumber(transitionTimeField->stringValue(0)),
        MBSlideShowParameter::defaultTransitionTime);
    // Only two radios are tested; when neither is down, the scaled crossfade is taken.
    parameter.transition = cutButton->isDown() ? MBSlideShowParameter::Cut
        : crossfadeButton->isDown()            ? MBSlideShowParameter::Crossfade
                                               : MBSlideShowParameter::CrossfadeScale;
    return parameter;
}

void MBSlideShowSettings::handle(Message* message)
{
    // The id has to be checked before the cast below, which is valid only for control messages.
    if (!message || message->id() != ControlMessage::controlActionID)
        return;
    Control* control = static_cast<ControlMessage*>(message)->control;
    if (!control)
        return;
    // The close button is handled apart from Play and returns whatever its value, but the dialog
    // is hidden only when that value is 0.
    if (control->tag() == FloatingViewCloseButtonTag) {
        if (control->doubleValue(0) == 0.0)
            close();
        return;
    }
    if (control->tag() != playTag)
        return;
    MBSlideShowParameter show = parameter();
    // Without files or a browser, Play does nothing and the dialog stays as it is.
    if (show.urlIDs.empty() || !browser)
        return;
    browser->startSlideShow(show);
}

} // namespace orvel
