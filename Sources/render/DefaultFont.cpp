/*
 * Builds each built-in font on first request and publishes it in an atomic slot. Later requests
 * read the slot without locking; the release store pairs with the acquire load, so readers see a
 * finished font.
 */
#include "render/DefaultFont.h"

#include "core/Lock.h"
#include "render/FontImage.h"
#include "resources/BuiltinFonts.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace orvel {

namespace {

std::array<std::atomic<Font*>, 2> defaultFonts {};

// Immortal: text may still be measured on another thread while statics are destroyed.
Lock& fontLock()
{
    static Lock& lock = *new Lock;
    return lock;
}

} // namespace

Font* GetDefaultFont(DefaultFont id)
{
    if (id != DefaultFontSmall && id != DefaultFontLarge)
        return nullptr;
    auto& slot = defaultFonts[size_t(id)];
    if (Font* font = slot.load(std::memory_order_acquire))
        return font;
    std::lock_guard guard(fontLock());
    // Another thread may have built the font during the wait for the lock.
    if (Font* font = slot.load(std::memory_order_acquire))
        return font;
    Font* font = new FontImage(id == DefaultFontSmall ? DefaultFont10Data : DefaultFont11Data, 0);
    slot.store(font, std::memory_order_release);
    return font;
}

} // namespace orvel
