#pragma once

#include "core/Data.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEntry.h"

#include <string>

// The subtree below an entry on one line: each child's word with its marker ("[category]",
// "{synonym}"), its own children in parentheses, siblings separated by " | ".
inline std::string outline(const orvel::MBThesaurusEntry* entry)
{
    std::string text;
    for (const orvel::MBThesaurusEntry* child : entry->children()) {
        if (!text.empty())
            text += " | ";
        text += child->markedWord().asCString();
        if (!child->children().empty()) {
            text += '(';
            text += outline(child);
            text += ')';
        }
    }
    return text;
}

inline orvel::MBThesaurusEntry* childNamed(const orvel::MBThesaurusEntry* parent, const char* word)
{
    for (orvel::MBThesaurusEntry* child : parent->children()) {
        if (child->word() == word)
            return child;
    }
    return nullptr;
}

// The bytes a stream writer produced.
inline std::string bytesOf(const orvel::Data& data)
{
    return std::string(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
}

// An in-memory stream holding a copy of the bytes, at position 0.
class TextData : public orvel::Data {
public:
    explicit TextData(const std::string& bytes) { assign(bytes.data(), (long long)bytes.size()); }
};

// Reads the TAB text form into the thesaurus and gives back its outline.
inline std::string tabImport(const std::string& text, orvel::MBThesaurus& thesaurus, bool merge = false)
{
    TextData data(text);
    thesaurus.tabDeserializeFromStream(data, merge);
    return outline(thesaurus.root());
}
