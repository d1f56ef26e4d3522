#pragma once

#include <string>
#include <sys/types.h>

namespace e2e {

// A virtual X server of the test executable's own (Xvfb), so that the program under test
// has the screen, the keyboard focus and the pointer to itself whatever else runs beside it.
// Started at the first call, stopped when the executable ends.
class VirtualDisplay {
public:
    static VirtualDisplay& shared();
    // Before the first shared(): the display of $DISPLAY is used instead, and no server is
    // started (for tools run under xvfb-run).
    static void useCurrentDisplay();

    // ":N"
    const std::string& name() const { return m_name; }
    int width() const { return 1440; }
    int height() const { return 900; }

    ~VirtualDisplay();

private:
    VirtualDisplay();
    void startServer();

    pid_t m_server { -1 };
    std::string m_name;
};

} // namespace e2e
