/*
 * Searches raw bytes for a declared page box and turns its two corners into a width and a height,
 * without parsing the document around it. The PDF and EPS paths differ in how much of the file
 * they read and which box they keep, but both end in boxAt. An unreadable file, a missing key and
 * a malformed box all give the same empty answer.
 */
#include "media/formats/DeclaredPageSize.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvel {

namespace {

bool isPDFSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

// The four numbers "llx lly urx ury" from `at`, in brackets for a PDF's box.
std::optional<DeclaredPageSize::Size> boxAt(const std::string& bytes, size_t at, bool bracketed)
{
    while (at < bytes.size() && isPDFSpace(bytes[at]))
        ++at;
    if (bracketed) {
        // A box given as a reference, such as "12 0 R", has no bracket and yields no size.
        if (at >= bytes.size() || bytes[at] != '[')
            return std::nullopt;
        ++at;
    }
    double numbers[4] {};
    for (double& number : numbers) {
        while (at < bytes.size() && isPDFSpace(bytes[at]))
            ++at;
        // Bounded: strtod must not run past the bytes read.
        std::string token;
        while (at < bytes.size() && token.size() < 32 && (std::strchr("+-.0123456789", bytes[at]) != nullptr))
            token += bytes[at++];
        // "(atend)" ends here: a parenthesis starts no number.
        if (token.empty())
            return std::nullopt;
        char* end = nullptr;
        number = std::strtod(token.c_str(), &end);
        if (end == token.c_str() || !std::isfinite(number))
            return std::nullopt;
    }
    // The corners may come in either order and need not start at zero: "[10 802 622 10]" gives 612
    // x 792.
    return DeclaredPageSize::Size { std::fabs(numbers[2] - numbers[0]), std::fabs(numbers[3] - numbers[1]) };
}

std::string readRange(FILE* file, long long from, size_t count)
{
    std::string bytes(count, '\0');
    if (fseeko(file, from, SEEK_SET) != 0)
        return {};
    // A short read leaves just the bytes that arrived, without zero padding.
    bytes.resize(fread(bytes.data(), 1, count, file));
    return bytes;
}

} // namespace

std::optional<DeclaredPageSize::Size> DeclaredPageSize::largestInPDFBytes(const std::string& bytes)
{
    static const std::string key = "/MediaBox";
    std::optional<Size> largest;
    // A box that cannot be read is skipped and the search goes on after its key. Of 612 x 792
    // (484704) and 842 x 1191 (1002822) the second is kept.
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + key.size())) {
        std::optional<Size> box = boxAt(bytes, at + key.size(), true);
        if (box && (!largest || box->width * box->height > largest->width * largest->height))
            largest = box;
    }
    return largest;
}

std::optional<DeclaredPageSize::Size> DeclaredPageSize::ofPDF(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::optional<Size> largest;
    if (fseeko(file, 0, SEEK_END) == 0) {
        long long size = ftello(file);
        std::string bytes;
        // Up to 8 MiB the file is read whole, so above that the two ends cannot overlap. Of a 10
        // MiB file the middle 2 MiB go unseen.
        if (size > 0 && size_t(size) <= 2 * endBytes) {
            bytes = readRange(file, 0, size_t(size));
        } else if (size > 0) {
            // The head and the tail, where writers put the pages and the incremental updates.
            bytes = readRange(file, 0, endBytes);
            // Keeps a key or number from forming across the seam out of two unrelated pieces.
            bytes += '\n';
            bytes += readRange(file, size - (long long)endBytes, endBytes);
        }
        largest = largestInPDFBytes(bytes);
    }
    fclose(file);
    return largest;
}

std::optional<DeclaredPageSize::Size> DeclaredPageSize::ofEPSBytes(const std::string& bytes)
{
    // "(atend)" defers the box to the trailer, which is not read.
    static const std::string key = "%%BoundingBox:";
    size_t at = bytes.find(key);
    // The first comment found decides: "%%BoundingBox: 0 0 200 100" gives 200 x 100.
    return at == std::string::npos ? std::nullopt : boxAt(bytes, at + key.size(), false);
}

std::optional<DeclaredPageSize::Size> DeclaredPageSize::ofEPS(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string header = readRange(file, 0, headerBytes);
    fclose(file);
    return ofEPSBytes(header);
}

} // namespace orvel
