#pragma once

#include "media/MediaService.h"

namespace orvel {

// The service of ordinary image files, read through FreeImage.
class FreeImageService : public MediaService {
public:
    FreeImageService();
};

} // namespace orvel
