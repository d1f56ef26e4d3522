#include "media/FreeImageService.h"

namespace orvel {

// Its workers and loads arrive with the general image service.
FreeImageService::FreeImageService()
    : MediaService("FreeImageService")
{
}

} // namespace orvel
