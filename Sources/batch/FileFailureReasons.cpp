/*
 * Turns system error numbers into the texts a report shows. whyNotPlaced reads the number the last
 * File operation left and hands it to forSystemError, which picks a known text or falls back to
 * the system's.
 */
#include "batch/FileFailureReasons.h"

#include "platform/linux/File.h"
#include "platform/linux/Language.h"

#include <cerrno>
#include <cstring>

namespace orvel::FileFailureReasons {

namespace {

constexpr int sidecarStayedSlot = 482;
constexpr int nameTakenSlot = 483;
constexpr int stillInUseSlot = 484;
constexpr int readOnlySlot = 479;
constexpr int noSpaceSlot = 480;
constexpr int notAllowedSlot = 481;
constexpr int vanishedSlot = 486;

} // namespace

String nameTaken() { return tableText(nameTakenSlot); }

String stillInUse() { return tableText(stillInUseSlot); }

String sidecarStayed() { return tableText(sidecarStayedSlot); }

String vanished() { return tableText(vanishedSlot); }

String sidecarNameTaken()
{
    return localized("A sidecar of that name is there already", "Un fichier annexe de ce nom s'y trouve déjà",
        "Dort liegt bereits eine Begleitdatei dieses Namens");
}

String forSystemError(int error, const String& source)
{
    switch (error) {
    case 0:
        return String();
    case EEXIST:
        return nameTaken();
    case EACCES:
    case EPERM:
        return tableText(notAllowedSlot);
    case ENOSPC:
    case EDQUOT:
        return tableText(noSpaceSlot);
    case EROFS:
        return tableText(readOnlySlot);
    case ENOENT:
        // ENOENT can also mean that the destination's folder is missing, so the source is called
        // vanished only when it is really gone; otherwise the system's text is used.
        if (!File::exists(source))
            return vanished();
        break;
    default:
        break;
    }
    // The system's own words; strerror_r, as jobs run on threads of their own.
    char buffer[256];
    return String(strerror_r(error, buffer, sizeof buffer));
}

String whyNotPlaced(const String& source, const String& destination)
{
    // The number is read before the existence test on the destination, as a further File call
    // might replace it.
    String reason = forSystemError(File::lastFailure(), source);
    // Without an error number, a file at the destination is taken as the cause; without that
    // either, the empty reason goes back.
    if (reason.isEmpty() && File::exists(destination))
        return nameTaken();
    return reason;
}

} // namespace orvel::FileFailureReasons
