/*
 * Exercises two document services from path recognition to the finished picture: the preview
 * embedded in a document, the file icon when there is none, and an error preview when the picture
 * is damaged. The fixture sets up a temporary home folder, a media server with both services and a
 * preview cache. Tests write documents into that folder, obtain media through mediaFor, call load
 * directly and then read the load state, preview, canvas and cache. Canvases and previews they
 * grab are released by the test, while the media themselves go back to their service in TearDown.
 */
#include "Eventually.h"
#include "MediaLoadTestSupport.h"
#include "MediaTestSupport.h"

#include "media/AppIntrospect.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/PreviewChangeMessage.h"
#include "media/formats/FolderSequenceService.h"
#include "media/formats/IWorksMedia.h"
#include "media/formats/IWorksService.h"
#include "media/formats/IconCanvas.h"
#include "media/formats/InDesignMedia.h"
#include "media/formats/InDesignService.h"
#include "metadata/XMPManager.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/FileIcon.h"
#include "platform/linux/SystemInfo.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <fstream>

using namespace orvel;

namespace {

// Goes through the shell and drops all output; true means exit status zero, so a tool that is not
// installed gives false.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A file that cannot be opened reads as an empty string, with no error raised.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Takes rows to be exactly width pixels long and checks no bounds, so x and y must lie inside the
// canvas. The value is copied out before the pixels are unlocked.
uint32_t pixelAt(Canvas* canvas, int x, int y)
{
    uint32_t value = canvas->lockPixels(true)[y * canvas->width() + x];
    canvas->unlockPixels();
    return value;
}

// The dc:title values of the entries that the preview cache announces with new previews.
class TitleListener : public Listener {
public:
    // Leaves the broadcasters while the mutex and the list still exist, so that no later message
    // reaches a listener that is half destroyed.
    ~TitleListener() override { removeFromAllBroadcasters(); }
    void handle(Message* message) override
    {
        // The cast is unchecked and comes before the kind is tested, so this listener may be
        // registered only with a broadcaster of PreviewChangeMessage, as the preview cache is.
        auto* change = static_cast<PreviewChangeMessage*>(message);
        if (change->kind != PreviewChangeMessage::newPreviewCachedKind)
            return;
        std::lock_guard guard(m_mutex);
        for (const PreviewMetadata& entry : change->metadata)
            if (entry.type == PreviewMetadata_DublinCore)
                m_titles.push_back(entry.value.asCString());
    }
    // Returns a copy made under the lock, so a test can poll and compare it while handle adds
    // titles from another thread.
    std::vector<std::string> titles()
    {
        std::lock_guard guard(m_mutex);
        return m_titles;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_titles;
};

class DocumentServicesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { XMPManager::init(); }

    void SetUp() override
    {
        // The environment is replaced before the services, server and cache are made, so that
        // whatever they look up under the home folder lands in the temporary one.
        setenv("HOME", folder.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        iworks = new IWorksService;
        indesign = new InDesignService;
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { iworks, indesign });
        MediaServer::server()->initPreviewCache(String(folder.path().c_str()), String("PreviewDatabase.tyc"));
    }

    void TearDown() override
    {
        // Calls into the service of each media, so it has to run while the server and its services
        // still exist.
        for (Media* media : made)
            static_cast<ThreadedMediaService*>(media->service)->releaseMedia(media);
        server.reset();
    }

    // The cast to M is unchecked: M must be the media class that this service makes. The media is
    // noted in `made` and given back in TearDown, so a test must not give it back itself.
    template<typename M> M* mediaFor(ThreadedMediaService* service, const std::string& path)
    {
        auto* media = static_cast<M*>(service->initMedia(String(path.c_str()), 0));
        EXPECT_NE(media, nullptr) << path;
        if (media)
            made.push_back(media);
        return media;
    }

    // A document package holding the preview picture that ImageMagick draws from `arguments`.
    std::string package(const std::string& name, const std::string& arguments)
    {
        std::string path = folder / name;
        // Makes the package folder and QuickLook inside it in one call; convert writes a file but
        // creates no folders.
        std::filesystem::create_directories(path + "/QuickLook");
        EXPECT_TRUE(run("convert " + arguments + " " + path + "/QuickLook/Thumbnail.jpg")) << arguments;
        return path;
    }

    // Bytes that stand for an InDesign document: a header, padding, then an XMP
    // packet, with a JPEG thumbnail when `thumbnail` names one.
    std::string indesignFile(const std::string& name, const std::string& thumbnail, const std::string& title)
    {
        std::string thumbnailXML;
        if (!thumbnail.empty()) {
            std::string encoded = folder / (name + ".b64");
            // run() would not do here: its own redirection to /dev/null would come last and leave
            // the encoded file empty. The -w0 option keeps the base64 text on one line, so no line
            // breaks end up inside the XML element.
            EXPECT_EQ(std::system(("base64 -w0 " + thumbnail + " > " + encoded).c_str()), 0);
            thumbnailXML = "<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType='Resource'>"
                           "<xmpGImg:format>JPEG</xmpGImg:format><xmpGImg:image>"
                + readFile(encoded) + "</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>";
        }
        std::string packet = xmpPacket(title, thumbnailXML);
        std::string bytes = "DOCUMENT";
        // Eight bytes of header grow to 8192 with zeros, so the packet begins at offset 8192 and
        // is found only by searching past the header. Another 512 zero bytes follow it.
        bytes.resize(8192, '\0');
        std::string path = folder / name;
        writeText(path, bytes + packet + std::string(512, '\0'));
        return path;
    }

    // Serves both as the packet inside a document and as the whole text of a sidecar file. The
    // title goes in unescaped, so it must not contain XML markup.
    static std::string xmpPacket(const std::string& title, const std::string& thumbnailXML = "")
    {
        // The packet scanner wants the double-quoted header and trailer.
        return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                             "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                             "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
                             "xmlns:xmpGImg='http://ns.adobe.com/xap/1.0/g/img/' "
                             "xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                             "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>"
            + title + "</rdf:li></rdf:Alt></dc:title>" + thumbnailXML
            + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"r\"?>";
    }

    static MediaPreviewCache* cache() { return MediaServer::server()->previewCache(); }

    TemporaryFolder folder;
    IWorksService* iworks { nullptr };
    InDesignService* indesign { nullptr };
    std::unique_ptr<MediaServerFixture> server;
    std::vector<Media*> made;
};

TEST_F(DocumentServicesTest, ExtensionTables)
{
    struct Case {
        const char* path;
        MediaType iworksType;
        MediaType indesignType;
        const char* codec;
    };
    // Case does not matter, and an accented small e counts as a plain one, but its capital form
    // does not match. A trailing slash leaves no extension to match, and just the last extension
    // counts, so Talk.key.zip is unknown.
    const Case cases[] = {
        { "/d/Talk.key", MediaTypeDocument, MediaTypeUnknown, "Keynote" },
        { "/d/Talk.KEY", MediaTypeDocument, MediaTypeUnknown, "Keynote" },
        { "/d/Talk.Key", MediaTypeDocument, MediaTypeUnknown, "Keynote" },
        { "/d/Talk.k\xC3\xA9y", MediaTypeDocument, MediaTypeUnknown, "Keynote" },
        { "/d/TALK.K\xC3\x89Y", MediaTypeUnknown, MediaTypeUnknown, "" },
        { "/d/Sheet.numbers", MediaTypeDocument, MediaTypeUnknown, "Numbers" },
        { "/d/Letter.pages/", MediaTypeUnknown, MediaTypeUnknown, "" },
        { "/d/Letter.Pages", MediaTypeDocument, MediaTypeUnknown, "Pages" },
        { "/d/Talk", MediaTypeUnknown, MediaTypeUnknown, "" },
        { "/d/Talk.key.zip", MediaTypeUnknown, MediaTypeUnknown, "" },
        { "/d/Poster.indd", MediaTypeUnknown, MediaTypeDocument, "ADOBE INDESIGN" },
        { "/d/Poster.INDD", MediaTypeUnknown, MediaTypeDocument, "ADOBE INDESIGN" },
        { "/d/Poster.Indd", MediaTypeUnknown, MediaTypeDocument, "ADOBE INDESIGN" },
        { "/d/Poster.indt", MediaTypeUnknown, MediaTypeUnknown, "" },
        { "/d/Poster", MediaTypeUnknown, MediaTypeUnknown, "" },
    };
    for (const Case& c : cases) {
        String path(c.path);
        EXPECT_EQ(iworks->urlToType(path), c.iworksType) << c.path;
        EXPECT_EQ(indesign->urlToType(path), c.indesignType) << c.path;
        String codec = DocumentService::nameInTable(IWorksService::extensionTable(), path.pathExtension());
        // The second table is asked when the first has no name for the extension; no row is known
        // to both services.
        if (codec.isEmpty())
            codec = DocumentService::nameInTable(InDesignService::extensionTable(), path.pathExtension());
        EXPECT_EQ(std::string(codec.asCString()), c.codec) << c.path;
        // A media is allocated for exactly those paths that the service itself types as documents.
        EXPECT_EQ(iworks->allocMediaForURL(path) != nullptr, c.iworksType == MediaTypeDocument) << c.path;
    }
    // Fifteen paths were looked up, several with extensions that are not listed; a lookup that
    // inserted missing keys would have made the table larger than 3.
    EXPECT_EQ(IWorksService::extensionTable().size(), 3u) << "lookups leave the table as it was";

    // Disabling takes the entry out of the table, 3 to 2, and leaves the other extensions working.
    // Disabling an extension that is not there changes nothing, so the size stays 2.
    iworks->disableExt(String("numbers"));
    EXPECT_EQ(iworks->urlToType(String("/d/Sheet.numbers")), MediaTypeUnknown);
    EXPECT_EQ(iworks->urlToType(String("/d/Talk.key")), MediaTypeDocument);
    iworks->disableExt(String("absent"));
    EXPECT_EQ(IWorksService::extensionTable().size(), 2u);
}

TEST_F(DocumentServicesTest, PackagePreviewSizes)
{
    struct Case {
        const char* name;
        const char* size;
        int thumbnailWidth, thumbnailHeight;
        int highResWidth, highResHeight; // 0 when none
        const char* codec;
    };
    // Thumbnails fit into 128 by 128 with their proportions kept, and small pictures are not
    // enlarged. 100x200 is scaled by 128/200 = 0.64 to 64x128, while 100x60 stays as it is. The
    // 2048x1024 picture also gets a high resolution thumbnail of 256x128; the 1024x1024 one does
    // not.
    const Case cases[] = {
        { "Small.numbers", "100x60", 100, 60, 0, 0, "Numbers" },
        { "Tall.key", "100x200", 64, 128, 0, 0, "Keynote" },
        { "Square.pages", "1024x1024", 128, 128, 0, 0, "Pages" },
        { "Wide.key", "2048x1024", 128, 64, 256, 128, "Keynote" },
    };
    for (const Case& c : cases) {
        std::string path = package(c.name, std::string("-size ") + c.size + " xc:'#2080ff'");
        auto* media = mediaFor<IWorksMedia>(iworks, path);
        ASSERT_EQ(media->load(false, true), 0) << c.name;
        EXPECT_EQ(media->loadState, MediaLoaded) << c.name;
        EXPECT_EQ(media->approximativeMemUsage(), 1);

        MediaPreview* preview = media->grabPreview();
        ASSERT_NE(preview, nullptr) << c.name;
        EXPECT_EQ(preview->mediaType, MediaTypeDocument);
        EXPECT_EQ(std::string(preview->videoCodec.asCString()), c.codec);
        EXPECT_EQ(preview->pictureWidth, c.thumbnailWidth) << c.name;
        EXPECT_EQ(preview->pictureHeight, c.thumbnailHeight) << c.name;
        ASSERT_NE(preview->canvas, nullptr);
        // The canvas has this size whatever the picture measures; pictureWidth and pictureHeight
        // tell which part of it, from the top left corner, is picture.
        EXPECT_EQ(preview->canvas->width(), 128);
        EXPECT_EQ(preview->canvas->height(), 128);
        // The top eight bits are alpha, so the picture itself must be opaque.
        EXPECT_EQ(pixelAt(preview->canvas, 0, 0) >> 24, 0xFFu);
        // Row 127 lies outside the picture only when it is lower than the canvas, as with the 60
        // rows of Small.numbers. Pictures 128 high cover that row.
        if (c.thumbnailHeight < 128) {
            EXPECT_EQ(pixelAt(preview->canvas, 0, 127), 0u) << "transparent below the picture in " << c.name;
        }
        preview->release();

        Canvas* highRes = cache()->findHighResThumbail(media->url);
        EXPECT_EQ(highRes != nullptr, c.highResWidth > 0) << c.name;
        if (highRes) {
            EXPECT_EQ(highRes->width(), c.highResWidth);
            EXPECT_EQ(highRes->height(), c.highResHeight);
            highRes->release();
        }
        Canvas* picture = media->grabCanvas();
        ASSERT_NE(picture, nullptr);
        // The media keeps the picture at full size. stoi stops at the x, so "100x60" gives 100,
        // and the text after the x gives 60; just the product, 6000, is compared.
        EXPECT_EQ(picture->width() * picture->height(), std::stoi(c.size) * std::stoi(std::strchr(c.size, 'x') + 1));
        picture->release();
    }
}

TEST_F(DocumentServicesTest, PreviewOnlyThenFullLoadAndThePlayer)
{
    auto* media = mediaFor<IWorksMedia>(iworks, package("Deck.key", "-size 40x30 xc:red"));
    // The player is made before anything is loaded and is kept throughout, so it has to notice by
    // itself when its media gets a picture.
    MediaPlayer* player = media->generatePlayer();
    DrawnCanvases drawn;
    player->render(&drawn, Color {}, Color {});
    EXPECT_FALSE(player->isReady());
    EXPECT_TRUE(drawn.drawn.empty());

    // With true as the first argument the load stops at the preview: there is a preview to grab
    // but no canvas, and the player still draws nothing.
    media->load(true, true);
    EXPECT_EQ(media->loadState, MediaPreviewOnlyLoaded);
    EXPECT_EQ(media->grabCanvas(), nullptr);
    MediaPreview* first = media->grabPreview();
    ASSERT_NE(first, nullptr);
    player->render(&drawn, Color {}, Color {});
    EXPECT_TRUE(drawn.drawn.empty());

    media->load(false, true);
    EXPECT_EQ(media->loadState, MediaLoaded);
    MediaPreview* second = media->grabPreview();
    EXPECT_EQ(first, second) << "a media with a preview builds no other";
    first->release();
    second->release();
    EXPECT_TRUE(player->isReady());
    player->render(&drawn, Color {}, Color {});
    ASSERT_EQ(drawn.drawn.size(), 1u);
    EXPECT_EQ(drawn.drawn[0].width, 40.0f);
    EXPECT_EQ(drawn.drawn[0].height, 30.0f);
    player->release();

    // Purging drops the preview as well as the canvas, so the media is back to having nothing to
    // show.
    media->purge();
    EXPECT_EQ(media->grabCanvas(), nullptr);
    EXPECT_FALSE(media->hasPreview());
    String info;
    // True means that no action of this name is left open: the loads above have closed the ones
    // they began.
    EXPECT_TRUE(AppIntrospect::actionDidFinish(String("IWorksImport_0"), info));
}

TEST_F(DocumentServicesTest, DamagedPreviewPicturesGiveTheErrorPreview)
{
    std::string good = package("Good.key", "-size 300x200 plasma:fractal -seed 3");
    std::string jpeg = readFile(good + "/QuickLook/Thumbnail.jpg");
    // A picture cut inside its first 120 bytes, bytes that are no picture, and no bytes at all.
    const std::pair<const char*, std::string> damaged[] = {
        { "HeaderOnly.key", jpeg.substr(0, 120) },
        { "Text.key", "not a picture" },
        { "Empty.key", "" },
    };
    for (const auto& [name, bytes] : damaged) {
        std::string path = folder / name;
        std::filesystem::create_directories(path + "/QuickLook");
        writeText(path + "/QuickLook/Thumbnail.jpg", bytes);
        auto* media = mediaFor<IWorksMedia>(iworks, path);
        // The return value is 0 although the load fails; the failure shows in loadState, which
        // callers have to check.
        EXPECT_EQ(media->load(false, true), 0) << name;
        EXPECT_EQ(media->loadState, MediaLoadFailed) << name;
        EXPECT_EQ(media->grabCanvas(), nullptr) << name;
        MediaPreview* preview = media->grabPreview();
        ASSERT_NE(preview, nullptr) << name;
        // The icon stands in for a picture that is absent. One that is present but cannot be
        // decoded ends here instead, with the type unknown.
        EXPECT_EQ(preview->mediaType, MediaTypeUnknown) << "the error preview, not the icon, for " << name;
        preview->release();
        String info;
        EXPECT_TRUE(AppIntrospect::actionDidFinish(String("IWorksImport_0"), info)) << name;
    }
}

// A preview picture cut short shows the part that decodes, as other viewers show it.
TEST_F(DocumentServicesTest, ACutPreviewPictureShowsThePartThatDecodes)
{
    // The varied plasma pattern gives the JPEG plenty of picture data. A flat colour would shrink
    // to little more than headers, and a third of that might hold no picture rows.
    std::string good = package("Whole.key", "-size 300x200 plasma:fractal -seed 3");
    std::string jpeg = readFile(good + "/QuickLook/Thumbnail.jpg");
    std::string path = folder / "Truncated.key";
    std::filesystem::create_directories(path + "/QuickLook");
    writeText(path + "/QuickLook/Thumbnail.jpg", jpeg.substr(0, jpeg.size() / 3));
    auto* media = mediaFor<IWorksMedia>(iworks, path);
    EXPECT_EQ(media->load(false, true), 0);
    EXPECT_EQ(media->loadState, MediaLoaded);
    Canvas* picture = media->grabCanvas();
    ASSERT_NE(picture, nullptr);
    // The size comes from the header, which survives the cut, so the canvas has its full 300x200
    // although only part of the picture data is there.
    EXPECT_EQ(picture->width(), 300);
    EXPECT_EQ(picture->height(), 200);
    picture->release();
}

TEST_F(DocumentServicesTest, DocumentsWithoutPreviewShowTheFileIcon)
{
    std::string single = folder / "Single.pages";
    writeText(single, "PK\x03\x04 a document stored as one file");
    std::filesystem::create_directories(folder / "Bare.key");
    // Two ways to have no picture: a single file that begins with a zip signature but is no
    // archive, and a package folder without QuickLook.
    for (const std::string& path : { single, folder / "Bare.key" }) {
        // Whether an icon exists depends on the machine running the test, so the same lookup
        // decides which result to expect: a 256 pixel icon, or a failed load.
        bool iconExists = fileIcon(String(path.c_str()), 256).has_value();
        auto* media = mediaFor<IWorksMedia>(iworks, path);
        media->load(false, true);
        if (!iconExists) {
            EXPECT_EQ(media->loadState, MediaLoadFailed) << path;
            continue;
        }
        EXPECT_EQ(media->loadState, MediaLoaded) << path;
        Canvas* picture = media->grabCanvas();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), 256);
        EXPECT_EQ(picture->height(), 256);
        picture->release();
    }
}

// A zip file holding the entries, each made of the bytes given.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    // Creates the archive, or empties one already at this path, so that no old entries remain.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The final 0 leaves the bytes with the caller. libzip reads them no earlier than
        // zip_close, so `entries` must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // A successful add hands the source over to the archive, which is why it is not freed
        // here. A failed ASSERT leaves this function but not the test that called it.
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(DocumentServicesTest, DocumentsSavedAsOneZipFileShowTheirPreviewPicture)
{
    std::string jpeg = folder / "thumb.jpg";
    ASSERT_TRUE(run("convert -size 64x48 xc:red " + jpeg));
    std::string picture = readFile(jpeg);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        int width, height; // 0: the file icon stands in
    };
    // The picture is taken from QuickLook/Thumbnail.jpg or from preview.jpg at the top of the
    // archive. The last row is a single byte over maxZippedThumbnailBytes, and it is treated like
    // a document without a picture.
    const Case cases[] = {
        { "Talk.key", { { "Index/Document.iwa", "x" }, { "QuickLook/Thumbnail.jpg", picture } }, 64, 48 },
        { "Sheet.numbers", { { "preview.jpg", picture } }, 64, 48 },
        { "Letter.pages", { { "Index/Document.iwa", "x" } }, 0, 0 },
        // An entry that claims to be the preview but would fill memory is not taken out.
        { "Bomb.key", { { "QuickLook/Thumbnail.jpg", std::string(size_t(IWorksMedia::maxZippedThumbnailBytes) + 1, '\0') } },
            0, 0 },
    };
    for (const Case& c : cases) {
        std::string path = folder / c.name;
        writeZip(path, c.entries);
        bool iconExists = fileIcon(String(path.c_str()), 256).has_value();
        auto* media = mediaFor<IWorksMedia>(iworks, path);
        media->load(false, true);
        if (c.width == 0 && !iconExists) {
            EXPECT_EQ(media->loadState, MediaLoadFailed) << c.name;
            continue;
        }
        ASSERT_EQ(media->loadState, MediaLoaded) << c.name;
        Canvas* shown = media->grabCanvas();
        ASSERT_NE(shown, nullptr);
        // A zero in the table stands for the icon, which is 256 on both sides.
        EXPECT_EQ(shown->width(), c.width ? c.width : 256) << c.name;
        EXPECT_EQ(shown->height(), c.height ? c.height : 256) << c.name;
        shown->release();
    }
}

TEST_F(DocumentServicesTest, IconBitmapsOfEveryDepth)
{
    struct Case {
        int bitsPerPixel;
        std::vector<uint8_t> pixel;
        uint32_t expected;
    };
    // Colours stored multiplied by alpha come out divided by it: 0x40 at alpha 0x80 is 64 * 255 /
    // 128 = 127, or 0x7F. At alpha 0x10, 0xFF would give 4064 and is held at 0xFF. Alpha zero
    // gives 0, with nothing to divide by. Two bytes are grey and alpha; one byte is opaque grey.
    const Case cases[] = {
        { 32, { 0x40, 0x20, 0x00, 0x80 }, 0x807F3F00u }, // premultiplied by half
        { 32, { 0x10, 0x10, 0x10, 0x00 }, 0u },
        { 32, { 0xFF, 0x00, 0x00, 0x10 }, 0x10FF0000u }, // colour above its alpha stays in range
        { 24, { 0x12, 0x34, 0x56 }, 0xFF123456u },
        { 16, { 0x40, 0x80 }, 0x807F7F7Fu },
        { 8, { 0x7F }, 0xFF7F7F7Fu },
        { 12, { 0xAA, 0xBB }, 0u }, // rows of other depths stay cleared
    };
    for (const Case& c : cases) {
        IconBitmap bitmap;
        bitmap.width = 2;
        bitmap.height = 2;
        bitmap.bitsPerPixel = c.bitsPerPixel;
        int bytes = std::max(1, c.bitsPerPixel / 8);
        // At 32 bits a row takes 2 * 4 + 3 = 11 bytes. The 0xEE filling stays in the three spare
        // bytes, so code that took rows as packed would read it as colour.
        bitmap.bytesPerRow = 2 * bytes + 3; // padded rows
        bitmap.bytes.assign(size_t(bitmap.bytesPerRow) * 2, 0xEE);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::copy(c.pixel.begin(), c.pixel.end(), bitmap.bytes.begin() + y * bitmap.bytesPerRow + x * bytes);
        auto* canvas = new Canvas;
        canvas->retain();
        nsimageToCanvas(&bitmap, canvas);
        ASSERT_EQ(canvas->width(), 2) << c.bitsPerPixel;
        EXPECT_EQ(pixelAt(canvas, 0, 0), c.expected) << c.bitsPerPixel;
        // The pixel in the second row comes out right only if bytesPerRow is used to step from row
        // to row.
        EXPECT_EQ(pixelAt(canvas, 1, 1), c.expected) << c.bitsPerPixel;

        // A bitmap whose rows would run past its bytes is not read.
        canvas->setSize(0, 0);
        // Four bytes are one more than the padding, so the last row loses picture data too. At 32
        // bits 18 bytes remain, while the last pixel ends at 11 + 8 = 19.
        bitmap.bytes.resize(bitmap.bytes.size() - 4);
        nsimageToCanvas(&bitmap, canvas);
        EXPECT_EQ(canvas->width(), 0) << c.bitsPerPixel;
        canvas->release();
    }
}

TEST_F(DocumentServicesTest, InDesignThumbnailAndMetadata)
{
    std::string jpeg = folder / "thumb.jpg";
    ASSERT_TRUE(run("convert -size 90x70 xc:'#00ff00' " + jpeg));
    std::string path = indesignFile("Poster.indd", jpeg, "Summer poster");
    writeText(folder / "Poster.xmp", xmpPacket("From the sidecar"));
    TitleListener listener;
    // Registered before the load, because the titles are announced with the first new preview and
    // would otherwise be missed.
    cache()->registerListener(&listener);
    auto* media = mediaFor<InDesignMedia>(indesign, path);
    ASSERT_EQ(media->load(true, true), 0);
    EXPECT_EQ(media->loadState, MediaPreviewOnlyLoaded);
    MediaPreview* preview = media->grabPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->mediaType, MediaTypeDocument);
    EXPECT_EQ(std::string(preview->videoCodec.asCString()), "ADOBE INDESIGN");
    // width and height are those of the embedded JPEG, which is smaller than the thumbnail limit.
    EXPECT_EQ(preview->width, 90);
    EXPECT_EQ(preview->height, 70);
    preview->release();

    // The entries of the sidecar, then those of the document, go with the new preview.
    ASSERT_TRUE(eventually([&] { return !listener.titles().empty(); }));
    EXPECT_EQ(listener.titles(), (std::vector<std::string> { "From the sidecar", "Summer poster" }));

    media->load(false, true);
    EXPECT_EQ(media->loadState, MediaLoaded);
    Canvas* picture = media->grabCanvas();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 90);
    // JPEG does not keep colours exactly, so the mask ignores the low four bits of red, green and
    // blue but compares alpha in full.
    EXPECT_EQ(pixelAt(picture, 45, 35) & 0xFFF0F0F0u, 0xFF00F000u);
    picture->release();
    cache()->unregisterListener(&listener, true);
    EXPECT_EQ(listener.titles().size(), 2u) << "a second load reads no metadata";
}

TEST_F(DocumentServicesTest, InDesignDocumentWithoutXMPShowsTheIcon)
{
    std::string path = folder / "Plain.indd";
    // Nine thousand equal bytes hold no XMP packet, so there is neither a thumbnail nor a title to
    // find.
    writeText(path, std::string(9000, 'x'));
    bool iconExists = fileIcon(String(path.c_str()), 256).has_value();
    auto* media = mediaFor<InDesignMedia>(indesign, path);
    media->load(false, true);
    ASSERT_EQ(media->loadState, iconExists ? MediaLoaded : MediaLoadFailed);
    if (iconExists) {
        Canvas* picture = media->grabCanvas();
        EXPECT_EQ(picture->width(), 256);
        EXPECT_EQ(picture->height(), 256);
        picture->release();
    }
}

TEST_F(DocumentServicesTest, DamagedInDesignDocumentsNeverCrash)
{
    std::string jpeg = folder / "thumb.jpg";
    ASSERT_TRUE(run("convert -size 64x64 plasma:fractal -seed 5 " + jpeg));
    std::string whole = readFile(indesignFile("Whole.indd", jpeg, "Whole"));
    // 15 is the length of the tag searched for, which makes this the position of the first base64
    // character.
    size_t thumbnailAt = whole.find("<xmpGImg:image>") + 15;
    std::string corrupted = whole;
    // 'A' is itself a base64 letter, so the text still decodes and the damage lands in the JPEG
    // bytes. The first 40 characters, 30 bytes of the picture, stay intact; after them every
    // seventh character is overwritten, up to 400.
    for (size_t i = thumbnailAt + 40; i < thumbnailAt + 400; i += 7)
        corrupted[i] = 'A';
    // The first ends inside the base64 text, with its element and packet left open. The second
    // keeps the eight header bytes and 16 zeros, with no packet.
    const std::pair<const char*, std::string> cases[] = {
        { "Cut.indd", whole.substr(0, thumbnailAt + 200) },
        { "Header.indd", whole.substr(0, 24) },
        { "Corrupted.indd", corrupted },
        { "Empty.indd", "" },
    };
    for (const auto& [name, bytes] : cases) {
        std::string path = folder / name;
        writeText(path, bytes);
        auto* media = mediaFor<InDesignMedia>(indesign, path);
        EXPECT_EQ(media->load(false, true), 0) << name;
        MediaPreview* preview = media->grabPreview();
        ASSERT_NE(preview, nullptr) << name;
        // Either result is accepted, since a damaged picture may decode in part and an icon may or
        // may not exist. What must hold is that state and content agree: loaded means a canvas
        // with some width, failed means the error preview.
        if (media->loadState == MediaLoaded) {
            Canvas* picture = media->grabCanvas();
            ASSERT_NE(picture, nullptr) << name;
            EXPECT_GT(picture->width(), 0) << name;
            picture->release();
        } else {
            EXPECT_EQ(media->loadState, MediaLoadFailed) << name;
            EXPECT_EQ(preview->mediaType, MediaTypeUnknown) << name;
        }
        preview->release();
        String info;
        EXPECT_TRUE(AppIntrospect::actionDidFinish(String("InDesignImport_0"), info)) << name;
    }
}

TEST_F(DocumentServicesTest, UnfinishedLoadsAreReportedOnceAtTheNextStart)
{
    // A service with a worker per processor gives its main-thread worker the index after them.
    std::string mainWorkerAction = "FolderSequenceImport_" + std::to_string(sysNProcessors());
    // The third name points into mainWorkerAction, so that string must outlive this table and stay
    // unchanged.
    const std::pair<const char*, std::function<MediaService*()>> services[] = {
        { "IWorksImport_0", [] { return new IWorksService; } },
        { "InDesignImport_0", [] { return new InDesignService; } },
        { mainWorkerAction.c_str(), [] { return new FolderSequenceService; } },
    };
    for (const auto& [action, make] : services) {
        // These lists are static and outlive each service, so they are emptied to make the counts
        // below start from zero.
        MediaServer::introspectFailledMedia.clear();
        MediaServer::introspectFailledMediaID.clear();
        // An action begun and never finished is what a process leaves behind when it ends in the
        // middle of a load.
        AppIntrospect::beginAction(String(action), String("/d/crashed.file"));
        // Constructing the service is enough to report the path; no media is requested from it.
        MediaService* service = make();
        ASSERT_EQ(MediaServer::introspectFailledMedia.size(), 1u) << action;
        EXPECT_EQ(std::string(MediaServer::introspectFailledMedia[0].asCString()), "/d/crashed.file");
        String info;
        EXPECT_TRUE(AppIntrospect::actionDidFinish(String(action), info)) << action;
        delete service;
        // A second start finds nothing left open under this name, so the list must still hold the
        // single path from the first.
        delete make();
        EXPECT_EQ(MediaServer::introspectFailledMedia.size(), 1u) << "reported once: " << action;
    }
}

} // namespace
