/*
 * Checks that translateTextValue picks the section for currentLanguageFolder, escapes it and turns
 * line breaks into br elements. One run serves the whole table, because only its language changes
 * between rows.
 */
#include "WebExportTestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;

// The current language's section of a user text, escaped, with its line breaks as "<br/>".
TEST(HTMLTextTranslationTest, SectionsEscapingAndLineBreaks)
{
    WebExportFixture f;
    HTMLExportThread* run = f.run({});
    struct Case {
        const char* language;
        const char* text;
        const char* expected;
    };
    // Language tags match in either case and the section is trimmed. "[note]" stays as text where
    // no language tag precedes it, but "[b]" ends the "[en]" section before it, leaving "A".
    // Without a section for "de" the whole text comes back, tags included. "\r\n" counts as one
    // break.
    const Case cases[] = {
        { "en", "[en]Sunset over the bay[fr]Coucher de soleil", "Sunset over the bay" },
        { "fr", "[en]Sunset over the bay[fr]Coucher de soleil", "Coucher de soleil" },
        { "en", "[EN]Hello[fr]Bonjour", "Hello" },
        { "en", "[en] Hello \n[fr]Bonjour", "Hello" },
        { "en", "Hello[note]", "Hello[note]" },
        { "en", "[en]A [b] C[fr]D", "A" },
        { "en", "one\r\ntwo\rthree\nfour", "one<br/>two<br/>three<br/>four" },
        { "en", "", "" },
        { "de", "[en]A[fr]B", "[en]A[fr]B" },
        { "en", "a [unclosed", "a [unclosed" },
        // Markup in a user text is text.
        { "en", "[en]<img src=x onerror=\"alert(1)\">[fr]x", "&lt;img src=x onerror=&quot;alert(1)&quot;&gt;" },
        { "en", "Tom & \"Jerry\"\nlines", "Tom &amp; &quot;Jerry&quot;<br/>lines" },
    };
    for (const Case& c : cases) {
        run->currentLanguageFolder = c.language;
        EXPECT_EQ(run->translateTextValue(String(c.text)).asCString(), c.expected) << c.language << " " << c.text;
    }
    run->release();
}
