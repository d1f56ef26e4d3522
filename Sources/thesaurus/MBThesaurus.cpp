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
    auto* entries = new List;
    entries->retain();
    List* levels = path.componentsSeparatedByString("/");
    {
        ReadLockHold hold(treeLock);
        MBThesaurusEntry* current = m_root;
        int last = levels->length() - 1;
        for (int i = 0; i < last && current; ++i)
            current = current->findSubEntryByString(levels->objectAtPosNoRetain(i)->asString());
        if (current) {
            List* words = levels->objectAtPosNoRetain(last)->asString().componentsSeparatedByString(";");
            for (int i = 0; i < words->length(); ++i) {
                if (MBThesaurusEntry* found = current->findSubEntryByString(words->objectAtPosNoRetain(i)->asString()))
                    entries->add(found);
            }
            words->release();
        }
    }
    levels->release();
    return entries;
}

void MBThesaurus::setDirty()
{
    m_dirty = true;
    broadcast(new Message(changedMessageID, nullptr));
    dispatch();
}

} // namespace orvel
