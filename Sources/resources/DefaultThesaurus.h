#pragma once

namespace orvel {

// The built-in keyword list, loaded when there is no thesaurus file yet: NUL-terminated ASCII,
// in the comma text form with the top-level word first, every line ended by LF.
extern const char* const defaultThesaurusText;

} // namespace orvel
