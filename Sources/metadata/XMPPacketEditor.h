#pragma once

#include "core/XMLSourceTree.h"

#include <map>
#include <string_view>
#include <string>
#include <vector>

namespace orvel {

// A property of a packet: a top-level one, or a field of a top-level struct.
struct XMPPropertyName {
    std::string namespaceURI;
    std::string prefix;
    std::string localName;
    // Empty for a top-level property.
    std::string structNamespaceURI;
    std::string structPrefix;
    std::string structLocalName;

    bool isStructField() const { return !structLocalName.empty(); }
};

// Edits the properties of an XMP packet in its text: each edit replaces the bytes of the
// properties it names and leaves every other byte of the packet as it was, whatever other
// programs put there (several descriptions, the same property twice, their own namespaces and
// layout). The packet's size is kept where its padding allows.
class XMPPacketEditor {
public:
    enum class ArrayKind { Bag, Seq };

    // A packet read from a file or a sidecar. False, with the reason, when it is no well-formed
    // UTF-8 packet with an RDF element: then it must not be written over.
    bool load(std::string packet, std::string& reason);
    // A new, empty packet; `withWrapper` for one inside a file (with room to grow in place).
    void loadNew(bool withWrapper);

    // Each answers false when the edit could not be made; the packet is then as before the edit.
    bool remove(const XMPPropertyName&);
    bool setSimple(const XMPPropertyName&, const std::string& value);
    // An existing array keeps its kind; a new one has `kindWhenNew`.
    bool setArray(const XMPPropertyName&, const std::vector<std::string>& items, ArrayKind kindWhenNew);
    // The "x-default" item of a language alternative; the other languages stay.
    bool setDefaultLanguageText(const XMPPropertyName&, const std::string& text);

    const std::string& text() const { return m_edited ? m_text : m_original; }
    // The packet as loaded, whatever the edits since.
    const std::string& original() const { return m_original; }
    // The text, moved out: the editor is left empty.
    std::string takeText();
    const std::string& error() const { return m_error; }

    // Every property as its source bytes, keyed by namespace and name ("ns local" or, for a field,
    // "ns local/ns local"). Used to prove that a write kept what it did not own. The bytes are
    // those of `text()`, valid until the next edit; the fields of a struct are listed where an
    // edit has reached into it.
    using Sources = std::multimap<std::string, std::string_view>;
    Sources propertySources() const;
    // The same of another text (the packet before the edits), read as this editor reads its own:
    // empty when it does not read.
    Sources propertySourcesOf(std::string_view text) const;
    static std::string keyOf(const XMPPropertyName&);
    static std::string structKeyOf(const XMPPropertyName&);

private:
    struct Replacement {
        size_t begin;
        size_t end;
        std::string text;
    };
    struct Occurrence {
        int container;
        bool isAttribute;
        // The attribute's index in its element, or the element's index.
        int index;
    };

    bool reparse();
    bool parse(std::string_view text, XMLSourceTree& tree, std::string& reason) const;
    // Makes the elements below the top-level property that the name is or lies in part of the
    // tree; the packet is read to the top-level properties only, so that a large one nobody edits
    // (an editor's history) takes no memory beyond its text.
    bool readWhole(const XMPPropertyName&);
    bool isWhole(const XMLSourceTree&, int property) const;
    bool everyPrefixBound() const;
    bool apply(std::vector<Replacement> replacements);
    int rdfElement() const;
    std::vector<int> descriptions() const;
    std::vector<int> containersFor(const XMPPropertyName&) const;
    std::vector<Occurrence> occurrences(const std::vector<int>& containers, const std::string& namespaceURI,
        const std::string& localName) const;
    Replacement removal(const Occurrence&) const;
    void addRemovals(const std::vector<Occurrence>&, size_t skip, std::vector<Replacement>&) const;
    bool isPropertyAttribute(int element, const XMLSourceTree::Attribute&) const;

    // The prefix that names `namespaceURI` at the element; when none does, a free one is chosen and
    // its declaration is added to `replacements`.
    std::string prefixFor(int element, const std::string& namespaceURI, const std::string& preferred,
        std::vector<Replacement>& replacements) const;
    std::string indentOf(size_t position) const;
    std::string childIndent(int element) const;
    // Inserts `content` (an element, without indentation) as the last child of the element.
    void addChild(int element, const std::string& content, std::vector<Replacement>& replacements) const;
    // A new property: a simple value (`kind` empty, `items` its one text) or a "Bag", "Seq" or
    // "Alt" of the items. Texts are given as they are, not escaped.
    bool insertNew(const XMPPropertyName&, const std::string& kind, const std::vector<std::string>& items);
    std::string arrayItems(const std::string& rdfPrefix, const std::vector<std::string>& items,
        const std::string& indent) const;
    int firstChildNamed(int element, const char* namespaceURI, const char* localName) const;

    // The packet as loaded, and once an edit was made the edited one: a large packet is held
    // twice at most, three times while an edit is made.
    std::string m_original;
    std::string m_text;
    bool m_edited { false };
    XMLSourceTree m_tree;
    // The top-level properties read to every depth, by namespace and local name.
    std::vector<std::pair<std::string, std::string>> m_wholeProperties;
    std::string m_error;
};

} // namespace orvel
