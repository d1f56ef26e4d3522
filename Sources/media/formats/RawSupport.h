#pragma once

#include "core/Data.h"
#include "core/String.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>

class LibRaw;

namespace orvel {

class Canvas;

// One camera-raw decode, driven through the decoder's classic command line: the options and
// file paths of `argv` in the order that command line takes them. Results stay in memory: a
// decoded image in `canvas`, an embedded thumbnail as an encoded file in `thumbData`, and the
// camera's shot settings as EXIF value texts. Each instance owns its decoder, so decodes on
// different threads share nothing.
class RawSupport {
public:
    RawSupport();
    ~RawSupport();

    RawSupport(const RawSupport&) = delete;
    RawSupport& operator=(const RawSupport&) = delete;

    // `argv` has room for argc + 1 entries: entry argc receives the end marker. Answers the
    // status of the last file, 0 for success, 1 for any failure. Results are always handed
    // over in memory; with `toCanvas` false nothing is decoded, since no file is ever written.
    int action(int argc, char** argv, bool toCanvas);
    // Hands the current result over: the thumbnail into thumbData, else the image into canvas.
    void WriteToCanvas();
    // Why the decoder cannot read the file's raw data, in its own words; empty when it can.
    // Nothing is decoded into an image.
    std::string problemOf(const std::string& path);
    // What the decoder's reading of the headers alone, where every decode and thumbnail starts,
    // tells of the file: whether it knows it, and whether its sensor data could be there.
    struct Header {
        enum class Verdict {
            takes,
            // Not a file of a camera the decoder knows, or damaged before its sensor data.
            unidentified,
            // Far too short for the sensor data it declares, however it is compressed.
            damaged,
            // Beyond the memory the decoder allows the sensor data.
            tooLarge,
        };
        Verdict verdict { Verdict::unidentified };
        int64_t rawWidth { 0 };
        int64_t rawHeight { 0 };
    };
    Header readHeader(const std::string& path);

    // The decoded image; null until WriteToCanvas made one. The caller retains it to keep it.
    Canvas* canvas { nullptr };
    // A JPEG (with an EXIF block) or a PNM file, written from position 0.
    Data thumbData;
    // FreeImage's format of thumbData: 2 JPEG, 14 PNM; -1 when none was written.
    int thumbFormat { -1 };
    // By EXIF tag number: value texts and tag names of the camera's settings.
    std::map<int, String> exifValues;
    std::map<int, String> exifNames;

    // The decoded image's size, rows and columns already exchanged by the orientation.
    uint16_t outputWidth { 0 };
    uint16_t outputHeight { 0 };
    // The full image's output size, set by a thumbnail extraction.
    uint16_t fullWidth { 0 };
    uint16_t fullHeight { 0 };
    // Bit 4 exchanges rows and columns, bit 2 mirrors top to bottom, bit 1 left to right.
    int flip { 0 };
    std::string make;
    std::string model;
    std::string artist;
    time_t timestamp { 0 };
    float isoSpeed { 0 };
    float shutter { 0 };
    float aperture { 0 };
    float focalLength { 0 };
    // 0 when the file holds no decodable image.
    unsigned imageCount { 0 };
    // The last message the decoder wrote to standard error.
    std::string lastMessage;

    // The value texts of the settings, as the EXIF tables hold them.
    static std::string shutterText(float seconds);
    static std::string apertureText(float fNumber);
    static std::string focalLengthText(float millimetres);
    static std::string isoText(float speed);
    // True for a file whose TIFF Software tag names image software rather than a camera.
    static bool writtenByImageSoftware(const char* software);
    // The TIFF block of the EXIF segment given to JPEG thumbnails that carry none: always
    // 1136 bytes.
    std::string exifBlock() const;
    // The JPEG file with that EXIF segment after its start marker, unless it has one.
    std::string jpegWithExif(const std::string& jpeg) const;

private:
    struct Settings;
    enum class Pending { none, thumbnail, image };

    int parseOptions(int argc, char** argv, Settings&);
    int handleFile(const char* path, const Settings&);
    void applySettings(const Settings&);
    void readIdentification();
    void fillEXIFTables();
    int extractThumbnail(const Settings&);
    void computeFullSize(const Settings&);
    void writeThumbnail();
    void writeImage();
    void report(const std::string& message);

    std::unique_ptr<LibRaw> m_decoder;
    Pending m_pending { Pending::none };
};

} // namespace orvel
