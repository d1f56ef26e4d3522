#pragma once

#include "core/Dictionary.h"
#include "core/List.h"
#include "core/NumberText.h"
#include "core/RetainedValue.h"

namespace orvel {

// Calls `visit` with every element of `list` that is a T, in order; others are passed over.
template<typename T, typename Visit>
void forEachElementOf(List* list, Visit visit)
{
    if (!list)
        return;
    for (int index = 0; index < list->length(); ++index) {
        RetainedValue element(list->objectAtPos(index));
        if (T* value = element.as<T>())
            visit(value);
    }
}

// Calls `visit` with every element of the List stored under `key` that is a T.
template<typename T, typename Visit>
void forEachElementUnder(Dictionary* dictionary, const char* key, Visit visit)
{
    RetainedValue found(dictionary->object(String(key)));
    forEachElementOf<T>(found.as<List>(), visit);
}

// The text stored under `key`; false, with `out` unchanged, when there is none.
inline bool textUnder(Dictionary* dictionary, const char* key, String& out)
{
    RetainedValue found(dictionary->object(String(key)));
    if (auto* value = found.as<String>()) {
        out = *value;
        return true;
    }
    return false;
}

// Keys that stand for numbers read as strtol reads them, the low 32 bits kept.
inline int decimalKey(const String& key) { return int(uint32_t(uint64_t(parseInteger64(key.asCString())))); }

inline String decimalText(long long number) { return String(formatInteger(number).c_str()); }

// Walks the entries of a dictionary whose keys are decimal numbers, under its lock.
template<typename Visit>
void forEachNumberedEntry(Dictionary* dictionary, Visit visit)
{
    const Dictionary::Map& entries = dictionary->getMapAndLock();
    for (auto& [key, value] : entries)
        visit(decimalKey(key), value);
    dictionary->unlock();
}

} // namespace orvel
