/*
 * Turns names on disk into Strings and back without losing a byte, and finds the entry on disk
 * that a composed path means. Decoding and encoding work on the text alone. stringToPOSIX first
 * encodes the path and tries it as it stands; only when that names nothing does it walk the
 * components from the left, comparing composed forms in each folder's listing.
 */
#include "core/FileSystemPath.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace orvel {

namespace {

// An escape is a lone low surrogate, which decoded text cannot contain, since surrogate code
// points are refused. Bytes below 0x80 always decode by themselves, so escapes run from U+DC80 to
// U+DCFF.
constexpr uint16_t escapeBase = 0xDC00;

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

bool isEscape(uint16_t unit) { return unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF; }
bool isHighSurrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Length of the well-formed, shortest UTF-8 sequence at `at` (surrogate code points excluded),
// or 0. Only well-formed sequences decode, so that encoding gives the same bytes back.
size_t wellFormedLength(std::string_view bytes, size_t at, uint32_t& codePoint)
{
    auto byte = [&](size_t i) { return uint8_t(bytes[at + i]); };
    uint8_t lead = byte(0);
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 only code points
    // past U+10FFFF.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4                                       ? 4
                                                                             : 0;
    // Also keeps the reads of the following bytes within the view.
    if (length == 0 || at + length > bytes.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
    }
    switch (length) {
    case 1:
        codePoint = lead;
        return 1;
    case 2:
        codePoint = (uint32_t(lead & 0x1F) << 6) | (byte(1) & 0x3F);
        return 2;
    case 3:
        codePoint = (uint32_t(lead & 0x0F) << 12) | (uint32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        // Refuses overlong forms and surrogates: ED A0 80 would give U+D800, so its three bytes
        // are escaped one by one.
        return codePoint >= 0x800 && (codePoint < 0xD800 || codePoint > 0xDFFF) ? 3 : 0;
    default:
        codePoint = (uint32_t(lead & 0x07) << 18) | (uint32_t(byte(1) & 0x3F) << 12) | (uint32_t(byte(2) & 0x3F) << 6)
            | (byte(3) & 0x3F);
        return codePoint >= 0x10000 && codePoint <= 0x10FFFF ? 4 : 0;
    }
}

void appendUTF8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

bool isASCII(std::string_view bytes)
{
    for (char c : bytes) {
        if (uint8_t(c) >= 0x80)
            return false;
    }
    return true;
}

bool hasEscapes(const String& name)
{
    for (int i = 0; i < name.length(); ++i) {
        // A unit in the escape range after a high surrogate is half of a pair: D83D DC80 is the
        // character U+1F480, not an escaped byte.
        if (isEscape(name.unitAt(i)) && (i == 0 || !isHighSurrogate(name.unitAt(i - 1))))
            return true;
    }
    return false;
}

std::string joined(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

bool entryExists(const std::string& path)
{
    // lstat does not follow a final link, so a link whose target is gone still counts as an entry.
    // On failure errno is left for stringToPOSIX.
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// The entry of `folder` whose composed form is that of `name`; empty when there is none.
std::string entryOfSameComposedForm(const std::string& folder, std::string_view name)
{
    String wanted = composedFileName(decodeFileSystemName(name));
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return { };
    std::string found;
    while (dirent* entry = readdir(listing)) {
        std::string_view candidate = entry->d_name;
        if (isASCII(candidate))
            continue;
        if (composedFileName(decodeFileSystemName(candidate)) == wanted) {
            // Copies the name before closedir, as d_name belongs to the listing. The first match
            // in listing order wins.
            found = candidate;
            break;
        }
    }
    closedir(listing);
    return found;
}

} // namespace

String decodeFileSystemName(std::string_view bytes)
{
    std::vector<uint16_t> units;
    units.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        uint32_t codePoint = 0;
        size_t length = wellFormedLength(bytes, at, codePoint);
        if (length == 0) {
            // Only one byte is escaped, so decoding resumes at the next: FF 41 becomes DCFF 0041.
            units.push_back(uint16_t(escapeBase + uint8_t(bytes[at])));
            ++at;
            continue;
        }
        if (codePoint >= 0x10000) {
            // For U+1F600 the offset is 0xF600, which splits into 0x3D and 0x200 and gives D83D
            // DE00.
            units.push_back(uint16_t(0xD800 + ((codePoint - 0x10000) >> 10)));
            units.push_back(uint16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        } else {
            units.push_back(uint16_t(codePoint));
        }
        at += length;
    }
    return String(units.data(), int(units.size()));
}

std::string encodeFileSystemPath(const String& path)
{
    std::string bytes;
    bytes.reserve(size_t(path.length()));
    for (int i = 0; i < path.length(); ++i) {
        uint16_t unit = path.unitAt(i);
        if (isHighSurrogate(unit) && isLowSurrogate(path.unitAt(i + 1))) {
            appendUTF8(bytes, 0x10000 + ((uint32_t(unit - 0xD800) << 10) | uint32_t(path.unitAt(i + 1) - 0xDC00)));
            // Steps over the low half, which the next turn could otherwise take for an escape.
            ++i;
        } else if (isEscape(unit)) {
            bytes += char(unit - escapeBase);
        } else {
            appendUTF8(bytes, unit);
        }
    }
    return bytes;
}

String composedFileName(const String& name)
{
    if (hasEscapes(name))
        return name;
    String composed = name;
    composed.convertToCanonical();
    return composed;
}

std::string stringToPOSIX(const String& path)
{
    std::string encoded = encodeFileSystemPath(path);
    // The order matters: errno is meaningful only just after entryExists has failed. A failure
    // other than ENOENT, such as a refused folder, returns the path as written.
    if (encoded.empty() || isASCII(encoded) || entryExists(encoded) || errno != ENOENT)
        return encoded;

    std::string resolved = encoded.front() == '/' ? "/" : "";
    bool missing = false;
    for (size_t start = 0; start <= encoded.size();) {
        size_t end = encoded.find('/', start);
        if (end == std::string::npos)
            end = encoded.size();
        std::string_view name(encoded.data() + start, end - start);
        start = end + 1;
        if (name.empty())
            continue;

        std::string candidate = joined(resolved, name);
        // Below a missing component nothing can exist, so the rest is appended without listing
        // folders. An ASCII name is taken as written, and the next line notes whether it is there.
        if (missing || entryExists(candidate) || isASCII(name)) {
            missing = missing || !entryExists(candidate);
            resolved = std::move(candidate);
            continue;
        }
        std::string onDisk = entryOfSameComposedForm(resolved, name);
        missing = onDisk.empty();
        resolved = missing ? std::move(candidate) : joined(resolved, onDisk);
    }
    // The walk drops empty components, so a final slash has to be put back.
    if (encoded.back() == '/' && resolved.back() != '/')
        resolved += '/';
    return resolved;
}

} // namespace orvel
