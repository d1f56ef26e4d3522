/*
 * Table-driven checks of HTMLSourcePage: cutting a marked cell out of a template, putting user
 * text in place of a token, and escaping a value for a URL path, a script or a link address. The
 * tables call static functions on plain String values and compare the resulting bytes through
 * asCString. Page objects are built just in the UTF-8 test, from paths in a temporary folder. The
 * tests share no state, so they can run in any order.
 */
#include "platform/TemporaryFolder.h"
#include "core/FileSystemPath.h"
#include "webexport/HTMLSourcePage.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace orvel;

TEST(HTMLSourcePageTest, ExtractCellCutsTheFirstCell)
{
    struct Case {
        const char* text;
        int position;
        const char* cell;
        const char* rest;
    };
    // In the first row the begin marker stands at index 1. The cell goes to the out parameter and
    // both markers leave the text with it, so "az" remains and 1 is the place where the cell was.
    const Case cases[] = {
        { "a<B>cell</E>z", 1, "cell", "az" },
        { "<B></E>", 0, "", "" },
        { "a<B>one</E>b<B>two</E>c", 1, "one", "ab<B>two</E>c" },
        // End before begin: no cell, nothing removed, the begin marker's position.
        { "a</E>b<B>c", 6, "", "a</E>b<B>c" },
        { "a<B>no end", -1, "unchanged", "a<B>no end" },
        { "no begin</E>", -1, "unchanged", "no begin</E>" },
    };
    for (const Case& c : cases) {
        String text(c.text);
        // This start value tells an untouched cell from an emptied one: a missing marker returns
        // -1 and leaves the cell alone, while markers in the wrong order clear it.
        String cell("unchanged");
        EXPECT_EQ(HTMLSourcePage::extractCell(text, String("<B>"), String("</E>"), cell), c.position) << c.text;
        EXPECT_EQ(cell.asCString(), c.cell) << c.text;
        EXPECT_EQ(text.asCString(), c.rest) << c.text;
    }
}

TEST(HTMLSourcePageTest, UserTextsCannotAddMarkup)
{
    // The title token stands in element text and again in a single-quoted attribute, so one call
    // has to replace both places and escape both kinds of quote.
    const String page("<title><QF_TITLE></title><a href=\"<QF_URL>\" alt='<QF_TITLE>'>");
    struct Case {
        const char* value;
        const char* expected;
    };
    // Text that already looks escaped is escaped once more: the ampersand of "&lt;" becomes
    // "&amp;", so a visitor sees exactly the characters that were typed.
    const Case cases[] = {
        { "Holidays", "<title>Holidays</title><a href=\"x\" alt='Holidays'>" },
        { "<script>alert(1)</script>",
            "<title>&lt;script&gt;alert(1)&lt;/script&gt;</title><a href=\"x\" "
            "alt='&lt;script&gt;alert(1)&lt;/script&gt;'>" },
        { "\" onload=\"x", "<title>&quot; onload=&quot;x</title><a href=\"x\" alt='&quot; onload=&quot;x'>" },
        { "it's & more", "<title>it&#39;s &amp; more</title><a href=\"x\" alt='it&#39;s &amp; more'>" },
        { "&lt;", "<title>&amp;lt;</title><a href=\"x\" alt='&amp;lt;'>" },
        // A value holding the token itself is not replaced again.
        { "<QF_TITLE>", "<title>&lt;QF_TITLE&gt;</title><a href=\"x\" alt='&lt;QF_TITLE&gt;'>" },
        { "../../etc", "<title>../../etc</title><a href=\"x\" alt='../../etc'>" },
    };
    for (const Case& c : cases) {
        String text(page);
        HTMLSourcePage::replaceWithText(text, String("<QF_TITLE>"), String(c.value));
        // Filled in after the user text, whose angle brackets are escaped by then, so a value
        // cannot bring in a URL token of its own.
        text.replace(String("<QF_URL>"), String("x"));
        EXPECT_EQ(text.asCString(), c.expected) << c.value;
    }
}

TEST(HTMLSourcePageTest, ReadsUTF8AndAMissingFileIsEmpty)
{
    TemporaryFolder folder;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the page reads it.
    std::ofstream(folder / "page.html") << "<p>été <QF_TITLE></p>";
    HTMLSourcePage page(String((folder / "page.html").c_str()));
    EXPECT_EQ(page.asCString(), "<p>été <QF_TITLE></p>");
    HTMLSourcePage missing(String((folder / "none.html").c_str()));
    EXPECT_TRUE(missing.isEmpty());
}

// Links, scripts and addresses: each context has its own escape, and none lets a value out.
TEST(HTMLSourcePageTest, EscapesForLinksScriptsAndAddresses)
{
    struct Case {
        const char* value;
        const char* path;
        const char* script;
        const char* address;
    };
    const Case cases[] = {
        { "day_1.html", "day_1.html", "day_1.html", "day_1.html" },
        { "x#y?.jpg", "x%23y%3F.jpg", "x\\u0023y\\u003F.jpg", "x#y?.jpg" },
        { "a\"b c", "a%22b%20c", "a\\u0022b\\u0020c", "a&quot;b c" },
        { "été", "%C3%A9t%C3%A9", "\\u00E9t\\u00E9", "été" },
        { "</script>", "%3C%2Fscript%3E", "\\u003C\\u002Fscript\\u003E", "&lt;/script&gt;" },
        { "javascript:alert(1)", "javascript%3Aalert%281%29", "javascript\\u003Aalert\\u00281\\u0029", "" },
        { " JavaScript:x", "%20JavaScript%3Ax", "\\u0020JavaScript\\u003Ax", "" },
        { "data:text/html,x", "data%3Atext%2Fhtml%2Cx", "data\\u003Atext\\u002Fhtml\\u002Cx", "" },
        { "https://example.com/?a=1&b=2", "https%3A%2F%2Fexample.com%2F%3Fa%3D1%26b%3D2",
            "https\\u003A\\u002F\\u002Fexample.com\\u002F\\u003Fa\\u003D1\\u0026b\\u003D2",
            "https://example.com/?a=1&amp;b=2" },
        { "mailto:me@example.com", "mailto%3Ame%40example.com", "mailto\\u003Ame\\u0040example.com",
            "mailto:me@example.com" },
        { "../up/a:b", "..%2Fup%2Fa%3Ab", "..\\u002Fup\\u002Fa\\u003Ab", "../up/a:b" },
    };
    for (const Case& c : cases) {
        String value(c.value);
        EXPECT_EQ(HTMLSourcePage::escapedForURLPath(value).asCString(), c.path) << c.value;
        EXPECT_EQ(HTMLSourcePage::escapedForJavaScript(value).asCString(), c.script) << c.value;
        EXPECT_EQ(HTMLSourcePage::safeLinkAddress(value).asCString(), c.address) << c.value;
    }
    // A name that is not UTF-8 keeps its bytes in a link.
    EXPECT_EQ(HTMLSourcePage::escapedForURLPath(decodeFileSystemName("caf\xe9")).asCString(), "caf%E9");
}
