/*
 * Keeps one canvas copy per URL id in two maps, reserved and free, with an id in at most one of
 * them. grab stamps a copy and reserves it, process moves aged copies to the free map and deletes
 * old ones, and reset repaints a copy in place. One lock guards both maps and the pixel copying.
 */
#include "media/BufferedPreviewCanvases.h"

#include "core/Timer.h"
#include "render/Canvas.h"

namespace orvel {

BufferedPreviewCanvases::BufferedPreviewCanvases(Clock clock)
    : m_clock(clock)
{
}

BufferedPreviewCanvases::~BufferedPreviewCanvases()
{
    for (auto* map : { &m_reserved, &m_free }) {
        for (auto& [urlID, copy] : *map)
            deleteObject(copy.canvas);
    }
}

BufferedPreviewCanvases& BufferedPreviewCanvases::shared()
{
    // Never destroyed: render ticks may still run while the process's statics go.
    static auto* canvases = new BufferedPreviewCanvases(&Timer::timeStamp);
    return *canvases;
}

// The plain pixel copy: One and Zero, every channel.
void BufferedPreviewCanvases::copyPixels(Canvas* source, Canvas* copy)
{
    if (source)
        copy->drawFull(source, 0, 0, BlendFunc::One, BlendFunc::Zero, 0xFFFFFFFFu);
}

// Copies pixels from source only for a new or recycled canvas; a copy already made for the id
// comes back as it is, and reset brings a new picture into it. Recycling draws on the free map
// alone, so a reserved copy is not repainted for another id.
Canvas* BufferedPreviewCanvases::grab(int urlID, Canvas* source)
{
    double now = m_clock();
    m_lock.lock();
    Canvas* canvas = nullptr;
    if (auto reserved = m_reserved.find(urlID); reserved != m_reserved.end()) {
        reserved->second.lastUse = now;
        canvas = reserved->second.canvas;
    } else if (auto kept = m_free.find(urlID); kept != m_free.end()) {
        canvas = kept->second.canvas;
        m_free.erase(kept);
        m_reserved[urlID] = { canvas, now };
    } else if (!m_free.empty()) {
        // The smallest id loses its copy.
        canvas = m_free.begin()->second.canvas;
        m_free.erase(m_free.begin());
        copyPixels(source, canvas);
        m_reserved[urlID] = { canvas, now };
    } else {
        canvas = new Canvas;
        if (source)
            canvas->setSize(source->width(), source->height());
        copyPixels(source, canvas);
        m_reserved[urlID] = { canvas, now };
    }
    m_lock.unlock();
    return canvas;
}

void BufferedPreviewCanvases::process()
{
    double now = m_clock();
    m_lock.lock();
    for (auto entry = m_reserved.begin(); entry != m_reserved.end();) {
        if (now - entry->second.lastUse >= reserveSeconds) {
            // The entry keeps its lastUse, so both limits count from the last grab: a copy grabbed
            // at 10.00 s is free at a tick at 10.05 s and may be deleted from 30.00 s on.
            m_free[entry->first] = entry->second;
            entry = m_reserved.erase(entry);
        } else {
            ++entry;
        }
    }
    Canvas* expired = nullptr;
    for (auto entry = m_free.begin(); entry != m_free.end(); ++entry) {
        if (now - entry->second.lastUse >= keepSeconds) {
            expired = entry->second.canvas;
            m_free.erase(entry);
            break;
        }
    }
    // The expired canvas is in neither map by now, so it can be deleted without holding up other
    // threads at the lock.
    m_lock.unlock();
    if (expired)
        deleteObject(expired);
}

void BufferedPreviewCanvases::reset(int urlID, Canvas* source)
{
    m_lock.lock();
    for (auto* map : { &m_reserved, &m_free }) {
        if (auto entry = map->find(urlID); entry != map->end())
            copyPixels(source, entry->second.canvas);
    }
    m_lock.unlock();
}

int BufferedPreviewCanvases::reservedCount()
{
    m_lock.lock();
    int count = int(m_reserved.size());
    m_lock.unlock();
    return count;
}

int BufferedPreviewCanvases::freeCount()
{
    m_lock.lock();
    int count = int(m_free.size());
    m_lock.unlock();
    return count;
}

} // namespace orvel
