/*
 * Builds the page of one clip by filling the placeholders of a template. A copy of singleClipPage
 * gets its links, size and texts first, then a row per metadata field and a thumbnail per
 * alternative image, and at the end the movie parts are kept or dropped before writePage gets the
 * result. Sizes are found through a chain of sources, ending in the preview size of the model. The
 * templates, currentLanguage, pathTitles and convertedNames are shared members that must be filled
 * before a page is generated.
 */
#include "webexport/HTMLExportThread.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Timer.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/Thread.h"
#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "platform/linux/File.h"
#include "webexport/GalleryText.h"
#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"

#include <string>
#include <vector>

namespace orvel {

namespace {

constexpr int movieType = 0;
constexpr int imageType = 2;

} // namespace

// Asks the mediaInfo table first and waits for a preview from the media server if that has no
// dictionary for the path. On false the three outputs are left as the caller set them, so defaults
// put there beforehand survive. A key absent from the dictionary yields 0.
bool HTMLExportThread::findMediaWidthHeightWithDict(String path, int& width, int& height, int& type)
{
    if (Object* entry = mediaInfo->object(path)) {
        bool found = entry->typeAsID() == Dictionary::classTypeAsID();
        if (found) {
            auto* info = static_cast<Dictionary*>(entry);
            width = info->objectAsInt("width", 0);
            height = info->objectAsInt("height", 0);
            type = info->objectAsInt("type", 0);
        }
        // The reference from object() is given back whatever the entry's class was; the numbers
        // have been copied out by now.
        entry->release();
        if (found)
            return true;
    }
    MediaServer* server = MediaServer::existingServer();
    // Without a running server the table above is the sole source, and the caller has to fall
    // back.
    if (!server)
        return false;
    File::sync(path);
    Media* media = server->getMedia(path, 1);
    if (!media)
        return false;
    // The wait is bounded: a medium no service can read must not hold the export.
    double deadline = Timer::timeStamp() + previewWait;
    bool found = false;
    // Polls until there is a preview, a failed load, an abort or the deadline. A medium can have
    // left MediaNotLoaded and still have no preview, which is why the loop goes on in that case.
    // The preview is tried before the failure state, so a failed load that still has one gives its
    // size.
    while (!found) {
        if (media->loadState.load() != MediaNotLoaded) {
            if (MediaPreview* preview = media->grabPreview()) {
                width = preview->width;
                height = preview->height;
                type = preview->mediaType;
                preview->release();
                found = true;
                break;
            }
            if (media->loadState.load() == MediaLoadFailed)
                break;
        }
        if (aborted.load() || Timer::timeStamp() >= deadline)
            break;
        Thread::sleep(0.002);
    }
    media->release();
    return found;
}

// The index counts from zero and count is the number of clips it runs through. The level sets how
// far upLevels climbs, and the links to media, images, styles and scripts start with that prefix.
void HTMLExportThread::generateMediaPage(
    String pagePath, HTMLNode* clip, int level, int index, int count, String previousPage, String nextPage)
{
    if (shouldStop())
        return;
    String up = upLevels(level);
    // A name absent from convertedNames belongs to a file published under its export name; sizeOf
    // reads the same absence as a plain copy.
    auto convertedName = [&](HTMLNode* node) {
        auto found = convertedNames.find(node->exportName);
        return found != convertedNames.end() ? found->second : node->exportName;
    };
    auto mediaLink = [&](HTMLNode* node) {
        return String(String(up, String("media/")), HTMLSourcePage::escapedForURLPath(convertedName(node)));
    };
    // The plain file name is needed here, whereas mediaLink escapes it for use in a URL.
    auto mediaPath = [&](HTMLNode* node) { return pathInFolder(pathInFolder(galleryFolder, "media"), convertedName(node)); };
    // The size and kind of a medium: converted, else its catalogue record, else its preview.
    auto sizeOf = [&](HTMLNode* node, int& width, int& height, int& type) {
        MediaBrowserFile* file = node->file;
        bool known = file && file->width > 0 && file->height > 0;
        // A copied medium is the catalogue's file: its record knows its size without a load.
        bool copied = convertedNames.find(node->exportName) == convertedNames.end();
        // For a copied file with a known size the lookup is skipped, and with it a wait that can
        // last up to previewWait. A converted file is looked up even when its record has a size,
        // because the record describes the source and not the converted result.
        if (!(copied && known) && findMediaWidthHeightWithDict(mediaPath(node), width, height, type))
            return;
        // Also reached by a converted medium whose lookup failed: the size of its source is then
        // the best one left.
        if (known) {
            width = file->width;
            height = file->height;
            type = file->mediaType;
            return;
        }
        // Last resort, with neither a usable record nor a preview. The page still gets a size, and
        // the report names the medium concerned.
        width = MBHTMLModel::previewWidth(model);
        height = MBHTMLModel::previewHeight(model);
        type = file ? file->mediaType : imageType;
        addToReport(GalleryText::format(GalleryText::PreviewFallback, node->exportName));
    };

    // The template serves further pages, so the replacements are made in a copy.
    String page(*singleClipPage);
    page.replace(String("<QF_GALLERY_NAME>"), translateTextValue(galleryName));
    page.replace(String("<QF_MEDIA_URL>"), mediaLink(clip));
    int width = 0;
    int height = 0;
    int type = imageType;
    sizeOf(clip, width, height, type);
    // The box adds room around the medium: 640 by 480 gives a box width of 650, an offset of 680
    // and a height of 496.
    page.replace(String("<QF_MEDIA_BOXWIDTH>"), HTMLSourcePage::decimal(width + 10));
    page.replace(String("<QF_MEDIA_BOXOFFSET>"), HTMLSourcePage::decimal(width + 40));
    page.replace(String("<QF_MEDIA_WIDTH>"), HTMLSourcePage::decimal(width));
    page.replace(String("<QF_MEDIA_HEIGHT>"), HTMLSourcePage::decimal(height + 16));
    page.replace(String("<QF_TOTAL>"), HTMLSourcePage::decimal(count));
    page.replace(String("<QF_CURRENT_POS>"), HTMLSourcePage::decimal(index + 1));
    // At this point the flag stands for the clip itself, which decides the block to hide. The
    // thumbnail loop may set it later for an alternative, so the block has to be chosen before
    // that loop.
    bool movie = type == movieType;
    // Kinds the browser cannot show inline are offered as pictures: the stage links the file.
    page.replace(String("<QF_INITIAL_BLOCK_TO_HIDE>"), String(movie ? "imageBlock" : "movieBlock"));
    page.replace(String("<QF_PREVIOUS_LINK>"), HTMLSourcePage::escapedForURLPath(previousPage));
    page.replace(String("<QF_NEXT_LINK>"), HTMLSourcePage::escapedForURLPath(nextPage));
    auto word = [&](const char* key) { return HTMLSourcePage::escapedForHTML(currentLanguage->objectAsString(key, String())); };
    page.replace(String("<QF_TEXT_NEXT>"), word("next"));
    page.replace(String("<QF_TEXT_PREVIOUS>"), word("previous"));
    page.replace(String("<QF_TEXT_CLIP_MENU>"), word("back to group"));

    bool firstIsTitle = model->objectAsInt("firstMediaMetadataIsUsedForTitle", 0) != 0;
    // The innermost path title wins over the clip's own one. With firstMediaMetadataIsUsedForTitle
    // the first field's value replaces either of them below.
    String title = translateTextValue(pathTitles.empty() ? clip->title : pathTitles.back());
    String line;
    // The cell becomes the pattern for the rows, which are inserted from position onward. A
    // negative position skips the loop, and the title then stays as set above.
    int position = HTMLSourcePage::extractCell(page, String("<QF_BEGIN_BOTTOM_INFO>"), String("<QF_ENDBOTTOM_INFO>"), line);
    std::vector<int> fields = metadataFieldList("mediaMetadataList");
    String leftGradient = String(up, String("images/gradientLineLeft.png"));
    String rightGradient = String(up, String("images/gradientLineRight.png"));
    for (size_t i = 0; position >= 0 && i < fields.size(); ++i) {
        String label = fieldLabel(fields[i]);
        String value = listValueForClip(clip, fields[i]);
        // A shop page omits rows without a value; elsewhere a line break fills the empty cell so
        // that the row is kept.
        if (onlineShop && value.isEmpty())
            continue;
        if (value.isEmpty())
            value = "<br/>";
        if (firstIsTitle && i == 0) {
            title = value;
            continue;
        }
        String filled(line);
        filled.replace(String("<QF_TEXT_FIELDNAME_INFO>"), label);
        filled.replace(String("<QF_TEXT_INFO>"), value);
        // The last field keeps the content of the last-line cell. With three fields that is the
        // row for i = 2.
        if (i + 1 == fields.size())
            HTMLSourcePage::unwrapCell(filled, "<QF_BEGIN_LAST_LINE>", "<QF_END_LAST_LINE>");
        else
            HTMLSourcePage::dropCell(filled, "<QF_BEGIN_LAST_LINE>", "<QF_END_LAST_LINE>");
        filled.replace(String("<QF_DASHEDLINE_LEFTGRADIENT>"), leftGradient);
        filled.replace(String("<QF_DASHEDLINE_RIGHTGRADIENT>"), rightGradient);
        page.insert(filled, position);
        // Moving on by the inserted length keeps the rows in field order: a row of 120 characters
        // put at 500 sends the next one to 620.
        position += filled.length();
    }
    // Read outside the shop branch because generateGeneratePath takes it for both kinds of page.
    String productName = findDBValue(clip, "shopPaypalProductName");
    if (!onlineShop) {
        page.replace(String("<QF_TITLE>"), title);
    } else {
        page.replace(String("<QF_TITLE>"), productName);
        page.replace(String("<QF_DASHEDLINE_LEFTGRADIENT>"), leftGradient);
        page.replace(String("<QF_DASHEDLINE_RIGHTGRADIENT>"), rightGradient);
        generateShopBaseValues(page, clip, true);
        generateShopCheckout(page);
    }

    String cell;
    position = HTMLSourcePage::extractCell(page, String("<QF_BEGIN_SMALLIMAGE>"), String("<QF_END_SMALLIMAGE>"), cell);
    for (HTMLNode& image : clip->alternativeImages) {
        if (position < 0)
            break;
        String copy(cell);
        String small = String(up, String("smallpreviews/"));
        // The small preview is a PNG named after the export name's stem, not after the converted
        // name. addFileAsNode keeps the stems of different alternatives apart, so that photo.jpg
        // and photo.tif do not share one preview.
        small = String(small, HTMLSourcePage::escapedForURLPath(String(stemOf(image.exportName), String(".png"))));
        copy.replace(String("<QF_SMALL_PREVIEWMEDIA_URL>"), small);
        copy.replace(String("<QF_SMALL_MEDIA_URL>"), mediaLink(&image));
        int smallWidth = 0;
        int smallHeight = 0;
        int smallType = imageType;
        sizeOf(&image, smallWidth, smallHeight, smallType);
        copy.replace(String("<QF_SMALL_MEDIA_WIDTH>"), HTMLSourcePage::decimal(smallWidth + 10));
        copy.replace(String("<QF_SMALL_MEDIA_HEIGHT>"), HTMLSourcePage::decimal(smallHeight + 16));
        bool smallMovie = smallType == movieType;
        // A single movie among the alternatives is enough to need the movie script and block, even
        // if the clip itself is a picture.
        movie = movie || smallMovie;
        copy.replace(String("<QF_INSERT_FUNCTION>"), String(smallMovie ? "qfQTInsertMovie" : "qfInsertImage"));
        page.insert(copy, position);
        position += copy.length();
    }
    const char* movieCells[3][2] = {
        { "<QF_BEGIN_QTJAVAJS>", "<QF_END_QTJAVAJS>" },
        { "<QF_BEGIN_QTINSERT>", "<QF_END_QTINSERT>" },
        { "<QF_BEGIN_QTBLOCK>", "<QF_END_QTBLOCK>" },
    };
    // Must follow the thumbnail loop, since the flag is final only then.
    for (auto& movieCell : movieCells) {
        if (movie)
            HTMLSourcePage::unwrapCell(page, movieCell[0], movieCell[1]);
        else
            HTMLSourcePage::dropCell(page, movieCell[0], movieCell[1]);
    }
    // The placeholder is emptied for clips outside originalMovies, so that it does not show up in
    // the page.
    bool original = originalMovies.count(clip->exportName) != 0;
    page.replace(String("<QF_MOVIE_NOTE>"),
        original ? HTMLSourcePage::escapedForHTML(GalleryText::text(GalleryText::MovieNote)) : String());
    page.replace(String("<QF_CSS_PATH>"), String(up, String("css/standard.css")));
    page.replace(String("<QF_QTJAVASCRIPT_PATH>"), String(up, String("javascript/AC_QuickTime.js")));

    generateGenerateTabs(singleClipPage.get(), page, true);
    generateGeneratePath(singleClipPage.get(), page, true, productName);
    generateGenerateLogo(singleClipPage.get(), page, true);
    generateLanguageLinks(groupsPage.get(), page, level, pagePath.lastPathComponent());
    writePage(page, pagePath);
}

} // namespace orvel
