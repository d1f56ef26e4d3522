#pragma once

#include "core/Lock.h"

#include <array>

namespace orvel {

class Object;

// Hands frames from one producer thread to one consumer thread without either waiting for the
// other. Of three slots the producer fills the working one, the consumer shows the displayed
// one, and the ready one holding the newest finished frame is the only one that changes
// hands: the producer exchanges it with its working slot, the consumer with its displayed
// slot, each exchange under the buffer lock. A frame finished before the consumer took the
// previous one replaces it; the older one is dropped.
class TrippleBuffer {
public:
    // Each slot object is retained until the buffer is destroyed.
    TrippleBuffer(Object* a, Object* b, Object* c);
    virtual ~TrippleBuffer();

    TrippleBuffer(const TrippleBuffer&) = delete;
    TrippleBuffer& operator=(const TrippleBuffer&) = delete;

    // The newest finished frame, or the one last handed over when nothing new was finished;
    // null until the producer finished a frame. Not retained: the consumer may use it until
    // its next request.
    virtual Object* requestReadyBuffer();
    // The producer's slot; not retained, and the producer's own until it calls
    // setWorkingBufferReady().
    virtual Object* workingBuffer();
    // Hands the working slot's frame over and gives the producer the slot it replaces.
    virtual void setWorkingBufferReady();

protected:
    Object* slotObject(int index) const { return m_slots[index]; }

    int m_workingIndex { 0 };
    int m_displayedIndex { 2 };
    int m_readyIndex { 1 };
    std::array<Object*, 3> m_slots;
    Lock m_bufferLock;
    bool m_newFrameReady { false };
    bool m_anythingDisplayed { false };
};

} // namespace orvel
