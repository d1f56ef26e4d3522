#include "thesaurus/MBThesaurus.h"

#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "platform/linux/Language.h"
#include "thesaurus/MBThesaurusEntry.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

// The two text forms of the thesaurus, one line per entry, LF-ended, UTF-8:
// - TAB: the entry's depth in TABs, then its word with its marker ("[category]", "{synonym}");
// - comma: the words of the entry's ancestors and of the entry joined with ",", top-level
//   word first or last; no markers, so categories and synonyms come back as plain keywords.

namespace orvel {

namespace {

// The name of a parent that an indented first line needs but does not give.
constexpr int untitledTextSlot = 407;

void writeTabLines(const MBThesaurusEntry* entry, int depth, std::string& out)
{
    for (const MBThesaurusEntry* child : entry->children()) {
        out.append(size_t(depth), '\t');
        out += child->markedWord().asCString();
        out += '\n';
        writeTabLines(child, depth + 1, out);
    }
}

void writeCommaLines(const MBThesaurusEntry* entry, bool rootAtEnd, std::string& out)
{
    for (const MBThesaurusEntry* child : entry->children()) {
        std::string line = child->word().asCString();
        for (const MBThesaurusEntry* above = entry; above && !above->word().isEmpty(); above = above->parent())
            line = rootAtEnd ? line + "," + above->word().asCString() : above->word().asCString() + "," + line;
        out += line;
        out += '\n';
        writeCommaLines(child, rootAtEnd, out);
    }
}

void writeAll(Stream& stream, const std::string& text)
{
    stream.write(text.data(), (long long)text.size());
}

// What a reading adds to the tree. A plain word that the parent has already is taken again, so
// that its subtree merges; any other text (markers, "/" or ";" included, as it stands in the
// file) makes a new entry. The children of a parent are found by key, indexed at the parent's
// first lookup, and each parent that got new children is sorted once, when the reading ends:
// a scan or a sort per word makes a long list of siblings quadratic.
class TreeReading {
public:
    MBThesaurusEntry* attach(const String& text, MBThesaurusEntry* parent)
    {
        int key = MBThesaurus::stringToKey(text);
        if (parent->childKeys().count(key)) {
            if (MBThesaurusEntry* child = childWithKey(parent, key))
                return child;
        }
        return add(new MBThesaurusEntry(text, parent), parent);
    }

    MBThesaurusEntry* add(MBThesaurusEntry* entry, MBThesaurusEntry* parent)
    {
        m_grown.push_back(parent);
        auto index = m_indexes.find(parent);
        if (index != m_indexes.end())
            index->second.emplace(entry->key(), entry);
        return entry;
    }

    void finish()
    {
        std::sort(m_grown.begin(), m_grown.end());
        m_grown.erase(std::unique(m_grown.begin(), m_grown.end()), m_grown.end());
        for (MBThesaurusEntry* parent : m_grown)
            parent->sort();
        m_grown.clear();
        m_indexes.clear();
    }

private:
    MBThesaurusEntry* childWithKey(MBThesaurusEntry* parent, int key)
    {
        auto [index, made] = m_indexes.try_emplace(parent);
        if (made) {
            for (MBThesaurusEntry* child : parent->children())
                index->second.emplace(child->key(), child);
        }
        auto found = index->second.find(key);
        return found == index->second.end() ? nullptr : found->second;
    }

    std::vector<MBThesaurusEntry*> m_grown;
    std::unordered_map<const MBThesaurusEntry*, std::unordered_map<int, MBThesaurusEntry*>> m_indexes;
};

class ByteSource {
public:
    explicit ByteSource(Stream& stream)
        : m_stream(stream)
    {
    }

    // The next byte, or -1 at the end of the data.
    int next()
    {
        if (m_position == m_filled) {
            m_filled = int(std::max(0LL, m_stream.read(m_buffer, sizeof m_buffer)));
            m_position = 0;
            if (m_filled == 0)
                return -1;
        }
        return static_cast<unsigned char>(m_buffer[m_position++]);
    }

private:
    Stream& m_stream;
    char m_buffer[4096];
    int m_filled { 0 };
    int m_position { 0 };
};

// One line of the TAB form. CR and LF before the text are skipped without resetting the
// count, so the TABs of an empty line add to the next one. False at the end of the data or
// at a byte FF before the text. A last line without its LF is still a line.
bool readTabLine(ByteSource& source, int& depth, std::string& text)
{
    depth = 0;
    int byte;
    while (true) {
        byte = source.next();
        if (byte < 0 || byte == 0xFF)
            return false;
        if (byte == '\t') {
            depth = depth == INT_MAX ? depth : depth + 1;
        } else if (byte != '\r' && byte != '\n') {
            break;
        }
    }
    text.assign(1, char(byte));
    while ((byte = source.next()) >= 0 && byte != '\r' && byte != '\n')
        text += char(byte);
    return true;
}

// The TAB reader works level by level: a level is a parent, the depth of its lines, and the
// entry its last line made. A deeper line opens a level under that last entry whatever its
// depth; a shallower line climbs as many parents as it has TABs less.
class TabReader {
public:
    explicit TabReader(MBThesaurusEntry* root)
        : m_levels { { root, 0, nullptr } }
    {
    }

    // False when the line ends the reading: it leads above the root, or deeper than the
    // deepest tree the program keeps.
    bool place(int depth, const String& text)
    {
        Level& level = m_levels.back();
        if (depth == level.depth) {
            level.last = m_reading.attach(text, level.parent);
            return true;
        }
        if (depth > level.depth) {
            if (m_levels.size() >= size_t(MBThesaurusEntry::maxDepth))
                return false;
            if (!level.last)
                level.last = m_reading.add(new MBThesaurusEntry(tableText(untitledTextSlot), level.parent), level.parent);
            MBThesaurusEntry* parent = level.last;
            m_levels.push_back({ parent, depth, m_reading.attach(text, parent) });
            return true;
        }
        MBThesaurusEntry* ancestor = level.parent;
        for (int up = level.depth - depth; up > 0 && ancestor; --up)
            ancestor = ancestor->parent();
        auto open = std::find_if(m_levels.begin(), m_levels.end(), [&](const Level& l) { return l.parent == ancestor; });
        if (!ancestor || open == m_levels.end())
            return false;
        size_t kept = size_t(open - m_levels.begin()) + 1;
        m_levels.resize(kept);
        m_levels.back().last = m_reading.attach(text, ancestor);
        return true;
    }

    void closeAll()
    {
        m_levels.clear();
        m_reading.finish();
    }

private:
    struct Level {
        MBThesaurusEntry* parent;
        int depth;
        MBThesaurusEntry* last;
    };

    std::vector<Level> m_levels;
    TreeReading m_reading;
};

} // namespace

void MBThesaurus::tabSerializeToStream(Stream& stream)
{
    std::string text;
    {
        ReadLockHold hold(treeLock);
        writeTabLines(m_root, 0, text);
    }
    writeAll(stream, text);
}

void MBThesaurus::commaSerializeToStream(Stream& stream, bool rootAtEnd)
{
    std::string text;
    {
        ReadLockHold hold(treeLock);
        writeCommaLines(m_root, rootAtEnd, text);
    }
    writeAll(stream, text);
}

bool MBThesaurus::tabDeserializeFromStream(Stream& stream, bool merge, String* stoppedAt)
{
    WriteLockHold hold(treeLock);
    if (!merge)
        m_root->removeAll();
    ByteSource source(stream);
    TabReader reader(m_root);
    int depth = 0;
    std::string line;
    String text;
    bool complete = true;
    while (readTabLine(source, depth, line)) {
        text.assign(line.c_str());
        if (!reader.place(depth, text)) {
            complete = false;
            if (stoppedAt)
                *stoppedAt = text;
            break;
        }
    }
    reader.closeAll();
    return complete;
}

void MBThesaurus::commaDeserializeFromStream(Stream& stream, bool merge, bool rootAtEnd)
{
    std::string bytes(size_t(stream.bytesLeft()), '\0');
    bytes.resize(size_t(std::max(0LL, stream.read(bytes.data(), (long long)bytes.size()))));
    // The text ends at a zero byte.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));

    WriteLockHold hold(treeLock);
    if (!merge)
        m_root->removeAll();
    std::vector<std::string> pieces;
    String word;
    TreeReading reading;
    size_t lineStart = 0;
    while (lineStart < bytes.size()) {
        size_t lineEnd = std::min(bytes.size(), bytes.find('\n', lineStart));
        std::string line = bytes.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        std::erase(line, '\r');

        pieces.clear();
        for (size_t start = 0;;) {
            size_t comma = line.find(',', start);
            pieces.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        if (rootAtEnd)
            std::reverse(pieces.begin(), pieces.end());

        MBThesaurusEntry* current = m_root;
        int depth = 0;
        for (const std::string& piece : pieces) {
            if (piece.empty())
                continue;
            if (depth++ == MBThesaurusEntry::maxDepth)
                break;
            word.assign(piece.c_str());
            current = reading.attach(word, current);
        }
    }
    reading.finish();
}

} // namespace orvel
