/*
 * Interns words as int keys and turns keys back into words through a pair of replaceable function
 * pointers. Until others are installed, both point at a process-wide table of two maps guarded by
 * one mutex.
 */
#include "metadata/KeywordKeys.h"

#include <atomic>
#include <map>
#include <mutex>

namespace orvel {

namespace {

// Never destroyed: shard threads may still turn keys into words while the process exits.
struct LocalTable {
    std::mutex lock;
    std::map<String, int, StringLess> keysByWord;
    std::map<int, String> wordsByKey;
};

LocalTable& localTable()
{
    // The language initialises a local static once, even when several threads make the first call
    // together.
    static auto* table = new LocalTable;
    return *table;
}

int localStringToKey(const String& word)
{
    LocalTable& table = localTable();
    std::lock_guard guard(table.lock);
    auto found = table.keysByWord.find(word);
    if (found != table.keysByWord.end())
        return found->second;
    // Entries are never erased, so size plus one is always unused: with two words stored, the next
    // gets 3. Lookup and insertion share one lock, so a word cannot receive two keys.
    int key = int(table.wordsByKey.size()) + 1;
    table.keysByWord.emplace(word, key);
    table.wordsByKey.emplace(key, word);
    return key;
}

String localKeyToString(int key)
{
    LocalTable& table = localTable();
    std::lock_guard guard(table.lock);
    auto found = table.wordsByKey.find(key);
    return found == table.wordsByKey.end() ? String() : found->second;
}

std::atomic<int (*)(const String&)> installedStringToKey { &localStringToKey };
std::atomic<String (*)(int)> installedKeyToString { &localKeyToString };

} // namespace

int KeywordKeys::stringToKey(const String& word) { return installedStringToKey.load()(word); }

String KeywordKeys::keyToString(int key) { return installedKeyToString.load()(key); }

void KeywordKeys::install(Functions functions)
{
    // With either function null the call changes nothing, since keys from one table mean nothing
    // to another.
    if (!functions.stringToKey || !functions.keyToString)
        return;
    installedStringToKey = functions.stringToKey;
    installedKeyToString = functions.keyToString;
}

} // namespace orvel
