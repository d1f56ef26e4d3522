/*
 * Feeds libjpeg from a file through a byte-wise state machine that can drop scans. libjpeg calls
 * `fillInputBuffer`, which asks `produce` for bytes; `produce` reads chunks and runs `filterInput`
 * until there is output or the file ends. A scan header is held back in `m_header` until it is
 * complete, then `skipsScan` decides whether it and its data are copied or dropped. The state
 * lives in members, so a marker or header may be split between two chunks. After each complete
 * scan header the filter pauses, which lets the caller change the set of skipped components.
 */
#include "platform/linux/JPEGScanFilterSource.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

namespace orvel {

namespace {

constexpr uint8_t startOfScan = 0xDA;

} // namespace

JPEGScanFilterSource::JPEGScanFilterSource(FILE* file, std::vector<uint8_t>& input, std::vector<uint8_t>& output)
    : m_file(file)
    , m_input(input)
    , m_output(output)
{
    m_input.resize(chunkBytes);
    // One input chunk can also release a header or marker byte held from the chunk before: 65536 +
    // 16 + 2 = 65554 bytes.
    m_output.resize(chunkBytes + headerBytes + 2);
    m_manager.init_source = initSource;
    m_manager.fill_input_buffer = fillInputBuffer;
    m_manager.skip_input_data = skipInputData;
    m_manager.resync_to_restart = jpeg_resync_to_restart;
    m_manager.term_source = termSource;
    m_manager.next_input_byte = nullptr;
    // An empty buffer makes libjpeg call `fillInputBuffer` before it reads anything.
    m_manager.bytes_in_buffer = 0;
    m_manager.owner = this;
}

void JPEGScanFilterSource::install(j_decompress_ptr info)
{
    info->src = &m_manager;
}

void JPEGScanFilterSource::skipACScansOf(const std::bitset<256>& componentIDs) { m_skipped = componentIDs; }

JPEGScanFilterSource& JPEGScanFilterSource::of(j_decompress_ptr info)
{
    // The cast holds because `install` points `src` at a `Manager`.
    return *static_cast<Manager*>(info->src)->owner;
}

// Never suspends: it returns TRUE with at least two bytes, or raises an error when the very first
// read finds nothing. After the end of the file each further call supplies another end-of-image
// marker.
boolean JPEGScanFilterSource::fillInputBuffer(j_decompress_ptr info)
{
    JPEGScanFilterSource& self = of(info);
    size_t count = self.produce();
    if (count == 0) {
        if (self.m_startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        self.m_output[0] = 0xFF;
        self.m_output[1] = JPEG_EOI;
        // In passing-on mode `m_produced` points into the input buffer, so it has to be turned to
        // the output buffer here.
        self.m_produced = self.m_output.data();
        count = 2;
    }
    self.m_startOfFile = false;
    self.m_manager.next_input_byte = self.m_produced;
    self.m_manager.bytes_in_buffer = count;
    return TRUE;
}

void JPEGScanFilterSource::skipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    // Skipping 70000 bytes with 65536 buffered drops those, refills and drops 4464 more. It also
    // ends beyond the end of the file, as each refill brings two bytes.
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        fillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

size_t JPEGScanFilterSource::produce()
{
    // In any other state a marker, header or segment is still unfinished, so filtering goes on
    // until the stream is outside again.
    if (m_passingOn && m_state == State::Outside)
        return passOn();
    m_produced = m_output.data();
    m_outputLength = 0;
    // A whole chunk may lie in a skipped scan and give no output. Reading on is necessary, since a
    // count of 0 means end of file to the caller.
    while (m_outputLength == 0) {
        if (m_inputPosition == m_inputLength) {
            if (m_endOfFile)
                break;
            m_inputPosition = 0;
            m_inputLength = fread(m_input.data(), 1, chunkBytes, m_file);
            if (m_inputLength == 0) {
                m_endOfFile = true;
                // What was held back goes to libjpeg as it is, which then meets the end.
                if (m_state == State::ScanHeader)
                    emitHeldHeader();
                else if (m_state == State::MarkerCode)
                    emit(0xFF);
                m_state = State::Outside;
                break;
            }
        }
        m_paused = false;
        filterInput();
    }
    return m_outputLength;
}

// The input buffer's unread bytes, or else the file's next chunk.
size_t JPEGScanFilterSource::passOn()
{
    if (m_inputPosition == m_inputLength) {
        m_inputPosition = 0;
        m_inputLength = m_endOfFile ? 0 : fread(m_input.data(), 1, chunkBytes, m_file);
        m_endOfFile = m_inputLength == 0;
    }
    // Starts with what the filter left unread when it paused, so nothing is lost on the change to
    // passing on.
    m_produced = m_input.data() + m_inputPosition;
    size_t count = m_inputLength - m_inputPosition;
    m_inputPosition = m_inputLength;
    return count;
}

void JPEGScanFilterSource::filterInput()
{
    const uint8_t* input = m_input.data();
    while (m_inputPosition < m_inputLength && !m_paused) {
        size_t available = m_inputLength - m_inputPosition;
        const uint8_t* at = input + m_inputPosition;
        switch (m_state) {
        case State::Outside:
        case State::Skipping: {
            // The 0xFF itself is not emitted yet: the next byte, perhaps in the next chunk, tells
            // whether it belongs to the data or begins a marker.
            auto* marker = static_cast<const uint8_t*>(std::memchr(at, 0xFF, available));
            size_t count = marker ? size_t(marker - at) : available;
            if (m_state == State::Outside) {
                std::memcpy(m_output.data() + m_outputLength, at, count);
                m_outputLength += count;
            }
            else
                m_skippedBytes += int64_t(count);
            m_inputPosition += count;
            if (marker) {
                ++m_inputPosition;
                m_state = m_state == State::Outside ? State::MarkerCode : State::SkippingMarker;
            }
            break;
        }
        case State::SkippingMarker: {
            uint8_t code = *at;
            ++m_inputPosition;
            // Fill bytes, stuffed zeros and restart markers belong to the skipped scan.
            if (code == 0xFF)
                ++m_skippedBytes;
            else if (code == 0x00 || (code >= JPEG_RST0 && code <= JPEG_RST0 + 7)) {
                // Counts the 0xFF as well as this byte, since the search above left the 0xFF out.
                m_skippedBytes += 2;
                m_state = State::Skipping;
            }
            else
                onMarkerCode(code);
            break;
        }
        case State::MarkerCode:
            ++m_inputPosition;
            onMarkerCode(*at);
            break;
        case State::SegmentLength:
            ++m_inputPosition;
            emit(*at);
            // Collects the big-endian length first and then serves as the countdown: 00 43 gives
            // 67, less its own two bytes 65. A length below 2 counts as an empty body.
            m_segmentRemaining = m_segmentRemaining << 8 | *at;
            if (++m_lengthBytes == 2) {
                m_segmentRemaining = m_segmentRemaining >= 2 ? m_segmentRemaining - 2 : 0;
                m_state = m_segmentRemaining ? State::SegmentBody : State::Outside;
            }
            break;
        case State::SegmentBody: {
            // Copied by count without looking for markers, because a segment's payload may contain
            // any bytes, 0xFF included.
            size_t count = std::min(available, m_segmentRemaining);
            std::memcpy(m_output.data() + m_outputLength, at, count);
            m_outputLength += count;
            m_inputPosition += count;
            m_segmentRemaining -= count;
            if (m_segmentRemaining == 0)
                m_state = State::Outside;
            break;
        }
        case State::ScanHeader: {
            ++m_inputPosition;
            m_header[m_headerLength++] = *at;
            if (m_headerLength < 4)
                break;
            size_t length = size_t(m_header[2]) << 8 | m_header[3];
            // Four components give a length of 6 + 2 * 4 = 14, and with the marker 16 bytes, just
            // what `m_header` holds. The upper limit therefore also keeps the writes above inside
            // the array.
            if (m_headerLength == 4 && (length < 6 || length + 2 > headerBytes)) {
                // Not a header this filter knows: libjpeg reads it and says what is wrong.
                emitHeldHeader();
                m_headerLength = 0;
                m_segmentRemaining = length > 2 ? length - 2 : 0;
                m_state = m_segmentRemaining ? State::SegmentBody : State::Outside;
            }
            else if (m_headerLength == length + 2)
                onScanHeaderComplete();
            break;
        }
        }
    }
}

// The byte after a 0xFF outside a skipped scan's data.
void JPEGScanFilterSource::onMarkerCode(uint8_t code)
{
    if (code == 0xFF) {
        // A fill byte before the marker.
        emit(0xFF);
        m_state = State::MarkerCode;
        return;
    }
    if (code == startOfScan) {
        m_header[0] = 0xFF;
        m_header[1] = code;
        m_headerLength = 2;
        m_state = State::ScanHeader;
        return;
    }
    emit(0xFF);
    emit(code);
    // Markers without a length: start and end of image, restarts, TEM, and a stuffed zero.
    bool standalone = code == 0x00 || code == 0x01 || (code >= JPEG_RST0 && code <= JPEG_EOI);
    m_lengthBytes = 0;
    m_segmentRemaining = 0;
    m_state = standalone ? State::Outside : State::SegmentLength;
}

// Pauses after a dropped header as well, so that a new set of components applies from the next
// header on.
void JPEGScanFilterSource::onScanHeaderComplete()
{
    if (skipsScan())
        m_state = State::Skipping;
    else {
        emitHeldHeader();
        m_state = State::Outside;
    }
    // Cleared only now, because `emitHeldHeader` needs the length.
    m_headerLength = 0;
    m_paused = true;
}

// Header: FF DA, length, component count, (identifier, tables) per component, Ss, Se, Ah/Al.
bool JPEGScanFilterSource::skipsScan() const
{
    size_t length = size_t(m_header[2]) << 8 | m_header[3];
    size_t count = m_header[4];
    if (m_skipped.none() || count < 1 || count > 4 || length != 6 + 2 * count)
        return false;
    uint8_t spectralStart = m_header[5 + 2 * count];
    if (spectralStart == 0)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!m_skipped.test(m_header[5 + 2 * i]))
            return false;
    return true;
}

} // namespace orvel
