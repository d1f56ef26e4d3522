/*
 * Turns the marker tokens of a page template into the path line, the tab bar, the language links
 * and the logo block. The path, tab and language methods cut a sample cell out of the page, fill
 * one copy per entry and insert it where the cell stood, moving the position on by the copy's
 * length to keep the entries in order. All links are relative, counted from pathTitles or
 * pathNames, so these lists must describe the page being filled at the moment of the call. A media
 * page has an entry there but no folder of its own, which the counts subtract as u or p.
 */
#include "webexport/HTMLExportThread.h"

#include "core/Dictionary.h"
#include "core/List.h"
#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"

#include <string>

namespace orvel {

namespace {

// Appends a path segment, escaped for a link, with one "/" between.
void appendSegment(String& link, const String& segment)
{
    // An empty link gets no slash, because a leading one would turn the relative link into one
    // from the site's root.
    if (!link.isEmpty() && !link.endsWith(String("/")))
        link += "/";
    link = String(link, HTMLSourcePage::escapedForURLPath(segment));
}

} // namespace

// Links the levels above the page and writes the last one as plain text. For the titles gallery,
// A, B on a group page, entry 0 goes up 2 levels and entry 1 goes up 1. If the last title is a
// medium, its page lies in A's folder, so the same entries go up 1 and 0.
void HTMLExportThread::generateGeneratePath(HTMLSourcePage*, String& page, bool mediaPage, String lastName)
{
    String cell;
    int position = HTMLSourcePage::extractCell(page, String("<QF_BEGIN_PATH>"), String("<QF_END_PATH>"), cell);
    int n = int(pathTitles.size());
    int u = mediaPage ? 1 : 0;
    // The cell has been cut out by now, so no empty path entry stays on the page. Leaving here
    // also keeps pathTitles[n - 1] below from reading an empty list.
    if (n == 0) {
        // The root page of a gallery of media alone: the gallery is the only level.
        page.replace(String("<QF_LAST_PATH_NAME>"), translateTextValue(galleryName));
        return;
    }
    for (int i = 0; position >= 0 && i <= n - 2; ++i) {
        String copy(cell);
        copy.replace(String("<QF_PATH_NAME>"), translateTextValue(pathTitles[i]));
        copy.replace(String("<QF_BEGIN_PATH_URL>"), String(upLevels(n - 1 - i - u), String("index.html")));
        page.insert(copy, position);
        position += copy.length();
    }
    // The name handed in is inserted as it stands, while a title still goes through
    // translateTextValue.
    String last = mediaPage && !lastName.isEmpty() ? lastName : translateTextValue(pathTitles[n - 1]);
    page.replace(String("<QF_LAST_PATH_NAME>"), last);
}

void HTMLExportThread::generateGenerateTabs(HTMLSourcePage*, String& page, bool mediaPage)
{
    if (!useTabs) {
        HTMLSourcePage::dropCell(page, "<QF_BEGIN_TAB>", "<QF_END_TAB>");
        return;
    }
    HTMLSourcePage::unwrapCell(page, "<QF_BEGIN_TAB>", "<QF_END_TAB>");
    String cell;
    int position = HTMLSourcePage::extractCell(page, String("<QF_BEGIN_TAB_ITEM>"), String("<QF_END_TAB_ITEM>"), cell);
    if (position < 0)
        return;
    int n = int(pathTitles.size());
    int u = mediaPage ? 1 : 0;
    bool previousSelected = false;
    for (auto child = rootNode.children.begin(); child != rootNode.children.end(); ++child) {
        HTMLNode& node = *child;
        bool selected = &node == currentFirstLevelNode;
        bool first = child == rootNode.children.begin();
        bool last = std::next(child) == rootNode.children.end();
        String copy(cell);
        const char* edges[5][2] = {
            { "<QF_BEGIN_FIRSTTAB_LEFT_SELECTED>", "<QF_END_FIRSTTAB_LEFT_SELECTED>" },
            { "<QF_BEGIN_FIRSTTAB_LEFT>", "<QF_END_FIRSTTAB_LEFT>" },
            { "<QF_BEGIN_TAB_LEFT_NEXTSELECTED>", "<QF_END_TAB_LEFT_NEXTSELECTED>" },
            { "<QF_BEGIN_TAB_LEFT_PREVIOUSSELECTED>", "<QF_END_TAB_LEFT_PREVIOUSSELECTED>" },
            { "<QF_BEGIN_TAB_LEFT>", "<QF_END_TAB_LEFT>" },
        };
        // Picks the row of edges that stays; the other four are dropped, so the order of the table
        // and these numbers belong together. With four tabs and the second one selected, the rows
        // kept are 1, 2, 3 and 4.
        int kept = first ? (selected ? 0 : 1) : (selected ? 2 : (previousSelected ? 3 : 4));
        for (int e = 0; e < 5; ++e) {
            if (e == kept)
                HTMLSourcePage::unwrapCell(copy, edges[e][0], edges[e][1]);
            else
                HTMLSourcePage::dropCell(copy, edges[e][0], edges[e][1]);
        }
        HTMLSourcePage::chooseCell(copy, selected, "<QF_BEGIN_TAB_CONTENT_SELECTED>", "<QF_END_TAB_CONTENT_SELECTED>",
            "<QF_BEGIN_TAB_CONTENT>", "<QF_END_TAB_CONTENT>");
        // The link climbs to the folder that holds the tabs' folders. For a medium inside a tab, n
        // is 2 and u is 1, so it goes up one level. The selected tab gets no address, so the
        // template's cell for it can do without <TAB_URL>.
        if (!selected) {
            String link = upLevels(n - u);
            appendSegment(link, node.folderName);
            link += "/index.html";
            copy.replace(String("<TAB_URL>"), link);
        }
        copy.replace(String("<TAB_TEXT>"), translateTextValue(node.alternativeName.isEmpty() ? node.title : node.alternativeName));
        // The closing edge belongs to the end of the bar, so tabs before the last lose both
        // variants.
        if (!last) {
            HTMLSourcePage::dropCell(copy, "<QF_BEGIN_TAB_FINISH>", "<QF_END_TAB_FINISH>");
            HTMLSourcePage::dropCell(copy, "<QF_BEGIN_TAB_FINISH_SELECTED>", "<QF_END_TAB_FINISH_SELECTED>");
        } else {
            HTMLSourcePage::chooseCell(copy, selected, "<QF_BEGIN_TAB_FINISH_SELECTED>", "<QF_END_TAB_FINISH_SELECTED>",
                "<QF_BEGIN_TAB_FINISH>", "<QF_END_TAB_FINISH>");
        }
        page.insert(copy, position);
        position += copy.length();
        previousSelected = selected;
    }
}

void HTMLExportThread::generateLanguageLinks(HTMLSourcePage*, String& page, int level, String pageName)
{
    struct Published {
        String folder;
        String code;
    };
    std::vector<Published> published;
    String currentCode;
    forEachLanguage([&](const String& folder, Dictionary* language, bool enabled) {
        if (!enabled)
            return;
        String code = language->objectAsString("__lang", String());
        published.push_back({ folder, code });
        if (folder == currentLanguageFolder)
            currentCode = code;
    });
    // The page's own language is filled in ahead of the early return below, since a gallery with a
    // single language needs it too.
    page.replace(String("<QF_PAGE_LANGUAGE>"), HTMLSourcePage::escapedForHTML(currentCode));
    String cell;
    int position = HTMLSourcePage::extractCell(page, String("<QF_BEGIN_LANGUAGE>"), String("<QF_END_LANGUAGE>"), cell);
    // With fewer than two languages there is nothing to switch to. The sample cell has already
    // been taken out, so the page shows no language block.
    if (published.size() < 2 || position < 0)
        return;
    int n = int(pathNames.size());
    int p = pageName.isEmpty() ? 0 : 1;
    for (const Published& language : published) {
        String copy(cell);
        bool current = language.folder == currentLanguageFolder;
        HTMLSourcePage::chooseCell(copy, current, "<QF_BEGIN_LANGUAGE_BLOCK_SELECTED>", "<QF_END_LANGUAGE_BLOCK_SELECTED>",
            "<QF_BEGIN_LANGUAGE_BLOCK>", "<QF_END_LANGUAGE_BLOCK>");
        if (!current) {
            // Without tabs the climb ends above the gallery folder, whose name is then appended
            // again. A page for the path gallery, A goes up 3 levels and comes down through the
            // gallery folder, the language and A. With tabs, or for a medium directly in the
            // language folder, the climb ends in the gallery folder and its name is left out.
            String link = upLevels(1 + n - p);
            // Entry 0 is the gallery itself: its folder is the gallery folder's.
            if (!useTabs && n > 0 && !(level <= 1 && p == 1))
                appendSegment(link, galleryFolder.lastPathComponent());
            appendSegment(link, language.folder);
            // The upper bound leaves out a medium's own entry, as pageName stands for it. For
            // gallery, A and a medium, n is 3 and p is 1, so k takes the value 1 alone and adds A.
            for (int k = useTabs ? 0 : 1; k <= n - p - 1; ++k)
                appendSegment(link, prepareForFileSystem(pathNames[k], true));
            appendSegment(link, pageName.isEmpty() ? indexPageName : pageName);
            copy.replace(String("<QF_LANGUAGE_URL>"), link);
        }
        copy.replace(String("<QF_LANGUAGE_ID>"), HTMLSourcePage::escapedForHTML(language.code));
        page.insert(copy, position);
        position += copy.length();
    }
}

void HTMLExportThread::generateGenerateLogo(HTMLSourcePage*, String& page, bool mediaPage)
{
    auto stored = [&](const char* key) { return model->objectAsString(key, String()); };
    page.replace(String("<QF_BOTTOMRIGHT_TEXT_URL>"), HTMLSourcePage::safeLinkAddress(stored("rightBottomURL")));
    page.replace(String("<QF_BOTTOMLEFT_TEXT_URL>"), HTMLSourcePage::safeLinkAddress(stored("leftBottomURL")));
    page.replace(String("<QF_BOTTOMRIGHT_TEXT>"), HTMLSourcePage::escapedForHTML(stored("rightBottomText")));
    page.replace(String("<QF_BOTTOMLEFT_TEXT>"), HTMLSourcePage::escapedForHTML(stored("leftBottomText")));
    // The bottom texts are filled before this test, so they appear on pages without a logo as
    // well.
    if (logoWidth <= 0 || logoHeight <= 0) {
        HTMLSourcePage::dropCell(page, "<QF_BEGIN_LOGO>", "<QF_END_LOGO>");
        return;
    }
    HTMLSourcePage::unwrapCell(page, "<QF_BEGIN_LOGO>", "<QF_END_LOGO>");
    page.replace(String("<QF_LOGO_IMAGE_WIDTH>"), HTMLSourcePage::decimal(logoWidth));
    page.replace(String("<QF_LOGO_IMAGE_HEIGHT>"), HTMLSourcePage::decimal(logoHeight));
    int n = int(pathTitles.size());
    int u = mediaPage ? 1 : 0;
    // A gallery of media alone has no gallery entry on the path: its pages sit one level lower.
    bool mediaAtRoot = !rootNode.children.empty() && !rootNode.children.front().isGroup;
    // Counts the folders between the page and the gallery folder, where images lies. Without tabs
    // the gallery's entry on the path makes up for the language folder: gallery, A gives 2. With
    // tabs that entry is absent and 1 is added, so a first-level tab page also gets 2.
    int levels = n - u + (useTabs ? 1 : 0) + (mediaAtRoot ? 1 : 0);
    page.replace(String("<LOGO_TRANSPARENTIMAGE_LINK>"), String(upLevels(levels), String("images/logoBackTransparent.png")));
    String address = HTMLSourcePage::safeLinkAddress(stored("logoImageURL"));
    if (!address.isEmpty()) {
        HTMLSourcePage::unwrapCell(page, "<QF_BEGIN_LOGO_URL>", "<QF_END_LOGO_URL>");
        page.replace(String("<QF_LOGO_URL>"), address);
    } else {
        HTMLSourcePage::dropCell(page, "<QF_BEGIN_LOGO_URL>", "<QF_END_LOGO_URL>");
    }
}

} // namespace orvel
