/*
 * Registers three document extensions with their display names, and makes a new media object for a
 * URL only when its extension is supported.
 */
#include "media/formats/IWorksService.h"

#include "media/formats/IWorksMedia.h"

namespace orvel {

DocumentExtensionTable& IWorksService::extensionTable()
{
    // Built on the first call, so the constructor can already hand it to the base.
    static DocumentExtensionTable table;
    return table;
}

IWorksService::IWorksService()
    : DocumentService("IWorksService", extensionTable())
{
    m_table[String("KEY")] = String("Keynote");
    m_table[String("NUMBERS")] = String("Numbers");
    m_table[String("PAGES")] = String("Pages");
    reportUnfinishedLoads(IWorksMedia::journalPrefix);
}

ThreadedMedia* IWorksService::allocMediaForURL(String url)
{
    if (!supportExt(url.pathExtension()))
        return nullptr;
    return adopt(new IWorksMedia);
}

} // namespace orvel
