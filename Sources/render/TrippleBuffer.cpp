/*
 * Moves frames by swapping slot indices under the lock, so the three indices remain a permutation
 * of 0, 1 and 2 and no slot has two roles.
 */
#include "render/TrippleBuffer.h"

#include "core/Object.h"

#include <mutex>
#include <utility>

namespace orvel {

TrippleBuffer::TrippleBuffer(Object* a, Object* b, Object* c)
    : m_slots { a, b, c }
{
    for (Object* slot : m_slots)
        slot->retain();
}

TrippleBuffer::~TrippleBuffer()
{
    for (Object* slot : m_slots)
        slot->release();
}

Object* TrippleBuffer::workingBuffer()
{
    std::lock_guard guard(m_bufferLock);
    return slotObject(m_workingIndex);
}

void TrippleBuffer::setWorkingBufferReady()
{
    std::lock_guard guard(m_bufferLock);
    std::swap(m_workingIndex, m_readyIndex);
    m_newFrameReady = true;
}

Object* TrippleBuffer::requestReadyBuffer()
{
    std::lock_guard guard(m_bufferLock);
    // From working 0, ready 1, displayed 2, a finished frame gives 1, 0, 2 and this swap 1, 2, 0.
    if (m_newFrameReady) {
        std::swap(m_readyIndex, m_displayedIndex);
        m_anythingDisplayed = true;
        m_newFrameReady = false;
        return slotObject(m_displayedIndex);
    }
    return m_anythingDisplayed ? slotObject(m_displayedIndex) : nullptr;
}

} // namespace orvel
