/*
 * Writes the page that lists a group's clips and, while filling the list, has generateMediaPage
 * write one page for each clip. Each clip gets a copy of the template's cell, filled with its
 * links, title and metadata and inserted in order; placeholders for the whole page are filled
 * last. The code needs clipsPage and currentLanguage to be set, and it lends pathNames and
 * pathTitles one entry while a media page is written.
 */
#include "webexport/HTMLExportThread.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"

#include <string>
#include <vector>

namespace orvel {

namespace {

} // namespace

// Keeps the list's order and any duplicates, and skips entries that are not integers. The entries
// are borrowed from the list, so it is released only after the loop.
std::vector<int> HTMLExportThread::metadataFieldList(const char* key)
{
    std::vector<int> ids;
    Object* list = model->object(key);
    if (list && list->typeAsID() == List::classTypeAsID()) {
        auto* fields = static_cast<List*>(list);
        for (int i = 0; i < fields->length(); ++i) {
            if (auto* id = dynamic_cast<Integer*>(fields->objectAtPosNoRetain(i)))
                ids.push_back(int(id->value()));
        }
    }
    if (list)
        list->release();
    return ids;
}

// Keeps the trailing slash: "/g/en/index.html" has 16 characters, the last 10 are the file name,
// and "/g/en/" remains. A bare file name gives an empty folder.
String HTMLExportThread::folderOfPath(const String& path)
{
    return path.subString(0, path.length() - path.lastPathComponent().length());
}

// The field's name is also the key of its translation, and is shown itself when the language has
// none.
String HTMLExportThread::fieldLabel(int fieldID)
{
    String name = library ? library->metadataFieldIDtoString(fieldID) : String();
    return HTMLSourcePage::escapedForHTML(currentLanguage->objectAsString(name, name));
}

String HTMLExportThread::listValueForClip(HTMLNode* clip, int fieldID)
{
    return translateTextValue(clip->file ? clip->file->metadataIDAsString(fieldID) : String());
}

// Fills either the labelled or the plain line template of a clip cell and drops the other. The
// unwanted one is extracted first because its removal can shift the text, which would make a
// position found earlier wrong.
void HTMLExportThread::fillClipMetadata(String& copy, HTMLNode* clip, bool labels)
{
    String line;
    String discarded;
    const String plainBegin("<QF_BEGIN_CLIP_INFO>");
    const String plainEnd("<QF_END_CLIP_INFO>");
    const String labelBegin("<QF_BEGIN_CLIP_INFO_LABEL>");
    const String labelEnd("<QF_END_CLIP_INFO_LABEL>");
    int position = -1;
    if (labels) {
        HTMLSourcePage::extractCell(copy, plainBegin, plainEnd, discarded);
        position = HTMLSourcePage::extractCell(copy, labelBegin, labelEnd, line);
    } else {
        HTMLSourcePage::extractCell(copy, labelBegin, labelEnd, discarded);
        position = HTMLSourcePage::extractCell(copy, plainBegin, plainEnd, line);
    }
    // A cell without line template gets no lines.
    if (position < 0)
        return;
    for (int id : metadataFieldList("clipMetadataList")) {
        String value = listValueForClip(clip, id);
        // A shop leaves out empty fields. Elsewhere they keep a line holding just a break, so the
        // lines of neighbouring clips stay level.
        if (onlineShop && value.isEmpty())
            continue;
        if (value.isEmpty()) {
            value = "<br/>";
        } else {
            // translateTextValue has already turned line breaks into "<br/>", so that form is
            // removed too; each field stays on one line.
            for (const char* lineBreak : { "\r\n", "\r", "\n", "<br/>" })
                value.replace(String(lineBreak), String());
        }
        String filled(line);
        if (labels)
            filled.replace(String("<QF_CLIP_INFO_TEXT_FIELD>"), fieldLabel(id));
        filled.replace(String("<QF_CLIP_INFO_TEXT>"), value);
        copy.insert(filled, position);
        // Moves past the line just inserted, which keeps the fields in list order: a line of 30
        // characters put in at 120 sends the next one to 150.
        position += filled.length();
    }
}

void HTMLExportThread::generateClipPage(String pagePath, HTMLNode& node, int level)
{
    if (shouldStop())
        return;
    // Group nodes among the children are not clips: they are left out of the list and ring.
    std::vector<HTMLNode*> clips;
    for (HTMLNode& child : node.children) {
        if (!child.isGroup && child.file)
            clips.push_back(&child);
    }
    String page(*clipsPage);
    String cell;
    int position = HTMLSourcePage::extractCell(page, String("<QF_BEGIN_CLIP>"), String("<QF_END_CLIP>"), cell);
    // A template without a clip cell yields neither this page nor any media page.
    if (position < 0)
        return;
    String folder = folderOfPath(pagePath);
    String up = upLevels(level);
    // Labels need room beside the value, so previews 100 wide or narrower go without them whatever
    // the setting says.
    bool labels = MBHTMLModel::previewWidth(model) > 100
        && model->objectAsInt("showLabelsForClipMetadata", 0) != 0;
    // Page and preview names use only the stem: "beach.jpg" gives "clip_beach.html" and
    // "beach.png". Export names must therefore differ in more than their extension.
    auto mediaPageName = [&](HTMLNode* clip) { return String(String(String("clip_"), stemOf(clip->exportName)), pageExtension); };
    int count = int(clips.size());
    for (int index = 0; index < count; ++index) {
        HTMLNode* clip = clips[index];
        String copy(cell);
        String pageName = mediaPageName(clip);
        String preview = String(up, String("previews/"));
        preview = String(preview, HTMLSourcePage::escapedForURLPath(String(stemOf(clip->exportName), String(".png"))));
        copy.replace(String("<QF_CLIP_URL>"), preview);
        copy.replace(String("<QF_CLIP_TITLE>"), HTMLSourcePage::escapedForHTML(clip->title));
        copy.replace(String("<QF_MEDIA_CONTENT_LINK>"), HTMLSourcePage::escapedForURLPath(pageName));
        if (onlineShop)
            generateShopBaseValues(copy, clip, false);
        fillClipMetadata(copy, clip, labels);
        page.insert(copy, position);
        position += copy.length();

        // The clips form a ring. With three clips, index 0 has (0 + 3 - 1) % 3 = 2 before it, and
        // index 2 has 3 % 3 = 0 after it. A single clip links to itself, and an empty list never
        // gets here, so count is not zero.
        String previous = mediaPageName(clips[(index + count - 1) % count]);
        String next = mediaPageName(clips[(index + 1) % count]);
        String itemName = clip->file->url().lastPathComponent().withoutPathExtension();
        pathNames.push_back(itemName);
        pathTitles.push_back(itemName);
        generateMediaPage(pathInFolder(folder, pageName), clip, level, index, count, previous, next);
        // The entries come off before the stop test, so the trail is balanced on the early return
        // too.
        pathNames.pop_back();
        pathTitles.pop_back();
        if (shouldStop())
            return;
    }
    if (onlineShop)
        generateShopCheckout(page);
    // These replacements wait until the clips are in: changing text ahead of the cell earlier
    // would make position wrong, and the same placeholders inside a clip's copy are now filled as
    // well.
    page.replace(String("<QF_GALLERY_NAME>"), translateTextValue(galleryName));
    page.replace(String("<QF_NCLIPS>"), HTMLSourcePage::decimal(count));
    // Zero clips take the plural.
    String word = HTMLSourcePage::escapedForHTML(currentLanguage->objectAsString(count == 1 ? "element" : "elements", String()));
    page.replace(String("<QF_TEXT_NCLIPS>"), String(String(" "), word));
    page.replace(String("<QF_CSS_PATH>"), String(up, String("css/standard.css")));
    generateGenerateTabs(clipsPage.get(), page, false);
    generateGeneratePath(clipsPage.get(), page, false, String());
    generateGenerateLogo(clipsPage.get(), page, false);
    generateLanguageLinks(clipsPage.get(), page, level, String());
    writePage(page, pagePath);
}

} // namespace orvel
