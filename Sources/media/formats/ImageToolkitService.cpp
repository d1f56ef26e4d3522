#include "media/formats/ImageToolkitService.h"

#include "media/AppIntrospect.h"
#include "media/formats/ImageToolkitMedia.h"
#include "platform/linux/SystemInfo.h"
#include "render/Canvas.h"

#include <map>
#include <string>

namespace orvel {

namespace {

// Folded extension to folded codec name.
std::map<String, String, StringLess>& supportedExt()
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
    supportedExt()[ImageToolkitService::foldExtension(String(extension.c_str()))] =
        ImageToolkitService::foldExtension(String(codec.c_str()));
}

} // namespace

ImageToolkitService::ImageToolkitService()
    : MediaService("ImageToolkitService")
{
    addFormats(SystemImageSource::readableTypes());
    addFormats(SystemImageSource::writableTypes());
    m_unfinishedLoads = collectUnfinishedLoads(sysNProcessors());
}

ImageToolkitService::~ImageToolkitService() = default;

String ImageToolkitService::foldExtension(const String& extension)
{
    std::vector<uint16_t> units(extension.units(), extension.units() + extension.length());
    for (uint16_t& unit : units)
        unit = String::foldedUnit(unit);
    return units.empty() ? String() : String(units.data(), int(units.size()));
}

void ImageToolkitService::addFormats(const std::vector<SystemImageType>& types)
{
    for (const SystemImageType& type : types)
        addType(type);
    auto& table = supportedExt();
    table.erase(String("SR2"));
    for (const char* fixed : { "TIFF", "TIF", "JPG", "HDR", "EPS" })
        table[String(fixed)] = String(fixed);
}

bool ImageToolkitService::supportExt(String extension)
{
    return supportedExt().count(foldExtension(extension)) != 0;
}

void ImageToolkitService::disableExt(String extension) { supportedExt().erase(foldExtension(extension)); }

MediaType ImageToolkitService::urlToType(String url)
{
    String extension = url.pathExtension();
    return !extension.isEmpty() && supportExt(extension) ? MediaTypeImage : MediaTypeUnknown;
}

String ImageToolkitService::codecForExtension(const String& extension)
{
    const auto& table = supportedExt();
    auto found = table.find(foldExtension(extension));
    return found == table.end() ? String() : found->second;
}

ImageToolkitMedia* ImageToolkitService::allocMediaForURL(String url)
{
    if (codecForExtension(url.pathExtension()).isEmpty())
        return nullptr;
    return new ImageToolkitMedia;
}

Media* ImageToolkitService::initMedia(String url, int flags)
{
    ImageToolkitMedia* media = allocMediaForURL(url);
    if (!media)
        return nullptr;
    media->url = url;
    media->loadState = MediaNotLoaded;
    media->requestFlags = flags;
    return media;
}

void ImageToolkitService::releaseMedia(Media* media)
{
    if (media->loadState == MediaLoaded)
        media->purge();
    delete media;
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
    return String(("ImageToolkitImport_" + std::to_string(workerIndex)).c_str());
}

std::vector<String> ImageToolkitService::collectUnfinishedLoads(int workerCount)
{
    std::vector<String> files;
    for (int index = 0; index < workerCount; ++index) {
        String action = journalActionName(index);
        String path;
        if (AppIntrospect::actionDidFinish(action, path))
            continue;
        files.push_back(path);
        AppIntrospect::finishAction(action);
    }
    return files;
}

} // namespace orvel
