#pragma once

namespace orvel {

// The program's one clock, and a stopwatch read against it.
//
// A Timer value starts stopped with nothing elapsed. Its fields are plain: a Timer shared
// between threads needs its owner's lock.
class Timer {
public:
    // Monotonic seconds; only differences between stamps mean anything.
    static double timeStamp();
    // The same clock read at the resolution of the system's tick (a few milliseconds), at a
    // fraction of the cost: for deadlines checked very often.
    static double coarseTimeStamp();

    void start()
    {
        m_start = timeStamp();
        m_stopped = false;
    }

    void stop()
    {
        if (isRunning())
            m_elapsed = timeStamp() - m_start;
        m_stopped = true;
    }

    void restart()
    {
        stop();
        start();
    }

    // Holds the elapsed time until `resume()`.
    void pause()
    {
        if (isRunning())
            m_elapsed = timeStamp() - m_start;
        m_paused = true;
    }

    // Carries on from the held elapsed time.
    void resume()
    {
        if (!m_paused)
            return;
        m_paused = false;
        if (!m_stopped)
            m_start = timeStamp() - m_elapsed;
    }

    double elapsed() const { return isRunning() ? timeStamp() - m_start : m_elapsed; }

    bool isRunning() const { return !m_stopped && !m_paused; }
    bool isStopped() const { return m_stopped; }
    bool isPaused() const { return m_paused; }

private:
    double m_start { 0.0 };
    double m_elapsed { 0.0 };
    bool m_stopped { true };
    bool m_paused { false };
};

} // namespace orvel
