#include "app/control/PreviewQuery.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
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
        if (request.contains("path")) {
            String path(request["path"].get<std::string>().c_str());
            answer["holds"] = cache->previewExists(path);
            // What the grid draws of it, from the file's media when one is loaded: the kind of
            // its preview (3 for a failed read) and whether a picture comes with it. Looked up
            // only, so that the look neither loads nor drops anything.
            Media* media = server->getMedia(server->urlToID(path, false), MediaRequestLookupOnly);
            if (MediaPreview* shown = media ? media->grabPreview() : nullptr) {
                answer["kind"] = shown->mediaType;
                answer["picture"] = shown->canvas != nullptr;
                shown->release();
            }
            if (media)
                media->release();
        }
        return answer;
    });
}

} // namespace orvel
