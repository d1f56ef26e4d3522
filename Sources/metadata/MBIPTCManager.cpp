/*
 * Turns the IPTC-IIM fields of a metadata record into one block of datasets held in `m_record`.
 * `generateIPTC` goes through the fields in order of id, looks up each text by its key and appends
 * it in the form its dataset needs. `appendText` remembers in `m_beyondASCII` whether a byte
 * beyond ASCII went in, and `markUTF8` reads that at the end, so it has to run after the values.
 */
#include "metadata/MBIPTCManager.h"

#include "metadata/IPTCFieldValues.h"
#include "metadata/IPTCRecord.h"
#include "metadata/MBMetadata.h"

#include <algorithm>
#include <vector>

namespace orvel {

namespace {

constexpr int recordVersionCode = 0x200;
constexpr int urgencyCode = 0x20A;
constexpr int supplementalCategoryCode = 0x214;
constexpr int keywordsCode = 0x219;
constexpr int dateCreatedCode = 0x237;

} // namespace

void MBIPTCManager::appendIPTCTag(unsigned short dataset, unsigned int length, const void* data)
{
    IPTCRecord::appendDataset(m_record, static_cast<uint8_t>(dataset & 0xFF), length, data);
}

void MBIPTCManager::appendText(unsigned short dataset, const std::string& text, size_t from, size_t to)
{
    auto length = IPTCFieldValues::fittingTextLength(uint8_t(dataset & 0xFF), text, from, to);
    // Other programs read letters beyond ASCII as UTF-8 only when the record says so.
    m_beyondASCII = m_beyondASCII
        || std::any_of(text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(from + length),
            [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    appendIPTCTag(dataset, static_cast<unsigned int>(length), text.data() + from);
}

void MBIPTCManager::appendListPieces(unsigned short dataset, const std::string& text)
{
    for (const std::string& piece : IPTCFieldValues::listPieces(text))
        appendText(dataset, piece, 0, piece.size());
}

void MBIPTCManager::markUTF8()
{
    if (!m_beyondASCII)
        return;
    // Record 1, dataset 90, with a length of 3 (high byte first) and the escape sequence that
    // declares UTF-8. It belongs to record 1 and so goes ahead of the datasets of record 2.
    const uint8_t marker[] = { IPTCRecord::tagMarker, 1, 90, 0, 3, 0x1B, '%', 'G' };
    std::vector<uint8_t> marked(marker, marker + sizeof marker);
    marked.insert(marked.end(), m_record.bytes(), m_record.bytes() + m_record.size());
    m_record.assign(marked.data(), (long long)marked.size());
}

bool MBIPTCManager::generateIPTC(const MBMetadata* metadata)
{
    // Both are reset so that a second call carries nothing over from the first.
    m_record.setSize(0);
    m_beyondASCII = false;
    if (!metadata)
        return false;

    int iimFieldCount = 0;
    for (auto it = metadata->fields.lower_bound(IPTCFieldValues::firstField);
         it != metadata->fields.end() && it->first <= IPTCFieldValues::lastField; ++it) {
        // Counted before the test for empty text: a record whose fields are all empty still gets
        // its version and gives true.
        ++iimFieldCount;
        std::string text = MBMetadata::keyToString(it->second).asCString();
        if (text.empty())
            continue;
        // Field 0x02000219 gives code 0x219 and dataset 0x19, which is 25.
        int code = it->first & 0xFFFF;
        auto dataset = static_cast<unsigned short>(code & 0xFF);
        switch (code) {
        case recordVersionCode:
            // Written once, last, with the fixed version.
            break;
        case urgencyCode: {
            char urgency = IPTCFieldValues::clampedUrgency(text[0]);
            appendIPTCTag(dataset, 1, &urgency);
            break;
        }
        case dateCreatedCode: {
            std::string date;
            // A date that cannot be converted leaves no dataset.
            if (IPTCFieldValues::iimDate(text, date))
                appendText(dataset, date, 0, date.size());
            break;
        }
        case supplementalCategoryCode:
        case keywordsCode:
            // Each piece becomes a dataset of its own under the same number.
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
    markUTF8();
    return true;
}

} // namespace orvel
