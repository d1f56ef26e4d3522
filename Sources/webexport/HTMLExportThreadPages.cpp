/*
 * Generates the pages of one language: it loads the templates, starts the title path and hands the
 * root node to the clip or group page generator, then writes the style sheet. The language and
 * templates are left in members for those generators.
 */
#include "webexport/HTMLExportThread.h"

#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"

namespace orvel {

void HTMLExportThread::generateHTMLPages(String folder, String languageFolder, Dictionary* language)
{
    if (rootNode.children.empty())
        return;
    useTabs = model->objectAsInt("useTabsForFirstLevel", 0) != 0;
    currentLanguageFolder = languageFolder;
    currentLanguage = language;
    if (!language)
        return;
    struct Template {
        std::unique_ptr<HTMLSourcePage>& page;
        const char* file;
    };
    const Template templates[] = {
        { tabIndexPage, "tabIndex.html" },
        { groupsPage, "groups.html" },
        { clipsPage, onlineShop ? "shopmenu.html" : "clips.html" },
        { singleClipPage, onlineShop ? "singleclipshop.html" : "singleclip.html" },
        { styleSheetPage, "css/standard.css" },
    };
    // All templates are loaded before the first page is written, so an empty one ends the run for
    // this language without half a gallery.
    for (const Template& entry : templates) {
        entry.page = HTMLSourcePage::withText(templateText(entry.file));
        if (entry.page->isEmpty())
            return;
    }
    pathNames.clear();
    pathTitles.clear();
    String rootPage = folder;
    rootPage.appendPathComponent(languageFolder);
    rootPage.appendPathComponent(indexPageName);
    // The first child decides: if it is a clip there are no top groups to make tabs of.
    if (!rootNode.children.front().isGroup) {
        useTabs = false;
        generateClipPage(rootPage, rootNode, 1);
    } else {
        if (!useTabs) {
            pathNames.push_back(galleryName);
            pathTitles.push_back(galleryName);
        }
        generateGroupPage(rootPage, rootNode, 1);
    }
    generateCSS();
}

} // namespace orvel
