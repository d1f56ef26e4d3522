#include "media/formats/ImageToolkitService.h"

#include "core/FileSystemPath.h"
#include "media/ContentRefusalWords.h"
#include "media/FreeImageService.h"
#include "media/formats/ImageToolkitMedia.h"
#include "media/formats/DeclaredPageSize.h"
#include "metadata/PhotoshopThumbnail.h"
#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/SystemImageSource.h"
#include "platform/linux/SystemInfo.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace orvel {

namespace {

bool storesPhotoshopThumbnail(const String& path)
{
    std::vector<uint8_t> resource;
    return readPhotoshopThumbnailResource(path, resource);
}

// Folded extension to folded codec name.
std::map<String, String, StringLess>& extensionTable()
{
    static std::map<String, String, StringLess> table;
    return table;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// "public.jpeg" names the codec "jpeg", "com.adobe.photoshop-image" "adobe photoshop-image".
std::string codecOfIdentifier(const std::vector<std::string>& components)
{
    if (components.size() < 2)
        return components.front();
    const std::string& owner = components[components.size() - 2];
    const std::string& last = components.back();
    return owner == "public" ? last : owner + " " + last;
}

void addType(const SystemImageType& type)
{
    std::string identifier = type.identifier.substr(0, 511);
    if (identifier.empty())
        return;
    std::string extension = type.preferredExtension;
    std::vector<std::string> components = split(identifier, '.');
    std::string codec = codecOfIdentifier(components);
    if (extension.empty()) {
        // "com.canon.crw-raw-image" goes by "crw".
        std::string first = split(components.back(), '-').front();
        if (first.size() == 3)
            extension = first;
    }
    // An extension with a dot can never be a file's last one.
    if (extension.empty() || codec.empty() || extension.find('.') != std::string::npos)
        return;
    extensionTable()[ImageToolkitService::foldExtension(String(extension.c_str()))] =
        ImageToolkitService::foldExtension(String(codec.c_str()));
}

// Whether the file's first bytes begin a page that Ghostscript draws: "%PDF-" for PDF, "%!" or
// the binary header of DOS EPS files for PostScript.
bool startsAsPage(const std::string& path, bool pdf)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char head[5] {};
    size_t read = fread(head, 1, sizeof head, file);
    fclose(file);
    if (pdf)
        return read == 5 && std::memcmp(head, "%PDF-", 5) == 0;
    static const unsigned char dosEPS[4] = { 0xC5, 0xD0, 0xD3, 0xC6 };
    return (read >= 2 && head[0] == '%' && head[1] == '!') || (read >= 4 && std::memcmp(head, dosEPS, 4) == 0);
}

// A page drawn at the program's resolution whose pixels would need more memory than one decode
// may take: Ghostscript refuses such pages, and nothing could show them.
String pageSizeProblem(const std::string& path, bool pdf)
{
    std::optional<DeclaredPageSize::Size> page = pdf ? DeclaredPageSize::ofPDF(path) : DeclaredPageSize::ofEPS(path);
    if (!page)
        return String();
    double scale = double(ImageToolkitMedia::postScriptDPI) / 72.0;
    double width = std::ceil(page->width * scale);
    double height = std::ceil(page->height * scale);
    if (width * height * 4 <= double(DecodeMemoryBudget::largestDecodeBytes))
        return String();
    return ContentRefusalWords::tooLarge(int64_t(std::min(width, 1e15)), int64_t(std::min(height, 1e15)));
}

} // namespace

ImageToolkitService::ImageToolkitService()
    : ThreadedMediaService("ImageToolkitService", true)
{
    addFormats(SystemImageSource::readableTypes());
    addFormats(SystemImageSource::writableTypes());
    reportUnfinishedLoads("ImageToolkitImport_");
}

ImageToolkitService::~ImageToolkitService()
{
    deleteAllThreads();
    // Media handed to a worker went with it; the others are still parked in the server's map.
    std::set<ImageToolkitMedia*> remaining;
    m_madeLock.lock();
    remaining.swap(m_made);
    m_madeLock.unlock();
    for (ImageToolkitMedia* media : remaining) {
        media->service = nullptr;
        delete media;
    }
}

String ImageToolkitService::foldExtension(const String& extension)
{
    return FreeImageService::foldExtension(extension);
}

void ImageToolkitService::addFormats(const std::vector<SystemImageType>& types)
{
    for (const SystemImageType& type : types)
        addType(type);
    auto& table = extensionTable();
    table.erase(String("SR2"));
    // PDF pages take the road of EPS (Ghostscript), whatever the desktop's loaders list.
    for (const char* fixed : { "TIFF", "TIF", "JPG", "HDR", "EPS", "PDF" })
        table[String(fixed)] = String(fixed);
}

bool ImageToolkitService::supportExt(String extension)
{
    return extensionTable().count(foldExtension(extension)) != 0;
}

void ImageToolkitService::disableExt(String extension) { extensionTable().erase(foldExtension(extension)); }

MediaType ImageToolkitService::urlToType(String url)
{
    String extension = url.pathExtension();
    return !extension.isEmpty() && supportExt(extension) ? MediaTypeImage : MediaTypeUnknown;
}

// The file's header is asked what the first load of its preview will ask, so that a file whose
// picture cannot be shown is passed over with the reason rather than catalogued as unknown.
String ImageToolkitService::contentProblem(String url)
{
    std::string path = stringToPOSIX(url);
    String extension = foldExtension(url.pathExtension());
    if (extension == "PDF" || extension == "EPS") {
        if (!startsAsPage(path, extension == "PDF"))
            return ContentRefusalWords::unreadable();
        return pageSizeProblem(path, extension == "PDF");
    }
    SystemImageSource source(path);
    if (!source.hasImage())
        // A Photoshop file that no reader takes still shows the thumbnail it stores.
        return extension == "PSD" && storesPhotoshopThumbnail(url) ? String() : ContentRefusalWords::unreadable();
    auto drawn = ImageToolkitMedia::drawnSize(source.width(), source.height(), true, ImageToolkitMedia::highResSide);
    if (source.fitsDecodeAt(drawn.width, drawn.height))
        return String();
    if (source.refusal() == SystemImageSource::Refusal::tooLarge)
        return ContentRefusalWords::tooLarge(source.width(), source.height());
    return ContentRefusalWords::damaged(source.width(), source.height());
}

String ImageToolkitService::codecForExtension(const String& extension)
{
    const auto& table = extensionTable();
    auto found = table.find(foldExtension(extension));
    return found == table.end() ? String() : found->second;
}

ThreadedMedia* ImageToolkitService::allocMediaForURL(String url)
{
    if (codecForExtension(url.pathExtension()).isEmpty())
        return nullptr;
    auto* media = new ImageToolkitMedia;
    media->service = this;
    m_madeLock.lock();
    m_made.insert(media);
    m_madeLock.unlock();
    return media;
}

void ImageToolkitService::forgetMedia(ImageToolkitMedia* media)
{
    m_madeLock.lock();
    m_made.erase(media);
    m_madeLock.unlock();
}

Canvas* ImageToolkitService::createCanvasFromURL(String url)
{
    auto* canvas = new Canvas;
    canvas->retain();
    ImageToolkitMedia::loadImage(nullptr, url, canvas, false, -1, nullptr);
    if (canvas->width() > 0 && canvas->height() > 0)
        return canvas;
    canvas->release();
    return nullptr;
}

String ImageToolkitService::journalActionName(int workerIndex)
{
    return journalAction("ImageToolkitImport_", workerIndex);
}

} // namespace orvel
