#include "app/control/PreviewQuery.h"

#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "platform/linux/control/ControlCommands.h"

namespace orvel {

void PreviewQuery::add()
{
    ControlCommands::add("previews", [](const nlohmann::json&) -> nlohmann::json {
        MediaServer* server = MediaServer::server();
        MediaPreviewCache* cache = server ? server->previewCache() : nullptr;
        if (!cache)
            throw ControlError("no preview database");
        return { { "found", cache->previewsFound() }, { "stored", cache->previewsStored() } };
    });
}

} // namespace orvel
