#include "app/BrowserGalleryExport.h"

#include "app/BrowserGallerySources.h"
#include "browser/MediaBrowser.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/Window.h"
#include "ui/RootView.h"
#include "webexport/MBHTMLModelExportController.h"

namespace orvel {

namespace {

MBHTMLModelExportController* exportController(MediaBrowser& browser)
{
    if (!browser.htmlExportController) {
        browser.gallerySources = new BrowserGallerySources(&browser);
        browser.htmlExportController = new MBHTMLModelExportController(browser.gallerySources);
    }
    return browser.htmlExportController;
}

bool handle(MediaBrowser& browser, int id)
{
    if (!MBHTMLModelExportController::answersMenuCommand(id))
        return false;
    RootView* root = browser.window ? browser.window->rootView() : browser.rootView();
    if (root)
        exportController(browser)->handleMenuMessage(id, root);
    return true;
}

bool validate(MediaBrowser& browser, MenuItem* item)
{
    if (!item || !MBHTMLModelExportController::answersMenuCommand(item->menuID))
        return false;
    exportController(browser)->updateMenuItem(item);
    return true;
}

void release(MediaBrowser& browser)
{
    delete browser.htmlExportController;
    browser.htmlExportController = nullptr;
    delete browser.gallerySources;
    browser.gallerySources = nullptr;
}

} // namespace

void installBrowserGalleryExport() { MediaBrowser::galleryCommands = { handle, validate, release }; }

} // namespace orvel
