#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/ThreadedMediaService.h"

#include <map>
#include <set>

namespace orvel {

class DocumentMedia;

// Folded extension to the display name of the document kind.
using DocumentExtensionTable = std::map<String, String, StringLess>;

// The base of the document services: a table of the extensions they take, no worker threads
// (every load runs on the main-thread worker), and the media they made until those are gone.
//
// The table is filled by the subclass's constructor before the service is registered and only
// read afterwards; disableExt must not run while loads are under way.
class DocumentService : public ThreadedMediaService {
public:
    ~DocumentService() override;

    MediaType urlToType(String url) override;
    bool supportExt(String extension) override;
    void disableExt(String extension) override;

    // The name the table gives the folded extension; empty when it has none.
    static String nameInTable(const DocumentExtensionTable& table, const String& extension);

    // A destroyed media tells its service.
    void forgetMedia(DocumentMedia*);

protected:
    DocumentService(String name, DocumentExtensionTable& table);
    // Records a media the subclass made for one of its paths.
    ThreadedMedia* adopt(DocumentMedia*);

    DocumentExtensionTable& m_table;

private:
    // The media server leaves the media it parks to their service at its end.
    Lock m_madeLock;
    std::set<DocumentMedia*> m_made;
};

} // namespace orvel
