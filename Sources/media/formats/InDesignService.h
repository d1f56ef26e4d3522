#pragma once

#include "media/formats/DocumentService.h"

namespace orvel {

// InDesign documents, by extension in any letter case.
class InDesignService : public DocumentService {
public:
    InDesignService();

    ThreadedMedia* allocMediaForURL(String url) override;

    // Process-wide: folded extension to the document kind's name.
    static DocumentExtensionTable& extensionTable();
};

} // namespace orvel
