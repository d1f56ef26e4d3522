#include "core/Windows1252.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

TEST(Windows1252Test, EveryByteKeepsItsMeaning)
{
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        { "plain", "plain" },
        { "G\xE4rten", "G\xC3\xA4rten" },
        { "\xFF", "\xC3\xBF" },
        // The printable characters of 0x80..0x9F.
        { "\x80\x85\x99\x9F", "\xE2\x82\xAC\xE2\x80\xA6\xE2\x84\xA2\xC5\xB8" },
        // The bytes the page leaves undefined stay the Latin-1 controls.
        { "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D" },
        { std::string("a\0b", 3), std::string("a\0b", 3) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(windows1252ToUTF8(c.bytes.data(), c.bytes.size()), c.utf8) << c.bytes;
}

TEST(Windows1252Test, UndeclaredTextIsUTF8WhenItCanBe)
{
    const std::string utf8 = "G\xC3\xA4rten";
    EXPECT_EQ(undeclaredTextAsUTF8(utf8.data(), utf8.size()), utf8);
    const std::string latin = "G\xE4rten";
    EXPECT_EQ(undeclaredTextAsUTF8(latin.data(), latin.size()), utf8);
    // A lead byte without its continuation is no UTF-8: the whole text is read as 1252.
    const std::string cut = "\xC3\xA4 \xC3";
    EXPECT_EQ(undeclaredTextAsUTF8(cut.data(), cut.size()), "\xC3\x83\xC2\xA4 \xC3\x83");
}

} // namespace
