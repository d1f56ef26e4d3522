/*
 * Fills the format menus from the media server's lists and routes each movie format to the service
 * that handles it. The conversion flag picks between two families of server and service calls, so
 * a caller has to pass the flag that belongs to the list its format came from. Without a media
 * server the menus are empty and no service is found.
 */
#include "batch/OutputFormatControls.h"

#include "core/NumberText.h"
#include "media/MediaServer.h"
#include "media/MediaService.h"
#include "media/MediaType.h"
#include "ui/RootView.h"
#include "ui/Slider.h"
#include "ui/TextField.h"

#include <string>

namespace orvel {

namespace {

void addItems(std::vector<MenuItem>& items, const std::set<String, StringLess>& names)
{
    // Ids carry on from the items already there, and names follow the set's sorted order.
    for (const String& name : names)
        items.emplace_back(int(items.size()), name, false, 0, 0, orvel_LanguageAny);
}

} // namespace

std::vector<MenuItem> imageFormatItems()
{
    std::vector<MenuItem> items;
    if (MediaServer* server = MediaServer::existingServer()) {
        std::set<String, StringLess> names;
        server->mediaOutputListForType(MediaTypeImage, names);
        addItems(items, names);
    }
    return items;
}

std::vector<MenuItem> movieFormatItems(std::set<String, StringLess>& conversionFormats)
{
    std::vector<MenuItem> items;
    if (MediaServer* server = MediaServer::existingServer()) {
        std::set<String, StringLess> names;
        server->mediaOutputListForType(MediaTypeMovie, names);
        addItems(items, names);
        server->mediaConvertListForType(MediaTypeMovie, conversionFormats);
        // With three export formats the conversion items start at id 3, so an id alone tells which
        // list it came from.
        addItems(items, conversionFormats);
    }
    return items;
}

MediaService* movieFormatService(const String& format, bool conversion)
{
    MediaServer* server = MediaServer::existingServer();
    if (!server)
        return nullptr;
    // A conversion is looked up by source and target, and the source is always "mov".
    return conversion ? server->findServiceForMovieConvert(String("mov"), format)
                      : server->findServiceForMovieExport(format);
}

bool movieFormatHasSettings(const String& format, bool conversion)
{
    MediaService* service = movieFormatService(format, conversion);
    return service
        && (conversion ? service->hasMovieConvertUserSettings(format) : service->hasMovieExportUserSettings(format));
}

MediaAbstractOptions* askMovieFormatSettings(RootView* root, const String& format, bool conversion,
    MediaAbstractOptions* current, MessageHandler* handler, bool& answersLater)
{
    // Cleared first, so every return but the floating dialog's leaves it false.
    answersLater = false;
    MediaService* service = movieFormatService(format, conversion);
    if (!service)
        return nullptr;
    // The floating dialog is tried first. Its null return is no cancellation, so callers must read
    // answersLater before judging the result.
    if (service->showMovieSettingsDialog(root, format, conversion, current, handler)) {
        answersLater = true;
        return nullptr;
    }
    return conversion ? service->askMovieConvertUserSettings(root, format, current)
                      : service->askMovieExportUserSettings(root, format, current);
}

void showQualityInField(Slider* quality, TextField* percent)
{
    // The cast drops the fraction: 0.856 shows as 85.
    auto whole = (long long)(quality->doubleValue(0) * 100.0);
    percent->setStringValue(String(std::to_string(whole).c_str()), 0, false);
}

void takeQualityFromField(TextField* percent, Slider* quality)
{
    // The reverse scale: 85 in the field sets 0.85.
    quality->setDoubleValue(parseDouble(percent->stringValue(0).asCString()) * 0.01, 0, false);
}

} // namespace orvel
