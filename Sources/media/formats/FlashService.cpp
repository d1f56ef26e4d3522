/*
 * Registers the "SWF" extension with the document service and allocates a FlashMedia only for URLs
 * whose extension passes urlToType.
 */
#include "media/formats/FlashService.h"

#include "media/formats/FlashMedia.h"

namespace orvel {

DocumentExtensionTable& FlashService::extensionTable()
{
    // Made on the first call, so the table already exists when the constructor passes it to the
    // base class.
    static DocumentExtensionTable table;
    return table;
}

FlashService::FlashService()
    : DocumentService("FlashService", extensionTable())
{
    m_table[String("SWF")] = String("Flash");
    reportUnfinishedLoads(FlashMedia::journalPrefix);
}

MediaType FlashService::urlToType(String url)
{
    return DocumentService::supportExt(url.pathExtension()) ? MediaTypeMovie : MediaTypeUnknown;
}

bool FlashService::supportExt(String extension)
{
    return extension == String("swf") && DocumentService::supportExt(extension);
}

ThreadedMedia* FlashService::allocMediaForURL(String url)
{
    if (urlToType(url) == MediaTypeUnknown)
        return nullptr;
    return adopt(new FlashMedia);
}

} // namespace orvel
