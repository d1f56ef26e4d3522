#include "thesaurus/MBThesaurus.h"

#include "core/List.h"
#include "core/Lock.h"
#include "core/Message.h"
#include "core/RWLockGuards.h"
#include "metadata/KeywordKeys.h"
#include "thesaurus/MBThesaurusEntry.h"

#include <map>
#include <mutex>
#include <vector>

namespace orvel {

namespace {

// Keys are handed out from 1 in the order texts are first asked for, and never taken back.
struct KeywordDictionary {
    Lock lock;
    std::map<String, int, StringLess> keys;
    // The text of key k at index k - 1.
    std::vector<String> texts;
};

KeywordDictionary& keywordDictionary()
{
    // Never destroyed: the metadata store's threads may turn keys into texts during exit.
    static KeywordDictionary& dictionary = *new KeywordDictionary;
    return dictionary;
}

// Metadata records hold the thesaurus's own keys from the start of the run, so that the texts
// the store writes for a record's keys are the thesaurus's words.
[[maybe_unused]] const bool keywordKeysInstalled = [] {
    KeywordKeys::install({ &MBThesaurus::stringToKey, &MBThesaurus::keyToString });
    return true;
}();

} // namespace

MBThesaurus::MBThesaurus()
    : m_root(new MBThesaurusEntry)
{
}

MBThesaurus::~MBThesaurus()
{
    m_root->release();
}

MBThesaurus* MBThesaurus::defaultThesaurus()
{
    static MBThesaurus* thesaurus = new MBThesaurus;
    return thesaurus;
}

int MBThesaurus::stringToKey(const String& text)
{
    KeywordDictionary& dictionary = keywordDictionary();
    std::lock_guard guard(dictionary.lock);
    auto [found, added] = dictionary.keys.try_emplace(text, int(dictionary.texts.size()) + 1);
    if (added)
        dictionary.texts.push_back(text);
    return found->second;
}

String MBThesaurus::keyToString(int key)
{
    KeywordDictionary& dictionary = keywordDictionary();
    std::lock_guard guard(dictionary.lock);
    if (key < 1 || size_t(key) > dictionary.texts.size())
        return String();
    return dictionary.texts[size_t(key) - 1];
}

void MBThesaurus::forgetKeysForTesting()
{
    KeywordDictionary& dictionary = keywordDictionary();
    std::lock_guard guard(dictionary.lock);
    dictionary.keys.clear();
    // Released, not only emptied: the words of the last input leave no memory behind.
    std::vector<String>().swap(dictionary.texts);
}

List* MBThesaurus::pathToEntryList(const String& path)
{
    std::vector<MBThesaurusEntry*> found;
    appendEntriesAtPath(path, found);
    auto* entries = new List;
    entries->retain();
    for (MBThesaurusEntry* entry : found) {
        entries->add(entry);
        entry->release();
    }
    return entries;
}

namespace {

// Calls `visit` with each piece of `text` between the `separator` units, empty ones included.
template<typename Visit>
void forEachPiece(const String& text, uint16_t separator, Visit&& visit)
{
    int start = 0;
    for (int index = 0; index <= text.length(); ++index) {
        if (index == text.length() || text.unitAt(index) == separator) {
            visit(text.subString(start, index));
            start = index + 1;
        }
    }
}

} // namespace

void MBThesaurus::appendEntriesAtPath(const String& path, std::vector<MBThesaurusEntry*>& entries)
{
    std::vector<String> levels;
    forEachPiece(path, '/', [&levels](String level) { levels.push_back(std::move(level)); });
    ReadLockHold hold(treeLock);
    MBThesaurusEntry* current = m_root;
    for (size_t i = 0; i + 1 < levels.size() && current; ++i)
        current = current->findSubEntryByString(levels[i]);
    if (!current)
        return;
    forEachPiece(levels.back(), ';', [&](const String& word) {
        if (MBThesaurusEntry* found = current->findSubEntryByString(word)) {
            found->retain();
            entries.push_back(found);
        }
    });
}

void MBThesaurus::setDirty()
{
    m_dirty = true;
    broadcast(new Message(changedMessageID, nullptr));
    dispatch();
}

} // namespace orvel
