#include "core/XMLSourceTree.h"

#include <gtest/gtest.h>

using namespace orvel;

// Read to a depth, the elements below it are checked as well as the kept ones, and their
// parents say that they hold some.
TEST(XMLSourceTreeTest, ElementsBelowTheKeptDepthAreCheckedNotKept)
{
    const std::string document = "<a><b x=\"1\"><c><d/></c></b><e/></a>";
    struct Case {
        size_t keptDepth;
        std::vector<std::string> names;
    };
    for (const Case& test : { Case { 0, { "a" } }, Case { 1, { "a", "b", "e" } }, Case { 2, { "a", "b", "c", "e" } },
             Case { XMLSourceTree::everyDepth, { "a", "b", "c", "d", "e" } } }) {
        SCOPED_TRACE(test.keptDepth);
        XMLSourceTree tree;
        std::string reason;
        ASSERT_TRUE(tree.parse(document, reason, test.keptDepth)) << reason;
        std::vector<std::string> names;
        for (const XMLSourceTree::Element& element : tree.elements())
            names.push_back(element.name);
        EXPECT_EQ(names, test.names);
        // Whatever is kept keeps its bytes and links.
        const XMLSourceTree::Element& root = tree.element(tree.root());
        EXPECT_EQ(document.substr(root.begin, root.end - root.begin), document);
        EXPECT_EQ(root.holdsUnkept, test.keptDepth == 0);
        if (test.keptDepth == 1) {
            EXPECT_EQ(root.children, (std::vector<int> { 1, 2 }));
            EXPECT_EQ(document.substr(tree.element(1).begin, tree.element(1).end - tree.element(1).begin),
                "<b x=\"1\"><c><d/></c></b>");
            EXPECT_TRUE(tree.element(1).holdsUnkept);
            EXPECT_FALSE(tree.element(2).holdsUnkept);
        }
    }
    for (const char* broken : { "<a><b><c></d></b></a>", "<a><b><c x=\"1\" x=\"2\"/></b></a>", "<a><b><c>&bad;</c></b></a>",
             "<a><b><c>" }) {
        SCOPED_TRACE(broken);
        XMLSourceTree tree;
        std::string reason;
        EXPECT_FALSE(tree.parse(broken, reason, 1));
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(tree.elements().empty());
    }
}

// The children of an element are kept where the caller keeps them; below the others, a prefix
// used without its declaration is still found, and one declared by an element not kept, or by
// a kept one around it, is not taken for one.
TEST(XMLSourceTreeTest, ChildrenAreKeptWhereTheCallerKeepsThemAndPrefixesAreCheckedBelowTheRest)
{
    const std::string document = "<a xmlns:p=\"urn:p\"><keep><c><d/></c></keep><skip><c><d/></c></skip></a>";
    auto keepsChildren = [](const XMLSourceTree& tree, int element) {
        for (int at = element; at >= 0; at = tree.element(at).parent)
            if (tree.element(at).name == "skip")
                return false;
        return true;
    };
    XMLSourceTree tree;
    std::string reason;
    ASSERT_TRUE(tree.parse(document, reason, XMLSourceTree::everyDepth, keepsChildren)) << reason;
    std::vector<std::string> names;
    for (const XMLSourceTree::Element& element : tree.elements())
        names.push_back(element.name);
    EXPECT_EQ(names, (std::vector<std::string> { "a", "keep", "c", "d", "skip" }));
    EXPECT_TRUE(tree.element(4).holdsUnkept);
    EXPECT_FALSE(tree.element(1).holdsUnkept);
    EXPECT_TRUE(tree.everyUnkeptPrefixBound());

    const struct {
        const char* below;
        bool bound;
    } cases[] = {
        { "<p:c/>", true },
        { "<c p:x=\"1\"/>", true },
        { "<c xmlns:q=\"urn:q\"><d><q:e/></d></c>", true },
        { "<c xmlns:q=\"urn:q\"/><q:e/>", false },
        { "<q:c/>", false },
        { "<c><d q:x=\"1\"/></c>", false },
        { "<xml:c xmlns:r=\"urn:r\" r:x=\"1\"/>", true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.below);
        std::string text = std::string("<a xmlns:p=\"urn:p\"><skip>") + test.below + "</skip></a>";
        ASSERT_TRUE(tree.parse(text, reason, XMLSourceTree::everyDepth, keepsChildren)) << reason;
        EXPECT_EQ(tree.everyUnkeptPrefixBound(), test.bound);
    }
}
