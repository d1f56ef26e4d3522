#include "app/QFApp.h"

namespace orvel {

QFApp::QFApp()
    : AbstractApplication(String("Quillframe"), String("Tessaly"))
{
}

QFApp::~QFApp() = default;

void QFApp::didFinishLaunching() { }

void QFApp::willTerminate() { }

int QFApp::wantsTerminate() { return TerminateNow; }

void QFApp::openFiles(List&) { }

void QFApp::handleMenuMessage(int menuID) { AbstractApplication::handleMenuMessage(menuID); }

void QFApp::updateMenuItem(MenuItem* item) { AbstractApplication::updateMenuItem(item); }

} // namespace orvel
