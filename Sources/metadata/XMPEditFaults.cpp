/*
 * Holds at most one armed edit behind a mutex, with an atomic flag beside it that lets applyArmed
 * return without locking when nothing is armed.
 */
#include "metadata/XMPEditFaults.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace orvel {

namespace {

struct ArmedEdit {
    XMPPropertyName name;
    std::string value;
};

std::mutex armedMutex;
std::optional<ArmedEdit> armed;
// Read without the mutex on every edit: nothing is armed outside tests.
std::atomic<bool> anyArmed { false };

} // namespace

void XMPEditFaults::alsoSetNext(XMPPropertyName name, std::string value)
{
    std::lock_guard guard(armedMutex);
    armed = ArmedEdit { std::move(name), std::move(value) };
    anyArmed = true;
}

void XMPEditFaults::clear()
{
    std::lock_guard guard(armedMutex);
    armed.reset();
    anyArmed = false;
}

void XMPEditFaults::applyArmed(XMPPacketEditor& editor)
{
    if (!anyArmed.load(std::memory_order_relaxed))
        return;
    // Swapped out under the lock, so of two threads that both saw the flag only one gets the edit;
    // the editor then runs with the mutex released.
    std::optional<ArmedEdit> edit;
    {
        std::lock_guard guard(armedMutex);
        edit.swap(armed);
        anyArmed = false;
    }
    if (edit)
        editor.setSimple(edit->name, edit->value);
}

} // namespace orvel
