#pragma once

// The compiled UI texts, one table per language, read by slot number: a slot means the same
// text in every table. Texts are UTF-8; placeholders such as "<FILE>" are replaced by the
// code that shows them. Slots that nothing reads hold "", and the last three hold null.

namespace orvel {

constexpr int textTableSlotCount = 608;

extern const char* const englishTranslateTable[textTableSlotCount];
extern const char* const frenchTranslateTable[textTableSlotCount];
extern const char* const germanTranslateTable[textTableSlotCount];

} // namespace orvel
