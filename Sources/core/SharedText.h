#pragma once

#include "core/String.h"

#include <cstdint>

namespace orvel {

// A text of a small set that many objects carry (the codec names of catalogue items), held as
// one pointer. The first few thousand distinct texts are kept once for the process; past that
// (a file of made-up names) each holder owns a copy of its own, so that outside data cannot
// grow the shared set without bound. Reads as a const String&; empty is the null pointer.
class SharedText {
public:
    SharedText() = default;
    SharedText(const String& text) { assign(text); }
    SharedText(const char* utf8) { assign(String(utf8)); }
    SharedText(const SharedText& other);
    SharedText(SharedText&& other) noexcept
        : m_text(other.m_text)
    {
        other.m_text = 0;
    }
    ~SharedText() { dropOwned(); }

    SharedText& operator=(const SharedText& other);
    SharedText& operator=(SharedText&& other) noexcept;
    SharedText& operator=(const String& text)
    {
        assign(text);
        return *this;
    }
    SharedText& operator=(const char* utf8) { return *this = String(utf8); }

    const String& text() const;
    operator const String&() const { return text(); }
    bool isEmpty() const { return m_text == 0; }
    bool isSmaller(const String& other) const { return text().isSmaller(other); }
    // Kept at its own length already.
    void compact() { }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.text() == b.text(); }
    friend bool operator==(const SharedText& a, const String& b) { return a.text() == b; }

    // The number of texts kept for the process.
    static int sharedCount();

private:
    // The low bit marks a copy that this holder owns.
    static constexpr uintptr_t ownedMark = 1;

    void assign(const String& text);
    // The shared copy of a text that is not empty, or a new owned one.
    static uintptr_t held(const String& text);
    void dropOwned();
    bool isOwned() const { return (m_text & ownedMark) != 0; }
    const String* pointer() const { return reinterpret_cast<const String*>(m_text & ~ownedMark); }

    uintptr_t m_text { 0 };
};

} // namespace orvel
