#include "metadata/IPTCFieldValues.h"

#include "core/Date.h"
#include "core/String.h"
#include "metadata/IPTCRecord.h"

#include <algorithm>
#include <cstdio>

namespace orvel::IPTCFieldValues {

namespace {

struct DatasetLimit {
    uint8_t dataset;
    size_t bytes;
};

// The largest value the IIM (version 4) allows each dataset of the application record that the
// metadata record has a field for. Other readers cut or refuse a longer one.
constexpr DatasetLimit datasetLimits[] = {
    { 5, 64 },    // Object Name
    { 10, 1 },    // Urgency
    { 15, 3 },    // Category
    { 20, 32 },   // Supplemental Category, each
    { 25, 64 },   // Keywords, each
    { 40, 256 },  // Special Instructions
    { 55, 8 },    // Date Created
    { 80, 32 },   // By-line
    { 85, 32 },   // By-line Title
    { 90, 32 },   // City
    { 92, 32 },   // Sub-location
    { 95, 32 },   // Province/State
    { 100, 3 },   // Country/Primary Location Code
    { 101, 64 },  // Country/Primary Location Name
    { 103, 32 },  // Original Transmission Reference
    { 105, 256 }, // Headline
    { 110, 32 },  // Credit
    { 115, 32 },  // Source
    { 116, 128 }, // Copyright Notice
    { 120, 2000 },// Caption/Abstract
    { 122, 32 },  // Writer/Editor
};

} // namespace

size_t textLimit(uint8_t dataset)
{
    for (const DatasetLimit& limit : datasetLimits)
        if (limit.dataset == dataset)
            return limit.bytes;
    return IPTCRecord::maxDataLength;
}

namespace {

bool isDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

char clampedUrgency(char first)
{
    auto c = static_cast<signed char>(first);
    if (c <= '0')
        return '1';
    if (c >= '9')
        return '8';
    return first;
}

bool iimDate(const std::string& text, std::string& date)
{
    if (text.size() == 8 && isDigits(text)) {
        date = text;
        return true;
    }
    Date parsed;
    parsed.assign(String(text.c_str()));
    if (parsed.year <= 0 || parsed.year > 9999)
        return false;
    char formatted[16];
    std::snprintf(formatted, sizeof formatted, "%04d%02d%02d", int(parsed.year), std::clamp(int(parsed.month), 0, 12),
        std::clamp(int(parsed.day), 0, 31));
    date = formatted;
    return true;
}

size_t fittingTextLength(uint8_t dataset, const std::string& text, size_t from, size_t to)
{
    size_t length = to - from;
    size_t limit = textLimit(dataset);
    if (length <= limit)
        return length;
    length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[from + length]) & 0xC0) == 0x80)
        --length;
    return length;
}

std::vector<std::string> listPieces(const std::string& text)
{
    // ';' is ASCII, so splitting the UTF-8 bytes never cuts a character.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t separator = text.find(';', start);
        size_t end = separator == std::string::npos ? text.size() : separator;
        pieces.push_back(text.substr(start, end - start));
        if (separator == std::string::npos)
            return pieces;
        start = separator + 1;
    }
}

bool isListDataset(uint8_t dataset) { return dataset == supplementalCategoryDataset || dataset == keywordsDataset; }

} // namespace orvel::IPTCFieldValues
