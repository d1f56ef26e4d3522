#include "ui/Clipboard.h"

#include "core/Object.h"

namespace orvel {

Object* Clipboard::clip = nullptr;
ClipboardSourceInfo Clipboard::clipSourceInfo = ClipboardFromProgram;
Lock Clipboard::lock;

void Clipboard::setClip(Object* object, ClipboardSourceInfo info)
{
    Object* previous = nullptr;
    lock.lock();
    if (object != clip) {
        previous = clip;
        clip = object ? object->retain() : nullptr;
        clipSourceInfo = info;
    }
    lock.unlock();
    // Outside the lock: the last reference may go, and a destructor must not meet it.
    if (previous)
        previous->release();
}

Object* Clipboard::currentClip(ClipboardSourceInfo* info)
{
    lock.lock();
    Object* object = clip ? clip->retain() : nullptr;
    if (info)
        *info = clipSourceInfo;
    lock.unlock();
    return object;
}

} // namespace orvel
