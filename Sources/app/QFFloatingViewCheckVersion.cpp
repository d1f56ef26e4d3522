/*
 * Builds the window that offers a newer build and carries out the answer given in it. The static
 * show makes the window, links it into the root view and then fills in the font, texts and
 * buttons, with the window itself as the buttons' handler. A click comes back to handle as a
 * control message whose tag is the ButtonID from the table of places.
 */
#include "app/QFFloatingViewCheckVersion.h"

#include "app/QFApp.h"
#include "app/QFCheckVersion.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

constexpr int titleSlot = 466;
constexpr int messageSlot = 467;

// Both edges are distances from the right side of the content, so the row stays right-aligned: in
// a content 600 wide, the download button spans 480 to 580 and the skip button 130 to 290.
struct ButtonPlace {
    int textSlot;
    float leftFromRight;
    float rightFromRight;
    QFFloatingViewCheckVersion::ButtonID id;
};

constexpr ButtonPlace buttonPlaces[] = {
    { 468, 120, 20, QFFloatingViewCheckVersion::DownloadButton },
    { 469, 270, 130, QFFloatingViewCheckVersion::LaterButton },
    { 470, 470, 310, QFFloatingViewCheckVersion::SkipButton },
};

} // namespace

QFFloatingViewCheckVersion::QFFloatingViewCheckVersion(QFApp* application)
    : FloatingMessageView(true, 26, 30)
    , application(application)
{
}

QFFloatingViewCheckVersion::~QFFloatingViewCheckVersion() = default;

QFFloatingViewCheckVersion* QFFloatingViewCheckVersion::show(QFApp* application, RootView* rootView, int newVersion)
{
    auto* window = new QFFloatingViewCheckVersion(application);
    window->newVersion = newVersion;
    window->setFrame({ 60, 82, 654, 232 });
    window->link(rootView);
    {
        // The window is already linked here and show may run off the main thread, so the font is
        // changed under the write lock.
        WriteLockHold hold(window->boxLock());
        window->font = GetDefaultFont(DefaultFontLarge);
    }
    window->setCaption(tableTextWithAppName(titleSlot), orvel_LanguageAny);
    window->addCaption(tableTextWithAppName(messageSlot), { 15, 33, 600, 45 }, nullptr);
    Rectangle content = window->contentView->frame();
    float w = content.right - content.left;
    float h = content.bottom - content.top;
    for (const ButtonPlace& place : buttonPlaces) {
        window->addButton(tableText(place.textSlot), { w - place.leftFromRight, h - 25, w - place.rightFromRight, h - 5 },
            window, place.id, false, nullptr);
    }
    return window;
}

void QFFloatingViewCheckVersion::handle(Message* message)
{
    if (isCloseClick(message)) {
        close();
        return;
    }
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* report = static_cast<ControlMessage*>(message);
    if (report->kind != ControlValueChanged || !report->control)
        return;
    switch (report->control->tag()) {
    case LaterButton:
        close();
        break;
    case SkipButton:
        // QFCheckVersion::check reads this same key and offers silently just what is greater, so
        // storing 120 silences 120 and below.
        Preferences::setIntegerValue("SkipOnlineVersion", newVersion);
        close();
        break;
    case DownloadButton:
        application->downloadAddress = QFCheckVersion::downloadPageAddress();
        close();
        // While quitBlocked is above zero no quit is requested from here, but the download address
        // stays stored.
        if (application->quitBlocked.load() == 0)
            application->quitRequested = true;
        break;
    default:
        break;
    }
}

} // namespace orvel
