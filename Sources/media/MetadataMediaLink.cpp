// Lets the metadata, below this layer, reach the media server: the paths of media IDs and the
// orientation its EXIF fields give a loaded media. Installed when the libraries load.

#include "media/Media.h"
#include "media/MediaServer.h"
#include "metadata/MediaLink.h"

namespace orvel {

namespace {

bool orientLoadedMedia(int urlID, int orientation)
{
    Media* media = MediaServer::server()->getMedia(urlID, MediaRequestLookupOnly);
    if (!media)
        return false;
    media->orientation = static_cast<SimpleRenderTransform>(orientation);
    media->broadcastChange();
    media->release();
    return true;
}

const bool installed = [] {
    MediaLink link;
    link.pathOfID = [](int urlID) { return MediaServer::server()->IDtoUrl(urlID); };
    link.orientLoadedMedia = orientLoadedMedia;
    installMediaLink(link);
    return true;
}();

} // namespace

} // namespace orvel
