#include "media/FreeImageService.h"

namespace orvel {

// Its workers and loads arrive with the general image service.
FreeImageService::FreeImageService() = default;

} // namespace orvel
