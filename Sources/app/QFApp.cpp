#include "app/QFApp.h"

#include "app/CrashReporter.h"
#include "app/Preferences.h"
#include "platform/linux/Workspace.h"

#include <cstdint>
#include <random>

namespace orvel {

QFApp::QFApp()
    : AbstractApplication(String("Quillframe"), String("Tessaly"))
{
}

QFApp::~QFApp() = default;

void QFApp::didFinishLaunching() { }

void QFApp::willTerminate()
{
    if (!downloadAddress.isEmpty())
        ShowURL(downloadAddress, false);
}

int QFApp::wantsTerminate() { return TerminateNow; }

void QFApp::openFiles(List&) { }

void QFApp::handleMenuMessage(int menuID) { AbstractApplication::handleMenuMessage(menuID); }

void QFApp::updateMenuItem(MenuItem* item) { AbstractApplication::updateMenuItem(item); }

void QFApp::sendCrashLog()
{
    CrashReporter::sendLastCrashLog(installationID(), CrashReporter::uploadScriptAddress(), buildNumber);
}

String QFApp::installationID()
{
    String identifier = Preferences::stringValue("InstallationID", String());
    if (!identifier.isEmpty())
        return identifier;
    static const char digits[] = "0123456789abcdef";
    std::random_device seed;
    std::string text;
    for (int i = 0; i < 32; ++i)
        text += digits[seed() % 16];
    identifier = String(text.c_str());
    Preferences::setStringValue("InstallationID", identifier);
    return identifier;
}

} // namespace orvel
