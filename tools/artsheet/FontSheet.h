#pragma once

#include <string>

namespace artsheet {

// Both built-in fonts: every character of their tables, sample texts, a text cut to a width, a
// wrapped paragraph and characters drawn by the system's fonts.
bool writeFontSheet(const std::string& path);

} // namespace artsheet
