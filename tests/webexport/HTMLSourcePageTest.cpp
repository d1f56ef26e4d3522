#include "platform/TemporaryFolder.h"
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
        String cell("unchanged");
        EXPECT_EQ(HTMLSourcePage::extractCell(text, String("<B>"), String("</E>"), cell), c.position) << c.text;
        EXPECT_EQ(cell.asCString(), c.cell) << c.text;
        EXPECT_EQ(text.asCString(), c.rest) << c.text;
    }
}

TEST(HTMLSourcePageTest, UserTextsCannotAddMarkup)
{
    const String page("<title><QF_TITLE></title><a href=\"<QF_URL>\" alt='<QF_TITLE>'>");
    struct Case {
        const char* value;
        const char* expected;
    };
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
        text.replace(String("<QF_URL>"), String("x"));
        EXPECT_EQ(text.asCString(), c.expected) << c.value;
    }
}

TEST(HTMLSourcePageTest, ReadsUTF8AndAMissingFileIsEmpty)
{
    TemporaryFolder folder;
    std::ofstream(folder / "page.html") << "<p>été <QF_TITLE></p>";
    HTMLSourcePage page(String((folder / "page.html").c_str()));
    EXPECT_EQ(page.asCString(), "<p>été <QF_TITLE></p>");
    HTMLSourcePage missing(String((folder / "none.html").c_str()));
    EXPECT_TRUE(missing.isEmpty());
}
