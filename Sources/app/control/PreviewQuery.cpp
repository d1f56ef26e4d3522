#include "app/control/PreviewQuery.h"

#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "platform/linux/control/ControlCommands.h"

namespace orvel {

void PreviewQuery::add()
{
    ControlCommands::add("previews", [](const nlohmann::json& request) -> nlohmann::json {
        MediaServer* server = MediaServer::server();
        MediaPreviewCache* cache = server ? server->previewCache() : nullptr;
        if (!cache)
            throw ControlError("no preview database");
        nlohmann::json answer { { "found", cache->previewsFound() }, { "stored", cache->previewsStored() },
            { "lastStoreTime", cache->lastStoreTime() } };
        // Whether the cache holds a preview of that file.
        if (request.contains("path"))
            answer["holds"] = cache->previewExists(String(request["path"].get<std::string>().c_str()));
        return answer;
    });
}

} // namespace orvel
