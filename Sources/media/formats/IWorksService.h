#pragma once

#include "media/formats/DocumentService.h"

namespace orvel {

// Keynote, Numbers and Pages documents, by extension in any letter case.
class IWorksService : public DocumentService {
public:
    IWorksService();

    ThreadedMedia* allocMediaForURL(String url) override;

    // Process-wide: folded extension to the document kind's name.
    static DocumentExtensionTable& extensionTable();
};

} // namespace orvel
