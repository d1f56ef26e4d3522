#include "metadata/MBIPTCManager.h"

#include "metadata/IPTCRecord.h"
#include "metadata/MBMetadata.h"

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

// The longest start of `text` that fits a dataset without splitting a UTF-8 character, so that
// a cut value is still valid text for the programs that read the file.
size_t fittingTextLength(const std::string& text, size_t from, size_t to)
{
    size_t length = to - from;
    if (length <= IPTCRecord::maxDataLength)
        return length;
    length = IPTCRecord::maxDataLength;
    while (length > 0 && (static_cast<unsigned char>(text[from + length]) & 0xC0) == 0x80)
        --length;
    return length;
}

} // namespace

void MBIPTCManager::appendIPTCTag(unsigned short dataset, unsigned int length, const void* data)
{
    IPTCRecord::appendDataset(m_record, static_cast<uint8_t>(dataset & 0xFF), length, data);
}

void MBIPTCManager::appendText(unsigned short dataset, const std::string& text, size_t from, size_t to)
{
    appendIPTCTag(dataset, static_cast<unsigned int>(fittingTextLength(text, from, to)), text.data() + from);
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
