#include "batch/FileFailureReasons.h"

#include "platform/linux/File.h"
#include "platform/linux/Language.h"

namespace orvel::FileFailureReasons {

namespace {

constexpr int sidecarStayedSlot = 482;
constexpr int nameTakenSlot = 483;
constexpr int stillInUseSlot = 484;

} // namespace

String nameTaken() { return tableText(nameTakenSlot); }

String stillInUse() { return tableText(stillInUseSlot); }

String sidecarStayed() { return tableText(sidecarStayedSlot); }

String whyNotPlacedAt(const String& destination) { return File::exists(destination) ? nameTaken() : String(); }

} // namespace orvel::FileFailureReasons
