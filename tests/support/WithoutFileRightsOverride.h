#pragma once

// Takes from the calling thread, for its lifetime, the rights by which root reads and writes any
// file, so that a test run as root meets the refusals an ordinary user meets. Capabilities belong
// to a thread: threads it starts meanwhile inherit the narrower set; others keep theirs.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

class WithoutFileRightsOverride {
public:
    WithoutFileRightsOverride()
    {
        m_dropped = syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_dropped)
            return;
        __user_cap_data_struct narrowed[2] = { m_saved[0], m_saved[1] };
        narrowed[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_dropped = syscall(SYS_capset, &m_header, narrowed) == 0;
    }
    ~WithoutFileRightsOverride()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileRightsOverride(const WithoutFileRightsOverride&) = delete;
    WithoutFileRightsOverride& operator=(const WithoutFileRightsOverride&) = delete;

    bool dropped() const { return m_dropped; }

private:
    __user_cap_header_struct m_header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct m_saved[2] {};
    bool m_dropped = false;
};

} // namespace test_support
