#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// An XML document read without changing it: every element and attribute keeps the byte range it
// came from, so that an editor can replace one piece and leave every other byte as it was.
// Document type declarations are refused (no entity of the document's own is ever expanded);
// so are texts that are not well-formed.
class XMLSourceTree {
public:
    struct Attribute {
        std::string name;
        // With its entity and character references decoded.
        std::string value;
        // From the first byte of the name to the closing quote included.
        size_t begin { 0 };
        size_t end { 0 };
    };

    struct Element {
        std::string name;
        int parent { -1 };
        std::vector<int> children;
        std::vector<Attribute> attributes;
        // '<' of the start tag; one past its '>'.
        size_t begin { 0 };
        size_t startTagEnd { 0 };
        // '<' of the end tag and one past its '>'; both startTagEnd for an empty-element tag.
        size_t endTagBegin { 0 };
        size_t end { 0 };
        bool selfClosing { false };
        // Elements below it were read and checked but not kept (a parse to a depth).
        bool holdsUnkept { false };

        const Attribute* attribute(std::string_view attributeName) const;
    };

    static constexpr size_t everyDepth = size_t(-1);
    // Asked of each kept element as its start tag is read: whether its children are kept.
    using KeepsChildren = std::function<bool(const XMLSourceTree&, int element)>;

    // False, with the reason, when the text is not a well-formed document. Elements deeper than
    // `keptDepth` (the root's is 0), or below one whose children `keepsChildren` does not keep,
    // are checked as well, but not kept.
    bool parse(std::string_view source, std::string& reason, size_t keptDepth = everyDepth,
        const KeepsChildren& keepsChildren = {});
    // Whether every prefix of the elements not kept, and of their attributes, is declared where
    // it is used (the kept ones tell through `namespaceOf`).
    bool everyUnkeptPrefixBound() const { return m_unkeptPrefixesBound; }

    const std::vector<Element>& elements() const { return m_elements; }
    const Element& element(int index) const { return m_elements[size_t(index)]; }
    int root() const { return m_elements.empty() ? -1 : 0; }

    // The namespace the prefix stands for at the element ("xml" is built in); empty when unbound.
    std::string namespaceOf(int elementIndex, std::string_view prefix) const;
    // The namespace and the local part of an element's or attribute's qualified name.
    std::string namespaceOfName(int elementIndex, std::string_view qualifiedName, bool isAttribute) const;
    // Whether the element's name is the local name in the namespace.
    bool isNamed(int elementIndex, std::string_view namespaceURI, std::string_view localName) const;
    static std::string_view prefixOf(std::string_view qualifiedName);
    static std::string_view localNameOf(std::string_view qualifiedName);

    // Text and attribute values with the five markup characters written as references.
    static std::string escaped(std::string_view text, bool forAttribute);

private:
    bool fail(std::string& reason, const char* what, size_t at);

    std::vector<Element> m_elements;
    bool m_unkeptPrefixesBound { true };
};

} // namespace orvel
