/*
 * Answers which extensions a document service takes from a table shared by reference with its
 * subclass, and tracks the media made until each is destroyed. Media enter the set through adopt
 * and leave it through forgetMedia, both under one lock.
 */
#include "media/formats/DocumentService.h"

#include "media/FreeImageService.h"
#include "media/formats/DocumentMedia.h"

namespace orvel {

DocumentService::DocumentService(String name, DocumentExtensionTable& table)
    : ThreadedMediaService(name, false)
    , m_table(table)
{
}

DocumentService::~DocumentService()
{
    // Must come first: media deleted along with the workers call forgetMedia, which needs the set
    // and its lock.
    deleteAllThreads();
    std::set<DocumentMedia*> remaining;
    m_madeLock.lock();
    // Emptied by a swap, so the deletions below run without the lock.
    remaining.swap(m_made);
    m_madeLock.unlock();
    for (DocumentMedia* media : remaining) {
        // Stops the media's destructor from calling back into this service.
        media->service = nullptr;
        delete media;
    }
}

bool DocumentService::supportExt(String extension)
{
    return m_table.count(FreeImageService::foldExtension(extension)) != 0;
}

void DocumentService::disableExt(String extension) { m_table.erase(FreeImageService::foldExtension(extension)); }

MediaType DocumentService::urlToType(String url)
{
    return supportExt(url.pathExtension()) ? MediaTypeDocument : MediaTypeUnknown;
}

String DocumentService::nameInTable(const DocumentExtensionTable& table, const String& extension)
{
    auto found = table.find(FreeImageService::foldExtension(extension));
    return found == table.end() ? String() : found->second;
}

ThreadedMedia* DocumentService::adopt(DocumentMedia* media)
{
    media->service = this;
    m_madeLock.lock();
    m_made.insert(media);
    m_madeLock.unlock();
    return media;
}

void DocumentService::forgetMedia(DocumentMedia* media)
{
    m_madeLock.lock();
    m_made.erase(media);
    m_madeLock.unlock();
}

} // namespace orvel
