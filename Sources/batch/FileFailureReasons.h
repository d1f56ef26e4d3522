#pragma once

#include "core/String.h"

namespace orvel {

// Why a batch job could not copy, move or rename a file, in the words its report shows.
namespace FileFailureReasons {

// A file of the destination's name is there already.
String nameTaken();
// The program still used the file when it was to move.
String stillInUse();
// The file moved, its sidecar did not.
String sidecarStayed();
// The file has a sidecar and one of its sidecar's name is at the destination already.
String sidecarNameTaken();
// The file is gone from where the job found it.
String vanished();
// Why `source` could not be copied or moved to `destination`, told right after the File
// operation that failed: empty when the program cannot tell.
String whyNotPlaced(const String& source, const String& destination);
// The reason for the system's error number `error` of a copy or a move of `source`.
String forSystemError(int error, const String& source);

} // namespace FileFailureReasons

} // namespace orvel
