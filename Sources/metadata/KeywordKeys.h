#pragma once

#include "core/String.h"

namespace orvel {

// The keys that stand for keywords in metadata records: each word interned exactly (letter
// case counts) as an int from 1, valid for one run. The thesaurus owns the words; until it
// installs its own functions the keys come from a table kept here, so that the store can save
// and read keywords on its own.
namespace KeywordKeys {

struct Functions {
    int (*stringToKey)(const String& word);
    String (*keyToString)(int key);
};

int stringToKey(const String& word);
// Empty for a key never handed out.
String keyToString(int key);

// Replaces the interning for the rest of the run; both functions must be given. Called once
// at start, before any record is loaded.
void install(Functions);

} // namespace KeywordKeys

} // namespace orvel
