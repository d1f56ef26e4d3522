#include "app/control/PreviewQuery.h"

#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/PreviewDB.h"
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
        if (request.contains("path")) {
            String path(request["path"].get<std::string>().c_str());
            answer["holds"] = cache->previewExists(path);
            // What the grid draws of it: the stored kind (3 for a failed read) and whether a
            // picture comes with it. Read from its shard, so that the look announces nothing.
            PreviewDB* shard = cache->urlToDB(path);
            if (MediaPreview* stored = shard ? shard->findPreview(path, nullptr) : nullptr) {
                answer["kind"] = stored->mediaType;
                answer["picture"] = stored->canvas != nullptr;
                stored->release();
            }
        }
        return answer;
    });
}

} // namespace orvel
