/*
 * Edits an XMP packet as text, so that bytes outside the edited spots and the padding stay as they
 * were. The text is parsed into a tree of byte offsets; an edit finds where its property stands,
 * collects replacements against the current text, and apply() splices them in, parses the result
 * and only then takes over text and tree together. Indices, references and offsets are good only
 * until the next apply() or reparse(). Setters call readWhole() first, because the tree normally
 * stops at the properties, and turn to insertNew() when no form can be edited in place.
 */
#include "metadata/XMPPacketEditor.h"

#include "metadata/WriteReasonText.h"
#include "metadata/XMPNamespaces.h"

#include <algorithm>
#include <cctype>

namespace orvel {

namespace {

// Copied from a constant of another source file. The order in which files are initialised does not
// matter, because that constant is set from a literal, before any code runs.
const char* const rdfNamespace = XMPNamespace::RDF;
constexpr const char* xmlNamespace = "http://www.w3.org/XML/1998/namespace";
// loadNew() divides this into whole lines of 100 bytes, so 2048 gives 20 lines, 2000 bytes.
// apply() also uses it as spare capacity for the edited text.
constexpr size_t newPacketPadding = 2048;

constexpr const char* newPacketBody = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                                      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                                      "  <rdf:Description rdf:about=\"\"/>\n"
                                      " </rdf:RDF>\n"
                                      "</x:xmpmeta>\n";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The lead byte gives the length of a sequence and each byte after it must have the form 10xxxxxx.
// For E2 82 AC, 0xE2 >> 4 is 14, so three bytes are taken. A continuation byte in the lead
// position, or a sequence cut off by the end of the text, gives false. Empty text passes.
bool isUTF8(const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        auto c = static_cast<unsigned char>(text[at]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        for (size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return false;
        at += length;
    }
    return true;
}

// The packet's trailer keeps the room a packet may grow into in place: the white space before it.
struct Padding {
    size_t begin { 0 };
    size_t end { 0 };
};

// Searches from the end, so the last trailer counts. The range runs from the first byte of the
// white space before the trailer up to the trailer itself, and is empty when none stands there.
// Text without a packet wrapper has no trailer and gives false.
bool findPadding(const std::string& text, Padding& padding)
{
    size_t trailer = text.rfind("<?xpacket end");
    if (trailer == std::string::npos)
        return false;
    size_t begin = trailer;
    while (begin > 0 && isSpace(text[begin - 1]))
        --begin;
    padding = { begin, trailer };
    return true;
}

// Keeps the packet at its old size where its padding lets it: other programs that update packets
// in place find the room they left.
void keepSize(std::string& text, size_t oldSize)
{
    Padding padding;
    if (text.size() == oldSize || !findPadding(text, padding))
        return;
    // With an old size of 3000, a text of 3040 and 500 bytes of padding, 40 bytes are cut and the
    // size is 3000 again. With only 30 bytes of padding, 29 are cut and the packet ends at 3011:
    // it grows once the room is used up.
    if (text.size() > oldSize) {
        // Keep one line end before the trailer.
        size_t room = padding.end - padding.begin;
        size_t cut = std::min(text.size() - oldSize, room > 1 ? room - 1 : 0);
        text.erase(padding.end - cut, cut);
    } else {
        size_t grow = oldSize - text.size();
        // The spaces go before the padding's last line end, so that the trailer still starts its
        // own line.
        size_t at = padding.end;
        if (at > padding.begin && text[at - 1] == '\n')
            --at;
        text.insert(at, grow, ' ');
    }
}

// Looks at direct children only, in document order, and compares the namespace rather than the
// prefix. -1 means none.
int firstChildNamedIn(const XMLSourceTree& tree, int element, const char* namespaceURI, const char* localName)
{
    for (int child : tree.element(element).children)
        if (tree.isNamed(child, namespaceURI, localName))
            return child;
    return -1;
}

// Tells properties written as attributes from the syntax around them. On a description,
// photoshop:City counts; rdf:about, xml:lang, namespace declarations and a name in no namespace do
// not.
bool isPropertyAttributeIn(const XMLSourceTree& tree, int element, const XMLSourceTree::Attribute& attribute)
{
    std::string_view name = attribute.name;
    if (name == "xmlns" || name.substr(0, 6) == "xmlns:")
        return false;
    std::string namespaceURI = tree.namespaceOfName(element, name, true);
    return !namespaceURI.empty() && namespaceURI != rdfNamespace && namespaceURI != xmlNamespace;
}

int rdfElementIn(const XMLSourceTree& tree)
{
    for (size_t index = 0; index < tree.elements().size(); ++index)
        if (tree.isNamed(int(index), rdfNamespace, "RDF"))
            return int(index);
    return -1;
}

// Maps each property to the exact text it occupies. The keys must be built the same way as in
// keyOf(), since callers compare the two: namespace, space, local name, and for a struct's field
// the struct's key and a slash in front.
XMPPacketEditor::Sources sourcesIn(const XMLSourceTree& tree, std::string_view text)
{
    XMPPacketEditor::Sources sources;
    // A lambda cannot name itself, so it receives itself as an argument in order to recurse. Depth
    // 0 is a description and depth 1 a struct's fields; nothing deeper gets an entry of its own.
    auto collect = [&](int container, const std::string& keyPrefix, auto& self, int depth) -> void {
        const auto& element = tree.element(container);
        for (const auto& attribute : element.attributes) {
            if (!isPropertyAttributeIn(tree, container, attribute))
                continue;
            std::string key = keyPrefix + tree.namespaceOfName(container, attribute.name, true) + " "
                + std::string(XMLSourceTree::localNameOf(attribute.name));
            sources.emplace(key, text.substr(attribute.begin, attribute.end - attribute.begin));
        }
        for (int child : element.children) {
            const auto& each = tree.element(child);
            std::string key = keyPrefix + tree.namespaceOfName(child, each.name, false) + " "
                + std::string(XMLSourceTree::localNameOf(each.name));
            sources.emplace(key, text.substr(each.begin, each.end - each.begin));
            // A struct's fields are listed too, so that a field written keeps its neighbours.
            if (depth == 0) {
                // The fields stand either in a description inside the struct or, with parseType
                // Resource, directly in the struct's element. Both forms yield the same keys. The
                // tree holds these children only for properties that were read whole.
                int inner = firstChildNamedIn(tree, child, rdfNamespace, "Description");
                const XMLSourceTree::Attribute* parseType = each.attribute("rdf:parseType");
                if (inner >= 0)
                    self(inner, key + "/", self, 1);
                else if (parseType && parseType->value == "Resource")
                    self(child, key + "/", self, 1);
            }
        }
    };
    int rdf = rdfElementIn(tree);
    if (rdf < 0)
        return sources;
    for (int description : tree.element(rdf).children)
        if (tree.isNamed(description, rdfNamespace, "Description"))
            collect(description, std::string(), collect, 0);
    return sources;
}

} // namespace

// Takes over the packet before parsing it, because the tree's offsets refer to the text held here.
// When this gives false the editor holds a packet that was turned down, and must be loaded again
// before it is used.
bool XMPPacketEditor::load(std::string packet, std::string& reason)
{
    // Packets in UTF-16 or UTF-32 are left to the programs that wrote them.
    if (!isUTF8(packet) || packet.find('\0') != std::string::npos) {
        reason = WriteReasonText::of("the XMP packet is not UTF-8 text");
        return false;
    }
    m_original = std::move(packet);
    m_text.clear();
    m_edited = false;
    // Cleared before the parse, which consults this list to decide how deep to read; otherwise the
    // previous packet's properties would be read whole in this one.
    m_wholeProperties.clear();
    if (!parse(m_original, m_tree, reason)) {
        reason = WriteReasonText::of("the XMP packet is not well-formed XML (%1)", reason);
        return false;
    }
    if (rdfElement() < 0) {
        reason = WriteReasonText::of("the XMP packet holds no RDF");
        return false;
    }
    // A prefix used without its namespace would take the meaning of one an edit declares.
    if (!everyPrefixBound()) {
        reason = WriteReasonText::of("the XMP packet uses a prefix it does not declare");
        return false;
    }
    return true;
}

// Suppose a packet uses photoshop:City without declaring the prefix. Once an edit declares
// photoshop on the description, that stray name would become a real property. Names without a
// prefix, and the declarations themselves, need no binding.
bool XMPPacketEditor::everyPrefixBound() const
{
    auto bound = [&](int element, std::string_view name) {
        std::string_view prefix = XMLSourceTree::prefixOf(name);
        return prefix.empty() || prefix == "xmlns" || !m_tree.namespaceOf(element, prefix).empty();
    };
    // The loop below sees only elements kept in the tree; what was passed over below the
    // properties has to be asked for separately.
    if (!m_tree.everyUnkeptPrefixBound())
        return false;
    const auto& elements = m_tree.elements();
    for (size_t index = 0; index < elements.size(); ++index) {
        if (!bound(int(index), elements[index].name))
            return false;
        for (const auto& attribute : elements[index].attributes)
            if (!bound(int(index), attribute.name))
                return false;
    }
    return true;
}

// Without the wrapper there is no trailer, so keepSize() does nothing and the packet simply grows
// and shrinks with its edits.
void XMPPacketEditor::loadNew(bool withWrapper)
{
    std::string text;
    if (withWrapper)
        text = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    text += newPacketBody;
    if (withWrapper) {
        for (size_t line = 0; line < newPacketPadding / 100; ++line)
            text += std::string(99, ' ') + "\n";
        text += "<?xpacket end=\"w\"?>";
    }
    m_original = std::move(text);
    m_text.clear();
    m_edited = false;
    m_wholeProperties.clear();
    reparse();
}

// Both the editor's own text and candidate texts go through here, so that they are read to the
// same depth. The depth depends on the list of whole properties at the time of the call.
bool XMPPacketEditor::parse(std::string_view text, XMLSourceTree& tree, std::string& reason) const
{
    // Everything down to the descriptions' properties; below a property, only a whole one's.
    auto keepsChildren = [this](const XMLSourceTree& read, int element) {
        // Up from the element to the RDF element: the property is two below it.
        int twoBelow = -1, oneBelow = -1;
        // For an item in dc:subject the walk passes the item, its Bag, dc:subject and the
        // description before it meets RDF. By then oneBelow is the description and twoBelow is
        // dc:subject, whose entry in the list decides. For a description itself twoBelow is still
        // -1, so its children are kept.
        for (int at = element; at >= 0; at = read.element(at).parent) {
            if (read.isNamed(at, rdfNamespace, "RDF"))
                return twoBelow < 0 || isWhole(read, twoBelow);
            twoBelow = oneBelow;
            oneBelow = at;
        }
        return true;
    };
    return tree.parse(text, reason, XMLSourceTree::everyDepth, keepsChildren);
}

// Compared by namespace and local name, since two packets, or two parts of one, may use different
// prefixes for the same property.
bool XMPPacketEditor::isWhole(const XMLSourceTree& tree, int property) const
{
    const std::string& name = tree.element(property).name;
    std::string_view localName = XMLSourceTree::localNameOf(name);
    for (const auto& [namespaceURI, wholeName] : m_wholeProperties)
        if (wholeName == localName && tree.namespaceOfName(property, name, false) == namespaceURI)
            return true;
    return false;
}

// Makes what lies below a property visible in the tree. It must run before any lookup of the
// property: it may rebuild the tree, which makes earlier indices useless, and unread children
// would look like no children at all. For a struct's field the whole struct is read.
bool XMPPacketEditor::readWhole(const XMPPropertyName& name)
{
    const std::string& namespaceURI = name.isStructField() ? name.structNamespaceURI : name.namespaceURI;
    const std::string& localName = name.isStructField() ? name.structLocalName : name.localName;
    for (const auto& [wholeNamespace, wholeName] : m_wholeProperties)
        if (wholeNamespace == namespaceURI && wholeName == localName)
            return true;
    // One occurrence with unread content is enough to need a new parse. A property that is absent,
    // or has nothing unread, costs none and is not added to the list.
    bool holdsUnread = false;
    for (const Occurrence& each : occurrences(descriptions(), namespaceURI, localName))
        holdsUnread = holdsUnread || (!each.isAttribute && m_tree.element(each.index).holdsUnkept);
    if (!holdsUnread)
        return true;
    // The entry stays for later parses too, so the property is still whole after the next apply().
    m_wholeProperties.emplace_back(namespaceURI, localName);
    return reparse();
}

// Reads the current text straight into m_tree, unlike apply(), which tries its result in a
// separate tree first.
bool XMPPacketEditor::reparse()
{
    std::string reason;
    if (parse(text(), m_tree, reason))
        return true;
    m_error = WriteReasonText::of("an edit left the packet unreadable (%1)", reason);
    return false;
}

// Takes all changes of one edit together, with offsets that refer to the text before any of them
// is made. On success every index, offset and reference taken from the old tree is stale, so
// callers look things up again before a further edit.
bool XMPPacketEditor::apply(std::vector<Replacement> replacements)
{
    // In the order of the text; of two at one place, an insertion lands before the one that
    // covers bytes.
    std::stable_sort(replacements.begin(), replacements.end(), [](const Replacement& a, const Replacement& b) {
        // The tie rule matters when a self-closing element gets both a new namespace declaration
        // and a child. Both start at its closing slash: the declaration, which covers no bytes,
        // must land inside the tag, before the child's text replaces the slash and bracket.
        // Insertions at one place keep the order in which they were added.
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
    });
    size_t added = 0;
    for (size_t index = 0; index < replacements.size(); ++index) {
        const Replacement& each = replacements[index];
        // Ranges may touch, as two neighbouring removals do, but not overlap: 10 to 15 followed by
        // 15 to 20 passes, followed by 14 to 20 it is refused.
        if (each.end < each.begin || each.end > text().size()
            || (index > 0 && each.begin < replacements[index - 1].end)) {
            m_error = WriteReasonText::of("an edit of the packet would have overlapped another");
            return false;
        }
        added += each.text.size();
    }
    // Made beside the text, which stays as it was when the result does not read.
    std::string edited;
    edited.reserve(text().size() + added + newPacketPadding);
    size_t at = 0;
    for (const Replacement& each : replacements) {
        edited.append(text(), at, each.begin - at);
        edited += each.text;
        at = each.end;
    }
    edited.append(text(), at, std::string::npos);
    // Done before the parse, so that the offsets in the new tree describe the text in its final
    // size.
    keepSize(edited, text().size());
    XMLSourceTree tree;
    std::string reason;
    if (!parse(edited, tree, reason)) {
        m_error = WriteReasonText::of("an edit left the packet unreadable (%1)", reason);
        return false;
    }
    // Text and tree change together, and only after the result has been read; up to here a failure
    // leaves both as they were.
    m_text = std::move(edited);
    m_edited = true;
    m_tree = std::move(tree);
    return true;
}

int XMPPacketEditor::rdfElement() const { return rdfElementIn(m_tree); }

// A packet may spread its properties over several descriptions, so lookups go through all of them.
std::vector<int> XMPPacketEditor::descriptions() const
{
    std::vector<int> found;
    int rdf = rdfElement();
    if (rdf < 0)
        return found;
    for (int child : m_tree.element(rdf).children)
        if (m_tree.isNamed(child, rdfNamespace, "Description"))
            found.push_back(child);
    return found;
}

int XMPPacketEditor::firstChildNamed(int element, const char* namespaceURI, const char* localName) const
{
    return firstChildNamedIn(m_tree, element, namespaceURI, localName);
}

bool XMPPacketEditor::isPropertyAttribute(int element, const XMLSourceTree::Attribute& attribute) const
{
    return isPropertyAttributeIn(m_tree, element, attribute);
}

// The elements in which the named property may stand. For a struct's field, an empty result means
// that no such struct is there as an element, and insertNew() then builds one. The struct must
// have been read whole, or a description inside it would not be found.
std::vector<int> XMPPacketEditor::containersFor(const XMPPropertyName& name) const
{
    std::vector<int> tops = descriptions();
    if (!name.isStructField())
        return tops;
    // A struct's fields stand in the struct's element (parseType Resource, or as attributes of an
    // empty one) or in a description inside it.
    std::vector<int> nodes;
    for (const Occurrence& each : occurrences(tops, name.structNamespaceURI, name.structLocalName)) {
        if (each.isAttribute)
            continue;
        int inner = firstChildNamed(each.index, rdfNamespace, "Description");
        nodes.push_back(inner >= 0 ? inner : each.index);
    }
    return nodes;
}

// Finds both ways of writing a property, as an attribute or as a child element. The index means a
// position among the container's attributes in the first case and an element of the tree in the
// second. Within a container attributes come first, so the front entry, the one setters edit, is
// an attribute when both forms are present.
std::vector<XMPPacketEditor::Occurrence> XMPPacketEditor::occurrences(const std::vector<int>& containers,
    const std::string& namespaceURI, const std::string& localName) const
{
    std::vector<Occurrence> found;
    for (int container : containers) {
        const auto& element = m_tree.element(container);
        for (size_t index = 0; index < element.attributes.size(); ++index) {
            const auto& attribute = element.attributes[index];
            if (isPropertyAttribute(container, attribute) && XMLSourceTree::localNameOf(attribute.name) == localName
                && m_tree.namespaceOfName(container, attribute.name, true) == namespaceURI)
                found.push_back({ container, true, int(index) });
        }
        for (int child : element.children) {
            const auto& each = m_tree.element(child);
            if (XMLSourceTree::localNameOf(each.name) == localName
                && m_tree.namespaceOfName(child, each.name, false) == namespaceURI)
                found.push_back({ container, false, child });
        }
    }
    return found;
}

XMPPacketEditor::Replacement XMPPacketEditor::removal(const Occurrence& occurrence) const
{
    size_t begin;
    size_t end;
    if (occurrence.isAttribute) {
        const auto& attribute = m_tree.element(occurrence.container).attributes[size_t(occurrence.index)];
        begin = attribute.begin;
        end = attribute.end;
    } else {
        const auto& element = m_tree.element(occurrence.index);
        begin = element.begin;
        end = element.end;
    }
    // The white space that led to it goes too, so that the layout stays as it was.
    while (begin > 0 && isSpace(text()[begin - 1]))
        --begin;
    return { begin, end, std::string() };
}

// Setters pass 0 to keep the occurrence they edit and drop its duplicates. Passing size_t(-1),
// which no index reaches, removes them all.
void XMPPacketEditor::addRemovals(const std::vector<Occurrence>& found, size_t skip,
    std::vector<Replacement>& replacements) const
{
    for (size_t index = 0; index < found.size(); ++index)
        if (index != skip)
            replacements.push_back(removal(found[index]));
}

// Returns a prefix that means the namespace at this element, adding a declaration to the
// replacements when none is in force. A pending declaration is not yet in the tree, so a second
// call for the same namespace before apply() would add it again.
std::string XMPPacketEditor::prefixFor(int element, const std::string& namespaceURI, const std::string& preferred,
    std::vector<Replacement>& replacements) const
{
    std::vector<std::string> seen;
    // Walks from the element outwards. A prefix already seen is bound nearer in, which hides any
    // outer binding of the same name, so the outer one must not be chosen. A default namespace is
    // passed over, as it does not apply to attributes.
    for (int index = element; index >= 0; index = m_tree.element(index).parent) {
        for (const auto& attribute : m_tree.element(index).attributes) {
            if (attribute.name.substr(0, 6) != "xmlns:")
                continue;
            std::string prefix = attribute.name.substr(6);
            if (std::find(seen.begin(), seen.end(), prefix) != seen.end())
                continue;
            seen.push_back(prefix);
            if (attribute.value == namespaceURI)
                return prefix;
        }
    }
    std::string prefix = preferred;
    // If dc already means something else here, dc1 is tried, then dc2, until a prefix is free.
    for (int suffix = 1; !m_tree.namespaceOf(element, prefix).empty(); ++suffix)
        prefix = preferred + std::to_string(suffix);
    const auto& target = m_tree.element(element);
    // startTagEnd is one past the closing bracket, so the declaration goes one byte back, or two
    // when a slash precedes the bracket.
    size_t at = target.startTagEnd - (target.selfClosing ? 2 : 1);
    replacements.push_back({ at, at, " xmlns:" + prefix + "=\"" + XMLSourceTree::escaped(namespaceURI, true) + "\"" });
    return prefix;
}

// The leading blanks and tabs of the line that holds the position, and never more than what stands
// before the position itself.
std::string XMPPacketEditor::indentOf(size_t position) const
{
    size_t lineStart = text().rfind('\n', position == 0 ? 0 : position - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    size_t end = lineStart;
    while (end < position && (text()[end] == ' ' || text()[end] == '\t'))
        ++end;
    return text().substr(lineStart, end - lineStart);
}

// Follows the first child's layout where there is one; otherwise one space deeper than the
// element.
std::string XMPPacketEditor::childIndent(int element) const
{
    const auto& node = m_tree.element(element);
    if (!node.children.empty())
        return indentOf(m_tree.element(node.children.front()).begin);
    return indentOf(node.begin) + " ";
}

// The content must be complete, escaped markup; it goes in as it stands, on a line of its own
// after the existing children.
void XMPPacketEditor::addChild(int element, const std::string& content, std::vector<Replacement>& replacements) const
{
    const auto& node = m_tree.element(element);
    std::string indent = childIndent(element);
    // A self-closing element has no end tag to insert before, so its slash and bracket are
    // replaced by a bracket, the content and an end tag. Anything before the slash, attributes
    // included, stays.
    if (node.selfClosing) {
        size_t at = node.startTagEnd - 2;
        replacements.push_back(
            { at, node.startTagEnd, ">\n" + indent + content + "\n" + indentOf(node.begin) + "</" + node.name + ">" });
        return;
    }
    // After the last child, before the white space that leads to the end tag.
    size_t at = node.endTagBegin;
    // Keeps the step back over white space from running into the last child or the start tag.
    size_t floor = node.children.empty() ? node.startTagEnd : m_tree.element(node.children.back()).end;
    while (at > floor && isSpace(text()[at - 1]))
        --at;
    std::string text = "\n" + indent + content;
    // No white space led to the end tag, so a line end and the element's own indent are added to
    // put that tag on its own line.
    if (at == node.endTagBegin)
        text += "\n" + indentOf(node.begin);
    replacements.push_back({ at, at, text });
}

std::string XMPPacketEditor::arrayItems(const std::string& rdfPrefix, const std::vector<std::string>& items,
    const std::string& indent) const
{
    std::string text;
    for (const std::string& item : items)
        text += "\n" + indent + "<" + rdfPrefix + ":li>" + XMLSourceTree::escaped(item, false) + "</" + rdfPrefix
            + ":li>";
    return text;
}

// Removes every occurrence in every container. A property that is not there counts as success and
// leaves the text unedited. Removing a struct's field leaves the struct itself, even when that was
// its last field.
bool XMPPacketEditor::remove(const XMPPropertyName& name)
{
    if (!readWhole(name))
        return false;
    std::vector<Replacement> replacements;
    addRemovals(occurrences(containersFor(name), name.namespaceURI, name.localName), size_t(-1), replacements);
    return replacements.empty() || apply(std::move(replacements));
}

// Keeps the form the first occurrence has, attribute or text element, and removes the others, so
// that one value is left.
bool XMPPacketEditor::setSimple(const XMPPropertyName& name, const std::string& value)
{
    if (!readWhole(name))
        return false;
    auto found = occurrences(containersFor(name), name.namespaceURI, name.localName);
    std::vector<Replacement> replacements;
    if (!found.empty()) {
        const Occurrence& first = found.front();
        if (first.isAttribute) {
            const auto& attribute = m_tree.element(first.container).attributes[size_t(first.index)];
            // Replaces only what is between the quotes, whichever kind they are. In
            // xmp:Rating="3", counted from its start, the equals sign is at 10 and the quote at
            // 11; the end is 14, so bytes 12 to 13 are replaced.
            size_t valueBegin = text().find('=', attribute.begin) + 1;
            while (isSpace(text()[valueBegin]))
                ++valueBegin;
            replacements.push_back({ valueBegin + 1, attribute.end - 1, XMLSourceTree::escaped(value, true) });
            addRemovals(found, 0, replacements);
            return apply(std::move(replacements));
        }
        const auto& element = m_tree.element(first.index);
        // Only an element that holds plain text can take the value between its tags. The children
        // can be relied on to be complete here because readWhole() ran first.
        if (element.children.empty() && !element.selfClosing && !element.attribute("rdf:resource")) {
            replacements.push_back({ element.startTagEnd, element.endTagBegin, XMLSourceTree::escaped(value, false) });
            addRemovals(found, 0, replacements);
            return apply(std::move(replacements));
        }
        // Another form (a resource, a struct): replaced whole.
        addRemovals(found, size_t(-1), replacements);
        if (!apply(std::move(replacements)))
            return false;
    }
    // Reached when the property was absent or has just been removed; insertNew() looks up its
    // place in the tree as it is now. An empty kind asks for plain text.
    return insertNew(name, std::string(), { value });
}

// Replaces all items of an existing Bag or Seq and keeps its kind, so kindWhenNew counts only when
// a new array is made. An attribute, or an element without either array, is removed and written
// anew.
bool XMPPacketEditor::setArray(const XMPPropertyName& name, const std::vector<std::string>& items, ArrayKind kindWhenNew)
{
    if (!readWhole(name))
        return false;
    auto found = occurrences(containersFor(name), name.namespaceURI, name.localName);
    std::vector<Replacement> replacements;
    if (!found.empty() && !found.front().isAttribute) {
        int property = found.front().index;
        int array = firstChildNamed(property, rdfNamespace, "Bag");
        if (array < 0)
            array = firstChildNamed(property, rdfNamespace, "Seq");
        if (array >= 0) {
            const auto& node = m_tree.element(array);
            std::string rdfPrefix(XMLSourceTree::prefixOf(node.name));
            std::string indent = childIndent(array);
            // The trailing line end and indent place the array's end tag back under its start tag.
            // Without items, only that white space is left between the two.
            std::string content = arrayItems(rdfPrefix, items, indent) + "\n" + indentOf(node.begin);
            if (node.selfClosing)
                replacements.push_back({ node.begin, node.end, "<" + node.name + ">" + content + "</" + node.name + ">" });
            else
                replacements.push_back({ node.startTagEnd, node.endTagBegin, content });
            addRemovals(found, 0, replacements);
            return apply(std::move(replacements));
        }
    }
    addRemovals(found, size_t(-1), replacements);
    if (!replacements.empty() && !apply(std::move(replacements)))
        return false;
    return insertNew(name, kindWhenNew == ArrayKind::Seq ? "Seq" : "Bag", items);
}

// Changes the x-default item alone; texts in other languages stay in the Alt as they are.
bool XMPPacketEditor::setDefaultLanguageText(const XMPPropertyName& name, const std::string& text)
{
    if (!readWhole(name))
        return false;
    auto found = occurrences(containersFor(name), name.namespaceURI, name.localName);
    std::vector<Replacement> replacements;
    if (!found.empty() && !found.front().isAttribute) {
        int alternative = firstChildNamed(found.front().index, rdfNamespace, "Alt");
        if (alternative >= 0) {
            const auto& node = m_tree.element(alternative);
            std::string rdfPrefix(XMLSourceTree::prefixOf(node.name));
            std::string escapedText = XMLSourceTree::escaped(text, false);
            int defaultItem = -1;
            for (int child : node.children) {
                const auto* language = m_tree.element(child).attribute("xml:lang");
                std::string code = language ? language->value : std::string();
                // Language codes do not depend on case, so X-Default is recognised as well. An
                // item without xml:lang gives an empty code and never matches.
                std::transform(code.begin(), code.end(), code.begin(), [](char c) { return char(std::tolower(c)); });
                if (code == "x-default") {
                    defaultItem = child;
                    break;
                }
            }
            if (defaultItem >= 0) {
                const auto& item = m_tree.element(defaultItem);
                if (item.selfClosing)
                    replacements.push_back({ item.startTagEnd - 2, item.end, ">" + escapedText + "</" + item.name + ">" });
                else if (item.children.empty())
                    replacements.push_back({ item.startTagEnd, item.endTagBegin, escapedText });
                else
                    return false;
            } else {
                // Placed ahead of the other languages, because XMP expects the default item first.
                std::string entry = "<" + rdfPrefix + ":li xml:lang=\"x-default\">" + escapedText + "</" + rdfPrefix + ":li>";
                if (node.selfClosing)
                    replacements.push_back({ node.begin, node.end, "<" + node.name + ">" + entry + "</" + node.name + ">" });
                else
                    replacements.push_back({ node.startTagEnd, node.startTagEnd, entry });
            }
            addRemovals(found, 0, replacements);
            return apply(std::move(replacements));
        }
    }
    addRemovals(found, size_t(-1), replacements);
    if (!replacements.empty() && !apply(std::move(replacements)))
        return false;
    return insertNew(name, "Alt", { text });
}

// Writes a property that stands nowhere in the packet: setters edit or remove existing occurrences
// before calling this, or it would be there twice. An empty kind takes the first item as plain
// text, so items must not be empty then; Bag and Seq take any number.
bool XMPPacketEditor::insertNew(const XMPPropertyName& name, const std::string& kind, const std::vector<std::string>& items)
{
    std::vector<int> tops = descriptions();
    // A packet whose RDF is empty first gets a description in an edit of its own. The list is read
    // again afterwards, since the parse gave new indices.
    if (tops.empty()) {
        int rdf = rdfElement();
        if (rdf < 0)
            return false;
        std::vector<Replacement> replacements;
        std::string rdfPrefix(XMLSourceTree::prefixOf(m_tree.element(rdf).name));
        addChild(rdf, "<" + rdfPrefix + ":Description " + rdfPrefix + ":about=\"\"/>", replacements);
        if (!apply(std::move(replacements)))
            return false;
        tops = descriptions();
    }
    std::vector<Replacement> replacements;
    int target = tops.front();
    std::string rdfPrefix = prefixFor(target, rdfNamespace, "rdf", replacements);
    std::string indent = childIndent(target);

    // Builds the property's element with its content escaped. Array forms spread over several
    // lines: the array one space deeper than the element, its items one deeper still. The first
    // line has no indent, because addChild() supplies it.
    auto valueElement = [&](const std::string& qualifiedName, const std::string& elementIndent) {
        if (kind.empty())
            return "<" + qualifiedName + ">" + XMLSourceTree::escaped(items.front(), false) + "</" + qualifiedName + ">";
        std::string inner = elementIndent + " ";
        std::string language = kind == "Alt" ? " xml:lang=\"x-default\"" : "";
        std::string text = "<" + qualifiedName + ">\n" + inner + "<" + rdfPrefix + ":" + kind + ">";
        for (const std::string& item : items)
            text += "\n" + inner + " <" + rdfPrefix + ":li" + language + ">" + XMLSourceTree::escaped(item, false) + "</"
                + rdfPrefix + ":li>";
        return text + "\n" + inner + "</" + rdfPrefix + ":" + kind + ">\n" + elementIndent + "</" + qualifiedName + ">";
    };

    if (!name.isStructField()) {
        std::string prefix = prefixFor(target, name.namespaceURI, name.prefix, replacements);
        addChild(target, valueElement(prefix + ":" + name.localName, indent), replacements);
        return apply(std::move(replacements));
    }
    // The struct exists but lacks this field, so the field joins the first such struct instead of
    // opening a second one.
    std::vector<int> structs = containersFor(name);
    if (!structs.empty()) {
        int node = structs.front();
        std::vector<Replacement> inside;
        std::string prefix = prefixFor(node, name.namespaceURI, name.prefix, inside);
        const auto& element = m_tree.element(node);
        const XMLSourceTree::Attribute* parseType = element.attribute(rdfPrefix + ":parseType");
        bool holdsElements = element.name.find(":Description") != std::string::npos || (parseType && parseType->value == "Resource");
        // An array cannot be written as an attribute, hence the test for an empty kind.
        if (!holdsElements && kind.empty()) {
            // A struct written as attributes of an empty element takes its new field the same way.
            size_t at = element.startTagEnd - (element.selfClosing ? 2 : 1);
            inside.push_back({ at, at, " " + prefix + ":" + name.localName + "=\"" + XMLSourceTree::escaped(items.front(), true) + "\"" });
            return apply(std::move(inside));
        }
        addChild(node, valueElement(prefix + ":" + name.localName, childIndent(node)), inside);
        return apply(std::move(inside));
    }
    std::string structPrefix = prefixFor(target, name.structNamespaceURI, name.structPrefix, replacements);
    // When field and struct share a namespace the prefix is reused. Asking again could add the
    // same declaration twice to one tag, and a repeated attribute makes the XML unreadable.
    std::string fieldPrefix = name.namespaceURI == name.structNamespaceURI
        ? structPrefix
        : prefixFor(target, name.namespaceURI, name.prefix, replacements);
    std::string structName = structPrefix + ":" + name.structLocalName;
    std::string field = valueElement(fieldPrefix + ":" + name.localName, indent + " ");
    addChild(target,
        "<" + structName + " " + rdfPrefix + ":parseType=\"Resource\">\n" + indent + " " + field + "\n" + indent + "</"
            + structName + ">",
        replacements);
    return apply(std::move(replacements));
}

// Identifies a property whatever prefix the packet gives it. A field's key starts with its
// struct's key and a slash, so equal field names in two structs stay apart.
std::string XMPPacketEditor::keyOf(const XMPPropertyName& name)
{
    std::string key = name.namespaceURI + " " + name.localName;
    if (name.isStructField())
        key = name.structNamespaceURI + " " + name.structLocalName + "/" + key;
    return key;
}

// The key of the struct that holds the field. It cannot be had by cutting keyOf() at the first
// slash, since namespace URIs contain slashes themselves.
std::string XMPPacketEditor::structKeyOf(const XMPPropertyName& name)
{
    return name.structNamespaceURI + " " + name.structLocalName;
}

XMPPacketEditor::Sources XMPPacketEditor::propertySources() const { return sourcesIn(m_tree, text()); }

// Hands the text over without copying it: the edited one, or the packet as loaded when no edit was
// made. The tree is reset because its offsets refer to text that is gone, so a new load is needed
// before further edits.
std::string XMPPacketEditor::takeText()
{
    std::string taken = std::move(m_edited ? m_text : m_original);
    m_text.clear();
    m_original.clear();
    m_edited = false;
    m_tree = XMLSourceTree();
    return taken;
}

// Reads another text to the same depth as this editor's own, going by its list of whole
// properties, so the result can be compared with propertySources(). The editor's state does not
// change, and a text that cannot be parsed gives an empty result.
XMPPacketEditor::Sources XMPPacketEditor::propertySourcesOf(std::string_view text) const
{
    XMLSourceTree tree;
    std::string reason;
    return parse(text, tree, reason) ? sourcesIn(tree, text) : Sources();
}

} // namespace orvel
