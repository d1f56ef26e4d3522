/*
 * Holds one process-wide factory pointer, swapped atomically; make() returns null until setFactory
 * has stored a non-null one.
 */
#include "platform/linux/WindowContent.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<WindowContent::Factory> factory { nullptr };

} // namespace

void WindowContent::setFactory(Factory make)
{
    factory.store(make);
}

WindowContent* WindowContent::make()
{
    Factory make = factory.load();
    return make ? make() : nullptr;
}

} // namespace orvel
