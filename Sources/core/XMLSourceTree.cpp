/*
 * Reads a document in one forward pass into a flat list of elements, in the order of their start
 * tags, linked by index to parents and children. A stack of open elements pairs end tags with
 * start tags and decides which elements are kept; the rest go through the same checks and leave
 * only flags behind. The first error clears the list and gives a reason with its byte offset. The
 * namespace queries take indices into that list and resolve prefixes by walking up the parents, so
 * they need a parse that succeeded.
 */
#include "core/XMLSourceTree.h"

#include <algorithm>
#include <cstdint>

namespace orvel {

namespace {

// Deeper documents are refused rather than walked: no packet of metadata nests that far.
constexpr size_t maximumDepth = 512;

// Setting bit 0x20 folds upper case onto lower, so 'A' (0x41) is tested as 'a' (0x61). Bytes from
// 0x80 up all pass, which lets names in UTF-8 through without decoding them.
bool isNameStart(unsigned char c)
{
    return c == '_' || c == ':' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80;
}
bool isNameChar(unsigned char c) { return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// `code` is expected to be at most 0x10FFFF and no surrogate, which decodeReferences checks first.
// U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
void appendUTF8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Decodes the references of `raw` into `out` (when given); false on an unknown or malformed one.
bool decodeReferences(std::string_view raw, std::string* out)
{
    for (size_t at = 0; at < raw.size(); ++at) {
        char c = raw[at];
        // A text run from parse ends before the next '<', so this refuses one inside an attribute
        // value.
        if (c == '<')
            return false;
        if (c != '&') {
            if (out)
                *out += c;
            continue;
        }
        size_t semicolon = raw.find(';', at);
        if (semicolon == std::string_view::npos)
            return false;
        std::string_view name = raw.substr(at + 1, semicolon - at - 1);
        char named = name == "lt" ? '<' : name == "gt" ? '>' : name == "amp" ? '&' : name == "quot" ? '"'
            : name == "apos"                                                               ? '\''
                                                                                           : '\0';
        if (named) {
            if (out)
                *out += named;
        } else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x';
            std::string_view digits = name.substr(hex ? 2 : 1);
            // Eight digits are the most that fit 32 bits in hexadecimal (0xFFFFFFFF), so the sum
            // below can't wrap around before its range is checked.
            if (digits.empty() || digits.size() > 8)
                return false;
            uint32_t code = 0;
            for (char d : digits) {
                int value = d >= '0' && d <= '9' ? d - '0'
                    : hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10
                                                                        : -1;
                if (value < 0)
                    return false;
                // For `#x41`: 4, then 4 * 16 + 1 = 65, which is 'A'.
                code = code * (hex ? 16 : 10) + uint32_t(value);
            }
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            if (out)
                appendUTF8(*out, code);
        } else {
            return false;
        }
        at = semicolon;
    }
    return true;
}

// Every start tag's '<': the elements need no room beyond it, and the list never grows by copying
// itself, which would hold it twice at once.
size_t startTagsAtMost(std::string_view source)
{
    size_t count = 0;
    // A tag inside a comment or a character data section counts as well, hence an upper bound: a
    // comment holding one tag before a lone root gives 2 for one element.
    for (size_t at = source.find('<'); at != std::string_view::npos; at = source.find('<', at + 1))
        if (at + 1 < source.size() && isNameStart(static_cast<unsigned char>(source[at + 1])))
            ++count;
    return count;
}

} // namespace

const XMLSourceTree::Attribute* XMLSourceTree::Element::attribute(std::string_view attributeName) const
{
    for (const Attribute& each : attributes)
        if (each.name == attributeName)
            return &each;
    return nullptr;
}

// Returns false so that parse can leave with `return fail(...)`. Emptying the list makes root()
// give -1 after a failure, and no half-built tree is seen.
bool XMLSourceTree::fail(std::string& reason, const char* what, size_t at)
{
    reason = std::string(what) + " at byte " + std::to_string(at);
    m_elements.clear();
    return false;
}

bool XMLSourceTree::parse(std::string_view source, std::string& reason, size_t keptDepth, const KeepsChildren& keepsChildren)
{
    m_elements.clear();
    // Asks for the old storage to go before the new is reserved, so that two lists needn't be held
    // at once.
    m_elements.shrink_to_fit();
    m_unkeptPrefixesBound = true;
    if (keptDepth == everyDepth && !keepsChildren)
        m_elements.reserve(startTagsAtMost(source));
    // The elements not yet closed; an element not kept has no index.
    struct OpenElement {
        int index;
        std::string_view name;
        size_t begin;
        bool keepsChildren;
        // The element itself when kept, else the nearest kept one around it.
        int nearestKept;
        // Of the prefixes that elements not kept declare, those up to this one's.
        size_t declaredEnd;
    };
    std::vector<OpenElement> open;
    // Used as a stack: start tags of elements not kept push their prefixes, end tags cut it back
    // to the parent's `declaredEnd`.
    std::vector<std::string_view> unkeptDeclarations;
    // Where an element not kept is, a prefix is bound by it, by the elements not kept around it,
    // or by the nearest kept one.
    auto boundBelow = [&](std::string_view prefix, const Element& element, int nearestKept) {
        if (prefix.empty() || prefix == "xml" || prefix == "xmlns")
            return true;
        for (const Attribute& attribute : element.attributes)
            if (prefixOf(attribute.name) == "xmlns" && localNameOf(attribute.name) == prefix)
                return true;
        if (std::find(unkeptDeclarations.begin(), unkeptDeclarations.end(), prefix) != unkeptDeclarations.end())
            return true;
        return nearestKept >= 0 && !namespaceOf(nearestKept, prefix).empty();
    };
    size_t at = 0;
    // Offsets still count from the first byte of `source`, the byte order mark included.
    if (source.substr(0, 3) == "\xEF\xBB\xBF")
        at = 3;
    bool rootClosed = false;
    while (at < source.size()) {
        if (source[at] != '<') {
            size_t next = source.find('<', at);
            if (next == std::string_view::npos)
                next = source.size();
            std::string_view raw = source.substr(at, next - at);
            if (open.empty()) {
                // Null bytes pass too, so zero padding around the root is accepted.
                for (char c : raw)
                    if (!isSpace(c) && c != '\0')
                        return fail(reason, "text outside the root element", at);
            } else if (!decodeReferences(raw, nullptr)) {
                // The offset given is the start of the text run, not of the bad reference.
                return fail(reason, "bad character reference", at);
            }
            at = next;
            continue;
        }
        std::string_view rest = source.substr(at);
        // Comments and character data sections start with '<!' too, so both must be tested before
        // the general refusal of '<!' below.
        if (rest.substr(0, 4) == "<!--") {
            // Searching from `at + 4` keeps the opening dashes from serving as the closing ones.
            size_t close = source.find("-->", at + 4);
            if (close == std::string_view::npos)
                return fail(reason, "unclosed comment", at);
            at = close + 3;
            continue;
        }
        if (rest.substr(0, 2) == "<?") {
            size_t close = source.find("?>", at + 2);
            if (close == std::string_view::npos)
                return fail(reason, "unclosed processing instruction", at);
            at = close + 2;
            continue;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            size_t close = source.find("]]>", at + 9);
            if (close == std::string_view::npos || open.empty())
                return fail(reason, "misplaced character data section", at);
            at = close + 3;
            continue;
        }
        if (rest.substr(0, 2) == "<!")
            return fail(reason, "document type declarations are not read", at);
        if (rest.substr(0, 2) == "</") {
            size_t nameStart = at + 2;
            size_t nameEnd = nameStart;
            while (nameEnd < source.size() && isNameChar(static_cast<unsigned char>(source[nameEnd])))
                ++nameEnd;
            size_t close = nameEnd;
            while (close < source.size() && isSpace(source[close]))
                ++close;
            // The empty test comes first because back() needs an open element. Names are compared
            // as written, prefix included.
            if (open.empty() || close >= source.size() || source[close] != '>'
                || source.substr(nameStart, nameEnd - nameStart) != open.back().name)
                return fail(reason, "end tag does not match", at);
            if (open.back().index >= 0) {
                Element& closing = m_elements[size_t(open.back().index)];
                closing.endTagBegin = at;
                closing.end = close + 1;
            }
            open.pop_back();
            // If an outer element left two prefixes on the stack and the closed one added a third,
            // this cuts back to 2; the vector can only shrink here.
            unkeptDeclarations.resize(open.empty() ? 0 : open.back().declaredEnd);
            rootClosed = open.empty();
            at = close + 1;
            continue;
        }
        // A start tag.
        if (rootClosed)
            return fail(reason, "a second root element", at);
        // The root opens at size 0, so 512 nested levels pass and the 513th is refused.
        if (open.size() >= maximumDepth)
            return fail(reason, "elements nested too deep", at);
        Element element;
        element.begin = at;
        // Only elements deeper than the kept ones have a parent that is not kept.
        element.parent = open.empty() ? -1 : open.back().index;
        // The root is kept whatever the limits. Below it, one dropped element drops all it
        // contains, since its index of -1 fails the test for its children.
        bool kept = open.empty() || (open.back().index >= 0 && open.back().keepsChildren);
        size_t cursor = at + 1;
        if (cursor >= source.size() || !isNameStart(static_cast<unsigned char>(source[cursor])))
            return fail(reason, "bad element name", at);
        while (cursor < source.size() && isNameChar(static_cast<unsigned char>(source[cursor])))
            ++cursor;
        element.name = std::string(source.substr(at + 1, cursor - at - 1));
        for (;;) {
            size_t spaceStart = cursor;
            while (cursor < source.size() && isSpace(source[cursor]))
                ++cursor;
            if (cursor >= source.size())
                return fail(reason, "unclosed start tag", at);
            if (source[cursor] == '>' || source.substr(cursor, 2) == "/>")
                break;
            // A cursor that hasn't moved means no white space before this attribute, as in
            // `a="1"b="2"`, which is not well formed.
            if (cursor == spaceStart || !isNameStart(static_cast<unsigned char>(source[cursor])))
                return fail(reason, "bad attribute", cursor);
            Attribute attribute;
            attribute.begin = cursor;
            while (cursor < source.size() && isNameChar(static_cast<unsigned char>(source[cursor])))
                ++cursor;
            attribute.name = std::string(source.substr(attribute.begin, cursor - attribute.begin));
            while (cursor < source.size() && isSpace(source[cursor]))
                ++cursor;
            if (cursor >= source.size() || source[cursor] != '=')
                return fail(reason, "attribute without a value", cursor);
            ++cursor;
            while (cursor < source.size() && isSpace(source[cursor]))
                ++cursor;
            if (cursor >= source.size() || (source[cursor] != '"' && source[cursor] != '\''))
                return fail(reason, "unquoted attribute value", cursor);
            char quote = source[cursor];
            size_t valueEnd = source.find(quote, cursor + 1);
            if (valueEnd == std::string_view::npos)
                return fail(reason, "unclosed attribute value", cursor);
            if (!decodeReferences(source.substr(cursor + 1, valueEnd - cursor - 1), &attribute.value))
                return fail(reason, "bad attribute value", cursor);
            for (const Attribute& earlier : element.attributes)
                if (earlier.name == attribute.name)
                    return fail(reason, "attribute given twice", attribute.begin);
            cursor = valueEnd + 1;
            attribute.end = cursor;
            element.attributes.push_back(std::move(attribute));
        }
        element.selfClosing = source[cursor] == '/';
        element.startTagEnd = cursor + (element.selfClosing ? 2 : 1);
        if (element.selfClosing)
            element.endTagBegin = element.end = element.startTagEnd;
        at = element.startTagEnd;
        int index = -1;
        if (kept) {
            // The index the element will have once pushed. The parent is linked by index, since
            // push_back may move the whole list.
            index = int(m_elements.size());
            if (element.parent >= 0)
                m_elements[size_t(element.parent)].children.push_back(index);
        } else {
            // Marks just the kept parent; elements further down have parent -1 and leave no mark
            // here.
            if (element.parent >= 0)
                m_elements[size_t(element.parent)].holdsUnkept = true;
            if (m_unkeptPrefixesBound) {
                int nearestKept = open.back().nearestKept;
                bool bound = boundBelow(prefixOf(element.name), element, nearestKept);
                for (const Attribute& attribute : element.attributes)
                    bound = bound && boundBelow(prefixOf(attribute.name), element, nearestKept);
                m_unkeptPrefixesBound = bound;
            }
        }
        // Taken before the move below empties `element`. `name` views the source, not the
        // element's own string, for the same reason.
        bool selfClosing = element.selfClosing;
        std::string_view name = source.substr(element.begin + 1, element.name.size());
        size_t begin = element.begin;
        bool childrenKept = false;
        // A self-closing element has no descendants that could need its prefixes, and boundBelow
        // reads its own attributes directly. For `xmlns:dc`, the offset 6 skips `xmlns:` and
        // leaves `dc`.
        if (!selfClosing && !kept) {
            for (const Attribute& attribute : element.attributes)
                if (prefixOf(attribute.name) == "xmlns")
                    unkeptDeclarations.push_back(source.substr(attribute.begin + 6, attribute.name.size() - 6));
        }
        if (kept) {
            // Pushed before the callback runs, so that `keepsChildren` can look the element up by
            // `index`. Its name and attributes are complete by then; its children are not, nor is
            // its end unless it is self-closing.
            m_elements.push_back(std::move(element));
            // open.size() is this element's own depth, as it isn't on the stack yet: with
            // `keptDepth` 1 the root keeps its children (0 < 1) and they don't keep theirs (1 < 1
            // fails).
            childrenKept = open.size() < keptDepth && (!keepsChildren || keepsChildren(*this, index));
        }
        // A self-closing element never goes on the stack; as the root it ends the document at
        // once.
        if (selfClosing)
            rootClosed = open.empty();
        else
            open.push_back({ index, name, begin, childrenKept, kept ? index : open.back().nearestKept,
                unkeptDeclarations.size() });
    }
    if (!open.empty())
        return fail(reason, "unclosed element", open.back().begin);
    if (m_elements.empty())
        return fail(reason, "no root element", 0);
    return true;
}

// The local name is compared first, which spares the walk up the parents when it differs. An empty
// `namespaceURI` matches names whose prefix isn't bound.
bool XMLSourceTree::isNamed(int elementIndex, std::string_view namespaceURI, std::string_view localName) const
{
    const std::string& name = element(elementIndex).name;
    return localNameOf(name) == localName && namespaceOfName(elementIndex, name, false) == namespaceURI;
}

std::string_view XMLSourceTree::prefixOf(std::string_view qualifiedName)
{
    size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

std::string_view XMLSourceTree::localNameOf(std::string_view qualifiedName)
{
    size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

// The nearest declaration wins, even an empty one: `xmlns=""` on an inner element hides an outer
// default. Each parent has a lower index than its child, so the walk ends at the root's -1.
std::string XMLSourceTree::namespaceOf(int elementIndex, std::string_view prefix) const
{
    if (prefix == "xml")
        return "http://www.w3.org/XML/1998/namespace";
    std::string declaration = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (int index = elementIndex; index >= 0; index = m_elements[size_t(index)].parent)
        if (const Attribute* bound = m_elements[size_t(index)].attribute(declaration))
            return bound->value;
    return std::string();
}

std::string XMLSourceTree::namespaceOfName(int elementIndex, std::string_view qualifiedName, bool isAttribute) const
{
    std::string_view prefix = prefixOf(qualifiedName);
    // Unprefixed attributes are in no namespace.
    if (prefix.empty() && isAttribute)
        return std::string();
    return namespaceOf(elementIndex, prefix);
}

// Apostrophes are left as they are, so an attribute value escaped here belongs between double
// quotes. `a<"b"` becomes `a&lt;&quot;b&quot;` for an attribute and `a&lt;"b"` as text.
std::string XMLSourceTree::escaped(std::string_view text, bool forAttribute)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += forAttribute ? "&quot;" : "\""; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace orvel
