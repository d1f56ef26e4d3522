/*
 * Plugs the gallery export into the media browser through one table of functions, each of which
 * but the last is handed the browser it works for. The export controller and its sources are made
 * as a pair by the first function that needs them, kept in the browser, and deleted as a pair by
 * release.
 */
#include "app/BrowserGalleryExport.h"

#include "app/BrowserGallerySources.h"
#include "browser/MediaBrowser.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/Window.h"
#include "ui/RootView.h"
#include "webexport/MBHTMLClipOptions.h"
#include "webexport/MBHTMLGroupOptions.h"
#include "webexport/MBHTMLModelEditController.h"
#include "webexport/MBHTMLModelExportController.h"

namespace orvel {

namespace {

MBHTMLModelExportController* exportController(MediaBrowser& browser)
{
    // The controller's pointer stands for both objects, so the two must be set and cleared
    // together. The sources come first because the controller is constructed with them.
    if (!browser.htmlExportController) {
        browser.gallerySources = new BrowserGallerySources(&browser);
        browser.htmlExportController = new MBHTMLModelExportController(browser.gallerySources);
    }
    return browser.htmlExportController;
}

RootView* dialogRoot(MediaBrowser& browser)
{
    // May be null, so callers check it before they show a dialog.
    return browser.window ? browser.window->rootView() : browser.rootView();
}

bool handle(MediaBrowser& browser, int id)
{
    if (!MBHTMLModelExportController::answersMenuCommand(id))
        return false;
    RootView* root = dialogRoot(browser);
    if (root)
        exportController(browser)->handleMenuMessage(id, root);
    // The command counts as handled even when there was no root to show the dialog in.
    return true;
}

bool validate(MediaBrowser& browser, MenuItem* item)
{
    if (!item || !MBHTMLModelExportController::answersMenuCommand(item->menuID))
        return false;
    exportController(browser)->updateMenuItem(item);
    return true;
}

void groupOptions(MediaBrowser& browser, MediaBrowserLibrary* catalogue, MediaBrowserGroup* group)
{
    if (RootView* root = dialogRoot(browser)) {
        // Called for what it leaves behind: gallerySources is set only after this.
        exportController(browser);
        MBHTMLGroupOptions::sharedController()->showFor(browser.gallerySources, catalogue, group, root);
    }
}

void clipOptions(MediaBrowser& browser, MediaBrowserLibrary* catalogue, MediaBrowserFile* item)
{
    if (RootView* root = dialogRoot(browser)) {
        exportController(browser);
        MBHTMLClipOptions::sharedController()->showFor(browser.gallerySources, catalogue, item, root);
    }
}

void fieldsChanged() { MBHTMLModelEditController::sharedController()->metadataFieldsChanged(); }

void release(MediaBrowser& browser)
{
    // The controller goes before the sources it was given. With both pointers null again, a later
    // command makes a new pair, and a second release deletes nothing.
    delete browser.htmlExportController;
    browser.htmlExportController = nullptr;
    delete browser.gallerySources;
    browser.gallerySources = nullptr;
}

} // namespace

void installBrowserGalleryExport()
{
    MediaBrowser::galleryCommands = { handle, validate, release, groupOptions, clipOptions, fieldsChanged };
}

} // namespace orvel
