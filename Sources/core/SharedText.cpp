/*
 * Keeps one process-wide copy of each text up to a limit and hands out its address; a holder past
 * the limit gets a copy of its own, marked by the low bit of its pointer. The lock guards the
 * table alone, not the holders. Table entries are never removed, so shared addresses can be read
 * without it.
 */
#include "core/SharedText.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace orvel {

namespace {

constexpr size_t sharedLimit = 4096;

// Never destroyed: holders in static objects still read their texts while the process exits.
struct SharedTexts {
    std::mutex lock;
    // The texts are held by pointer, so their addresses stay the same when the map rehashes.
    std::unordered_map<String, std::unique_ptr<String>, StringHash> texts;
};

SharedTexts& sharedTexts()
{
    static auto* texts = new SharedTexts;
    return *texts;
}

const String& emptyText()
{
    static const auto* empty = new String;
    return *empty;
}

String* keptCopy(const String& text) { return new String(text.units(), text.length()); }

} // namespace

SharedText::SharedText(const SharedText& other)
    : m_text(other.m_text)
{
    // Two holders with the same owned pointer would both delete it.
    if (isOwned())
        m_text = reinterpret_cast<uintptr_t>(keptCopy(*other.pointer())) | ownedMark;
}

SharedText& SharedText::operator=(const SharedText& other)
{
    if (this != &other)
        assign(other.text());
    return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept
{
    if (this != &other) {
        dropOwned();
        m_text = other.m_text;
        // Leaves `other` empty, so that its destructor does not delete the copy taken over.
        other.m_text = 0;
    }
    return *this;
}

const String& SharedText::text() const { return m_text ? *pointer() : emptyText(); }

void SharedText::assign(const String& text)
{
    // Found before the old value goes: `text` may be this holder's own copy.
    uintptr_t next = text.isEmpty() ? 0 : held(text);
    dropOwned();
    m_text = next;
}

uintptr_t SharedText::held(const String& text)
{
    SharedTexts& shared = sharedTexts();
    std::lock_guard guard(shared.lock);
    auto found = shared.texts.find(text);
    if (found != shared.texts.end())
        return reinterpret_cast<uintptr_t>(found->second.get());
    String* copy = keptCopy(text);
    // Tested after the lookup: texts already in the table are still shared once it is full, and
    // only new ones become owned.
    if (shared.texts.size() >= sharedLimit)
        return reinterpret_cast<uintptr_t>(copy) | ownedMark;
    shared.texts.emplace(*copy, std::unique_ptr<String>(copy));
    return reinterpret_cast<uintptr_t>(copy);
}

void SharedText::dropOwned()
{
    if (isOwned())
        delete pointer();
}

int SharedText::sharedCount()
{
    SharedTexts& shared = sharedTexts();
    std::lock_guard guard(shared.lock);
    return int(shared.texts.size());
}

} // namespace orvel
