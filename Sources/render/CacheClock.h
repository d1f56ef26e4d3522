#pragma once

#include "core/Timer.h"

#include <atomic>

namespace orvel {

// The clock by which a canvas cache stamps its entries' last use and judges their age.
// Tests replace it to drive the purge; null restores the program's clock.
class CacheClock {
public:
    using Source = double (*)();

    double now() const
    {
        Source source = m_source.load(std::memory_order_acquire);
        return source ? source() : Timer::timeStamp();
    }

    void set(Source source) { m_source.store(source, std::memory_order_release); }

private:
    std::atomic<Source> m_source { nullptr };
};

} // namespace orvel
