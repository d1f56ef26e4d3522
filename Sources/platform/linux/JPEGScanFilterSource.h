#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace orvel {

// A libjpeg data source that reads a file and can leave out whole scans: the progressive
// scans of AC coefficients whose components the decode never reads (at an eighth of the size
// the 1x1 inverse DCT takes only a block's DC coefficient). The entropy decoding of those scans
// is most of a progressive file's work; what is left is still a well-formed stream, its scans
// in their order. A file that ends early ends the stream with the end-of-image marker, as
// libjpeg's own file source does, after the warning of a premature end.
class JPEGScanFilterSource {
public:
    // Reads from `file`, which stays open for the source's life, through two buffers of the
    // caller's (kept from file to file: allocating them anew each time costs more than it seems
    // with many threads, each free handing pages back to the system).
    JPEGScanFilterSource(FILE* file, std::vector<uint8_t>& input, std::vector<uint8_t>& output);
    JPEGScanFilterSource(const JPEGScanFilterSource&) = delete;
    JPEGScanFilterSource& operator=(const JPEGScanFilterSource&) = delete;

    // Becomes the source of `info` (made by jpeg_create_decompress), which it must outlive.
    void install(j_decompress_ptr info);

    // From the next scan on, AC scans whose components all have one of these identifiers
    // (component_id) are left out. Before the first scan has been read nothing is skipped:
    // the header reader stops after it, so the first scan (always a DC one in a well-formed
    // file) is whole either way.
    void skipACScansOf(const std::bitset<256>& componentIDs);

    // From here on the bytes read go to libjpeg where they lie, unfiltered: for a file with no
    // scan to leave out, which spares a search and a copy of all its data. Taken once the
    // stream stands outside any segment, as it does after the header reader's stop.
    void passEverythingOn() { m_passingOn = true; }

    // Bytes of entropy-coded data left out so far.
    int64_t skippedBytes() const { return m_skippedBytes; }

private:
    enum class State { Outside, MarkerCode, SegmentLength, SegmentBody, ScanHeader, Skipping, SkippingMarker };

    static void initSource(j_decompress_ptr) { }
    static boolean fillInputBuffer(j_decompress_ptr info);
    static void skipInputData(j_decompress_ptr info, long count);
    static void termSource(j_decompress_ptr) { }

    static JPEGScanFilterSource& of(j_decompress_ptr info);

    // What libjpeg holds, with the way back to its owner.
    struct Manager : jpeg_source_mgr {
        JPEGScanFilterSource* owner;
    };

    // Filters read bytes into the output buffer until some are there or the file ends, or
    // passes them on; `m_produced` points at them.
    size_t produce();
    size_t passOn();
    // Filters the input buffer's unread bytes; stops after a scan header, whose decision the
    // next call may change.
    void filterInput();
    void onMarkerCode(uint8_t code);
    void onScanHeaderComplete();
    bool skipsScan() const;
    void emit(uint8_t byte) { m_output[m_outputLength++] = byte; }
    void emitHeldHeader()
    {
        for (size_t i = 0; i < m_headerLength; ++i)
            emit(m_header[i]);
    }

    static constexpr size_t chunkBytes = 64 * 1024;
    // Room for the bytes of a pending scan header and marker beside a chunk's.
    static constexpr size_t headerBytes = 2 + 2 + 1 + 4 * 2 + 3;

    Manager m_manager;
    FILE* m_file;
    bool m_startOfFile { true };
    bool m_endOfFile { false };
    State m_state { State::Outside };
    // Of a segment, the length bytes read and then the bytes of its body still to copy.
    int m_lengthBytes { 0 };
    size_t m_segmentRemaining { 0 };
    uint8_t m_header[headerBytes];
    size_t m_headerLength { 0 };
    // A scan header was just handled: the caller may change what is skipped before the next.
    bool m_paused { false };
    std::bitset<256> m_skipped;
    bool m_passingOn { false };
    const uint8_t* m_produced { nullptr };
    int64_t m_skippedBytes { 0 };
    std::vector<uint8_t>& m_input;
    size_t m_inputPosition { 0 };
    size_t m_inputLength { 0 };
    std::vector<uint8_t>& m_output;
    size_t m_outputLength { 0 };
};

} // namespace orvel
