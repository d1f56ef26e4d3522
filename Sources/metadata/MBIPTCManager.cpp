#include "metadata/MBIPTCManager.h"

#include "core/Date.h"
#include "metadata/IPTCRecord.h"
#include "metadata/MBMetadata.h"

#include <algorithm>
#include <cstdio>

namespace orvel {

namespace {

constexpr int firstIIMField = 0x02000000;
constexpr int lastIIMField = 0x02000FFF;

constexpr int recordVersionCode = 0x200;
constexpr int urgencyCode = 0x20A;
constexpr int supplementalCategoryCode = 0x214;
constexpr int keywordsCode = 0x219;

// The IIM allows urgencies 1 to 8 only; whatever else was typed is pulled to the nearer end.
char clampedUrgency(char first)
{
    auto c = static_cast<signed char>(first);
    if (c <= '0')
        return '1';
    if (c >= '9')
        return '8';
    return first;
}

constexpr int dateCreatedCode = 0x237;
constexpr uint8_t captionDataset = 0x78;
constexpr size_t captionLength = 2000;

// The record's own limit of a text dataset: the caption holds 2000 bytes, the others are
// held to the default.
size_t textLimit(unsigned short dataset)
{
    return dataset == captionDataset ? captionLength : IPTCRecord::maxDataLength;
}

// The longest start of `text` that fits the dataset without splitting a UTF-8 character, so
// that a cut value is still valid text for the programs that read the file.
size_t fittingTextLength(unsigned short dataset, const std::string& text, size_t from, size_t to)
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

bool isDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// IIM dates are CCYYMMDD, 00 for a month or day that is not known. False for a text that
// names no year: such a dataset would be refused by every reader.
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

} // namespace

void MBIPTCManager::appendIPTCTag(unsigned short dataset, unsigned int length, const void* data)
{
    IPTCRecord::appendDataset(m_record, static_cast<uint8_t>(dataset & 0xFF), length, data);
}

void MBIPTCManager::appendText(unsigned short dataset, const std::string& text, size_t from, size_t to)
{
    appendIPTCTag(dataset, static_cast<unsigned int>(fittingTextLength(dataset, text, from, to)), text.data() + from);
}

void MBIPTCManager::appendListPieces(unsigned short dataset, const std::string& text)
{
    // ';' is ASCII, so splitting the UTF-8 bytes never cuts a character. Empty pieces are
    // kept: "a;;b" is three datasets.
    size_t start = 0;
    while (true) {
        size_t separator = text.find(';', start);
        size_t end = separator == std::string::npos ? text.size() : separator;
        appendText(dataset, text, start, end);
        if (separator == std::string::npos)
            return;
        start = separator + 1;
    }
}

bool MBIPTCManager::generateIPTC(const MBMetadata* metadata)
{
    m_record.setSize(0);
    if (!metadata)
        return false;

    int iimFieldCount = 0;
    for (auto it = metadata->fields.lower_bound(firstIIMField);
         it != metadata->fields.end() && it->first <= lastIIMField; ++it) {
        ++iimFieldCount;
        std::string text = MBMetadata::keyToString(it->second).asCString();
        if (text.empty())
            continue;
        int code = it->first & 0xFFFF;
        auto dataset = static_cast<unsigned short>(code & 0xFF);
        switch (code) {
        case recordVersionCode:
            // Written once, last, with the fixed version.
            break;
        case urgencyCode: {
            char urgency = clampedUrgency(text[0]);
            appendIPTCTag(dataset, 1, &urgency);
            break;
        }
        case dateCreatedCode: {
            std::string date;
            if (iimDate(text, date))
                appendText(dataset, date, 0, date.size());
            break;
        }
        case supplementalCategoryCode:
        case keywordsCode:
            appendListPieces(dataset, text);
            break;
        default:
            appendText(dataset, text, 0, text.size());
            break;
        }
    }
    if (iimFieldCount == 0)
        return false;

    const uint8_t version[] = { 0x00, 0x02 };
    appendIPTCTag(0, sizeof version, version);
    return true;
}

} // namespace orvel
