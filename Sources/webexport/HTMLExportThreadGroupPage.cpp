/*
 * Writes the group pages of one language by walking the tree of nodes depth first.
 * generateGroupPage fills one cell per child group and has generateGroupChild make the child's
 * folder and pages, which leads back into generateGroupPage for a group of groups. The child's
 * entries on pathNames and pathTitles exist just while its pages are written, so the path, tab,
 * logo and language parts of the parent, filled after the loop, see the parent's own path again.
 */
#include "webexport/HTMLExportThread.h"

#include "core/Dictionary.h"
#include "platform/linux/File.h"
#include "webexport/GalleryText.h"
#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"

#include <string>

namespace orvel {

namespace {

} // namespace

// Leaves out a part whose count is zero and gives an empty text when both are. For 2 groups and 1
// clip it joins "2" and the word stored under "groups", " - ", then "1" and the word stored under
// "element".
String HTMLExportThread::groupCountText(int groups, int clips)
{
    auto word = [&](const char* key) { return HTMLSourcePage::escapedForHTML(currentLanguage->objectAsString(key, String())); };
    String text;
    if (groups > 0)
        text = String(String(HTMLSourcePage::decimal(groups), String(" ")), word(groups == 1 ? "group" : "groups"));
    if (groups > 0 && clips > 0)
        text += " - ";
    if (clips > 0)
        text = String(text, String(String(HTMLSourcePage::decimal(clips), String(" ")), word(clips == 1 ? "element" : "elements")));
    return text;
}

void HTMLExportThread::generateGroupChild(HTMLNode& child, const String& folder, int level)
{
    String childFolder = pathInFolder(folder, child.folderName);
    // A folder that exists already is used again. On failure the method leaves before the pushes,
    // so the caller's path lists stay unchanged.
    if (!File::dirExists(childFolder) && !File::makeDir(childFolder)) {
        writeFailed = true;
        addToReport(GalleryText::format(GalleryText::CannotMakeFolder, childFolder));
        return;
    }
    pathNames.push_back(child.folderName);
    pathTitles.push_back(child.alternativeName.isEmpty() ? child.title : child.alternativeName);
    String childPage = pathInFolder(childFolder, indexPageName);
    // The first child decides the kind of page for the whole node; a node without children goes to
    // generateClipPage.
    if (!child.children.empty() && child.children.front().isGroup)
        generateGroupPage(childPage, child, level + 1);
    else
        generateClipPage(childPage, child, level + 1);
    pathNames.pop_back();
    pathTitles.pop_back();
}

void HTMLExportThread::generateGroupPage(String pagePath, HTMLNode& node, int level)
{
    if (shouldStop())
        return;
    String folder = folderOfPath(pagePath);
    auto childLink = [](const HTMLNode& child) {
        return String(HTMLSourcePage::escapedForURLPath(child.folderName), String("/index.html"));
    };
    // Tells whether a child gets a page at all: it needs a picture and at least one clip. The
    // group's own picture goes before the first clip found. Children that fail the test get
    // neither a folder nor a link.
    auto summary = [](HTMLNode& child, HTMLNode*& image, int& groups, int& clips) {
        HTMLNode* firstClip = nullptr;
        groups = 0;
        clips = 0;
        findGroupInfo(&child, firstClip, groups, clips);
        image = child.groupImage ? child.groupImage : firstClip;
        return image && clips > 0;
    };

    if (level == 1 && useTabs) {
        bool redirectWritten = false;
        for (HTMLNode& child : node.children) {
            // The tab bar finds the selected tab by comparing addresses with this pointer, so it
            // must be set before the child's pages are made.
            currentFirstLevelNode = &child;
            HTMLNode* image = nullptr;
            int groups = 0;
            int clips = 0;
            if (!child.isGroup || !summary(child, image, groups, clips))
                continue;
            generateGroupChild(child, folder, level);
            if (shouldStop())
                return;
            // With tabs, the first level has no group page; its file redirects to the first child
            // that passes the test. It is written after that child's pages, so a stop in between
            // leaves no redirect to unfinished pages.
            if (!redirectWritten) {
                String redirect(*tabIndexPage);
                redirect.replace(String("<QF_DEFAULT_TAB_URL>"), childLink(child));
                writePage(redirect, pagePath);
                redirectWritten = true;
            }
        }
        return;
    }

    String page(*groupsPage);
    String cell;
    int position = HTMLSourcePage::extractCell(page, String("<QF_BEGIN_GROUP>"), String("<QF_END_GROUP>"), cell);
    if (position < 0)
        return;
    String up = upLevels(level);
    for (HTMLNode& child : node.children) {
        HTMLNode* image = nullptr;
        int groups = 0;
        int clips = 0;
        if (!child.isGroup || !summary(child, image, groups, clips))
            continue;
        String copy(cell);
        String preview = String(up, String("previews/"));
        // The name must be formed as previewPass forms it, the stem of exportName with ".png", or
        // the link misses the file.
        preview = String(preview, HTMLSourcePage::escapedForURLPath(String(stemOf(image->exportName), String(".png"))));
        copy.replace(String("<QF_GROUP_IMAGE_URL>"), preview);
        copy.replace(String("<QF_GROUP_TITLE>"),
            translateTextValue(child.alternativeName.isEmpty() ? child.title : child.alternativeName));
        copy.replace(String("<QF_GROUP_DESCRIPTION>"), onlineShop ? String() : groupCountText(groups, clips));
        // A stop during the child's pages leaves this page unwritten, since writePage comes after
        // the loop.
        generateGroupChild(child, folder, level);
        if (shouldStop())
            return;
        copy.replace(String("<QF_GROUP_CONTENT_URL>"), childLink(child));
        page.insert(copy, position);
        position += copy.length();
    }
    int count = int(node.children.size());
    page.replace(String("<QF_GALLERY_NAME>"), translateTextValue(galleryName));
    page.replace(String("<QF_NGROUPS>"), onlineShop ? String() : HTMLSourcePage::decimal(count));
    String word = HTMLSourcePage::escapedForHTML(currentLanguage->objectAsString(count == 1 ? "group" : "groups", String()));
    // The space before the word belongs to the replacement, so a shop page, which shows no counts,
    // keeps no gap.
    page.replace(String("<QF_TEXT_NGROUPS>"), onlineShop ? String() : String(String(" "), word));
    page.replace(String("<QF_CSS_PATH>"), String(up, String("css/standard.css")));
    generateGenerateTabs(groupsPage.get(), page, false);
    generateGeneratePath(groupsPage.get(), page, false, String());
    generateGenerateLogo(groupsPage.get(), page, false);
    generateLanguageLinks(groupsPage.get(), page, level, String());
    writePage(page, pagePath);
}

} // namespace orvel
