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
// Why nothing could be put at `destination`, as far as the program can tell: empty when it
// cannot.
String whyNotPlacedAt(const String& destination);

} // namespace FileFailureReasons

} // namespace orvel
