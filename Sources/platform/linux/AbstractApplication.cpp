/*
 * Supplies default answers to the host's calls, which an application overrides as needed. The quit
 * command only raises a flag for the main tick, and quitBlocked governs both that command and its
 * menu item.
 */
#include "platform/linux/AbstractApplication.h"

#include "platform/linux/ApplicationNames.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/OrvelAppDelegate.h"
#include "platform/linux/WindowTicks.h"

namespace orvel {

namespace {

constexpr int quitCommand = -1;
constexpr int minimizeCommand = -300;
constexpr int zoomCommand = -301;

} // namespace

AbstractApplication::AbstractApplication(const String& applicationName, const String& makerName)
{
    // Stored during construction because the static name getters read the shared store, not this
    // object.
    setApplicationNames(applicationName, makerName);
}

AbstractApplication::~AbstractApplication() = default;

void AbstractApplication::didFinishLaunching() { }

void AbstractApplication::willTerminate() { }

int AbstractApplication::wantsTerminate() { return TerminateNow; }

void AbstractApplication::confirmTerminate(bool terminate)
{
    // Without a main delegate the answer is dropped.
    if (OrvelAppDelegate* delegate = OrvelAppDelegate::mainDelegate())
        delegate->replyToApplicationShouldTerminate(terminate);
}

bool AbstractApplication::keepForRecoveryAtSignal() { return false; }

void AbstractApplication::openFiles(List&) { }

void AbstractApplication::handleMenuMessage(int menuID)
{
    switch (menuID) {
    case quitCommand:
        // A refused quit is not remembered: once the count returns to 0, the command must be given
        // again.
        if (quitBlocked.load() == 0)
            quitRequested = true;
        break;
    case minimizeCommand:
        minimizeFrontWindow();
        break;
    case zoomCommand:
        zoomFrontWindow();
        break;
    default:
        break;
    }
}

void AbstractApplication::updateMenuItem(MenuItem* item)
{
    // Disabled first, so an item with an unknown id stays disabled.
    item->enabled = false;
    switch (item->menuID) {
    case quitCommand:
        item->enabled = quitBlocked.load() == 0;
        break;
    case minimizeCommand:
    case zoomCommand:
        item->enabled = hasFrontWindow();
        break;
    default:
        break;
    }
}

String AbstractApplication::initAppName() { return applicationName(); }

String AbstractApplication::initCompName() { return makerName(); }

} // namespace orvel
