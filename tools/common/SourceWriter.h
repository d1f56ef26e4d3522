#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Writes the whole file to a temporary file beside it, syncs it and renames it into place.
bool writeFileAtomically(const std::string& path, const std::string& content);

// The opening lines of every generated source file.
std::string generatedFileBanner(const std::string& generator);

// "uint32_t Name[] = { ... };" with `qualifiers` before it ("const " or nothing), eight words a line.
std::string wordArrayDefinition(const std::string& qualifiers, const std::string& name,
    const std::vector<uint32_t>& words, const std::vector<std::string>& lineComments = {});

// The same with the words in decimal, `perLine` to a line (a glyph strip reads as a picture this way).
std::string decimalWordArrayDefinition(const std::string& qualifiers, const std::string& name,
    const std::vector<uint32_t>& words, size_t perLine);

// "const char Name[] =" followed by the text as one string literal per line of the text.
std::string textDefinition(const std::string& name, const std::string& text);

} // namespace art
