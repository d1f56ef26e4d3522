#include "app/PendingSubsystems.h"

namespace orvel {

void RawImageService::disableExt(String) { }

} // namespace orvel
