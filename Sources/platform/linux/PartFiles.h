#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace orvel {

// A copy, and a move to another file system, are written under a hidden part-file name beside
// their destination, ".NAME.copying-PID" or ".NAME.moving-PID", and renamed into place once
// whole. A run killed meanwhile leaves its part file behind: these tell such a leftover from
// anything else, which is never one. A name alone tells nothing (another program, or a user,
// may have named a file or a folder so): a plain file carries the writer's mark, an extended
// attribute, until it is in place, and only a marked plain file is ever taken away.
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

// Marks the part file open at `descriptor` as this process's; false where the file system keeps
// no extended attributes, and such a part file is never taken away. The mark goes, with
// `unmark`, once the file is in place under its own name.
bool mark(int descriptor);
void unmark(int descriptor);
// The name of the mark, which a copy never carries over from its original.
extern const char* const markName;

// Whether the entry `name` of `folder` is a plain file that a process of this program, now
// ended, marked as its part file: nobody's file.
bool isLeftoverAt(int folder, const char* name);
// Whether `name` of `folder` is a plain file that `writer` marked as its part file, or one that
// it made and ended before marking (empty, with a part file's first mode).
bool isPartFileAt(int folder, const char* name, int writer);

// Whether the folder's file system may be shared with other machines, whose copies into it no
// process id here tells of: nothing is taken away there.
bool maySpanMachines(int folder);

// Whether a copy or move into the folder looks for leftovers now: the first one in a run, and
// again once a minute has passed, so that a batch into one large folder does not list it for
// every file.
bool takeLookTurn(const std::string& folder, dev_t device, ino_t inode);

} // namespace PartFiles

} // namespace orvel
