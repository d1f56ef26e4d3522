#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// How the text of a metadata record's IPTC-IIM field becomes the values of its datasets, the
// same for a record written whole and for single fields edited into a file's own record.
namespace IPTCFieldValues {

constexpr int firstField = 0x02000000;
constexpr int lastField = 0x02000FFF;

constexpr uint8_t recordVersionDataset = 0x00;
constexpr uint8_t urgencyDataset = 0x0A;
constexpr uint8_t supplementalCategoryDataset = 0x14;
constexpr uint8_t keywordsDataset = 0x19;
constexpr uint8_t dateCreatedDataset = 0x37;

// The IIM allows urgencies 1 to 8 only; whatever else was typed is pulled to the nearer end.
char clampedUrgency(char first);

// IIM dates are CCYYMMDD, 00 for a month or day that is not known. False for a text that names
// no year: such a dataset would be refused by every reader.
bool iimDate(const std::string& text, std::string& date);

// The most bytes a value of the dataset may hold: its IIM maximum, 256 for a dataset without one
// here.
size_t textLimit(uint8_t dataset);

// The longest start of `text[from, to)` that fits the dataset without splitting a UTF-8
// character, so that a cut value is still valid text for the programs that read the file.
size_t fittingTextLength(uint8_t dataset, const std::string& text, size_t from, size_t to);

// The pieces of a list field, split at every ";"; empty pieces are kept ("a;;b" is three).
std::vector<std::string> listPieces(const std::string& text);

// Whether the dataset holds one value per list piece.
bool isListDataset(uint8_t dataset);

} // namespace IPTCFieldValues

} // namespace orvel
