/*
 * Registers the INDD extension under its document kind and makes a media for a path whose
 * extension is supported.
 */
#include "media/formats/InDesignService.h"

#include "media/formats/InDesignMedia.h"

namespace orvel {

DocumentExtensionTable& InDesignService::extensionTable()
{
    // Built on the first call, so the media and service constructors can use it in either order.
    static DocumentExtensionTable table;
    return table;
}

InDesignService::InDesignService()
    : DocumentService("InDesignService", extensionTable())
{
    m_table[String("INDD")] = String("ADOBE INDESIGN");
    reportUnfinishedLoads(InDesignMedia::journalPrefix);
}

ThreadedMedia* InDesignService::allocMediaForURL(String url)
{
    if (!supportExt(url.pathExtension()))
        return nullptr;
    return adopt(new InDesignMedia);
}

} // namespace orvel
