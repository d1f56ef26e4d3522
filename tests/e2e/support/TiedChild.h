#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// Starts a process that the kernel kills when the test process ends, however it ends (a
// crash, or ctest's time-out): no program or X server of a test outlives it.
struct TiedChild {
    std::vector<std::string> arguments;
    // Replaces the whole environment.
    std::vector<std::string> environment;
    // Empty: the test's own.
    std::string workingFolder;
    // Standard output and error go there (appended); empty: /dev/null.
    std::string outputFile;
    // Stays open in the child under its own number; -1 for none.
    int inheritedDescriptor { -1 };

    // The child's pid; -1 when it could not be started.
    pid_t start() const;
};

} // namespace e2e
