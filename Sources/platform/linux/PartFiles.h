#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace orvel {

// A copy, and a move to another file system, are written under a hidden part-file name beside
// their destination, ".NAME.copying-PID" or ".NAME.moving-PID", and renamed into place once
// whole. A run killed meanwhile leaves its part file behind: these tell such a leftover from
// anything else, which is never one.
namespace PartFiles {

// The part file of this process for `name` on its way in for `purpose` ("copying", "moving"),
// within the longest name a folder takes.
std::string nameBeside(const std::string& name, const char* purpose);

// The process id a part file's name holds; 0 for a name of any other form.
int writerOf(std::string_view name);

// Whether the process `pid` runs and is this program (its executable or its name is ours): its
// part files may be in use. A process id that another program took since is not ours; where
// nothing can be told, the process counts as ours.
bool isRunningProcessOfThisProgram(int pid);

// Whether the entry `name` is a part file whose writer no longer runs: nobody's file.
bool isLeftover(std::string_view name);

// Whether a copy or move into the folder looks for leftovers now: the first one in a run, and
// again once a minute has passed, so that a batch into one large folder does not list it for
// every file.
bool takeLookTurn(const std::string& folder, dev_t device, ino_t inode);

} // namespace PartFiles

} // namespace orvel
