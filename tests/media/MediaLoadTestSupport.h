#pragma once

#include "render/RenderContext.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvel {

// A recording stand-in for a window's drawing context.
class DrawnCanvases : public RenderContext {
public:
    void drawCanvas(Canvas* canvas, float, float, float, float width, float height, Color, Color,
        SimpleRenderTransform, float, float, float, bool) override
    {
        drawn.push_back({ canvas, width, height });
    }
    struct Drawn {
        Canvas* canvas;
        float width;
        float height;
    };
    std::vector<Drawn> drawn;
};

// A named pipe standing in for an image: the worker that opens it waits inside its load until
// the test lets it go (the open then fails the load).
class PipeGate {
public:
    explicit PipeGate(std::string path)
        : m_path(std::move(path))
    {
        m_made = mkfifo(m_path.c_str(), 0600) == 0;
    }
    ~PipeGate() { open(); }
    bool made() const { return m_made; }
    // Lets a waiting reader through; nothing when none waits.
    void open()
    {
        int end = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        if (end >= 0)
            close(end);
    }

private:
    std::string m_path;
    bool m_made;
};

} // namespace orvel
