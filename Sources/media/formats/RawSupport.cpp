/*
 * Decodes camera raw files with LibRaw behind a command-line interface: action() parses the words
 * into Settings and hands each file to handleFile(). That opens the file, copies its
 * identification into members and takes one of two routes, the embedded thumbnail into a memory
 * stream or the processed picture into a canvas. A JPEG thumbnail without EXIF gets a block built
 * by the small TIFF classes here. Results stay in the members for the caller, and m_decoder is
 * replaced for each file. problemOf() and readHeader() only probe a file and produce no picture.
 */
#include "media/formats/RawSupport.h"

#include <sys/stat.h>

#include "media/CanvasMemoryRetry.h"
#include "platform/linux/Language.h"
#include "render/Canvas.h"

#include <libraw/libraw.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace orvel {

namespace {

// The options of the classic command line that take numbers, and how many each takes.
constexpr const char* numericOptions = "nbrkStqmHACg";
// Position by position, the argument count of the letter in numericOptions: 'r' and 'A' take four
// numbers, 'C' and 'g' two, the others one.
constexpr const char* numericCounts = "114111111422";
// Every option letter that command line knows.
constexpr const char* knownOptions = "vceizwaArMCPKkSnHtopdDjWbgqhfms64T";

constexpr int jpegFormat = 2;  // FreeImage's FIF_JPEG
constexpr int pnmFormat = 14;  // FreeImage's FIF_PPM
constexpr size_t exifBlockSize = 1136;

// The EXIF Orientation of each orientation value.
constexpr const char* orientationOfFlip = "12435867";

// Appends integers low byte first whatever the machine's own order, to match the "II" mark at the
// head of the block. It keeps a reference, so the string must outlive it.
class TiffWriter {
public:
    explicit TiffWriter(std::string& out)
        : m_out(out)
    {
    }
    void put16(uint32_t value)
    {
        m_out.push_back(char(value & 0xFF));
        m_out.push_back(char((value >> 8) & 0xFF));
    }
    void put32(uint32_t value)
    {
        put16(value & 0xFFFF);
        put16(value >> 16);
    }
    // Overwrites four bytes that are already there, for an offset that becomes known only later;
    // `at` + 4 must not pass the end.
    void set32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_out[at + i] = char((value >> (8 * i)) & 0xFF);
    }

private:
    std::string& m_out;
};

struct Rational {
    uint32_t numerator;
    uint32_t denominator;
};

Rational rationalOf(float value)
{
    // Written as a negation so that NaN ends here too, along with zero and negative values.
    if (!(value > 0))
        return { 0, 1 };
    // Suits shutter times: 0.004 becomes 1/250. Values from 1 up are kept in tenths, so an
    // aperture of 2.8 becomes 28/10.
    if (value < 1)
        return { 1, uint32_t(std::lround(1 / value)) };
    return { uint32_t(std::lround(value * 10)), 10 };
}

// One directory of a little-endian TIFF block; values longer than four bytes go to `data`,
// which follows the directory.
class Directory {
public:
    void ascii(uint16_t tag, const std::string& text)
    {
        // The count TIFF wants includes the closing zero, so a text takes at most 64 bytes. This
        // cap is what keeps the whole block within its fixed size.
        std::string value = text.substr(0, 63);
        value.push_back('\0');
        add(tag, 2, uint32_t(value.size()), value);
    }
    // The two value bytes come first and zeros fill the rest, because a short sits at the start of
    // the entry's four-byte field.
    void shortValue(uint16_t tag, uint16_t value) { add(tag, 3, 1, std::string { char(value & 0xFF), char(value >> 8), 0, 0 }); }
    void longValue(uint16_t tag, uint32_t value)
    {
        std::string bytes;
        TiffWriter(bytes).put32(value);
        add(tag, 4, 1, bytes);
    }
    void rational(uint16_t tag, Rational value)
    {
        std::string bytes;
        TiffWriter writer(bytes);
        writer.put32(value.numerator);
        writer.put32(value.denominator);
        add(tag, 5, 1, bytes);
    }
    size_t size() const
    {
        size_t total = 2 + 12 * m_entries.size() + 4;
        for (const Entry& entry : m_entries)
            if (entry.value.size() > 4)
                total += entry.value.size();
        return total;
    }
    // Written at the block's current end; `pointerAt` answers where the value of a tag lies.
    void write(std::string& out, std::map<uint16_t, size_t>& pointerAt) const
    {
        TiffWriter writer(out);
        size_t start = out.size();
        // Offsets count from the start of `out`, where the TIFF header is. The long values begin
        // after a two-byte count, 12 bytes per entry and the four-byte link: six entries written
        // at 8 put them at 8 + 2 + 72 + 4 = 86.
        size_t data = start + 2 + 12 * m_entries.size() + 4;
        writer.put16(uint32_t(m_entries.size()));
        std::string values;
        for (const Entry& entry : m_entries) {
            writer.put16(entry.tag);
            writer.put16(entry.type);
            writer.put32(entry.count);
            // The current end is where this entry's four-byte value field goes, so the caller can
            // patch it with set32() afterwards.
            pointerAt[entry.tag] = out.size();
            if (entry.value.size() > 4) {
                writer.put32(uint32_t(data + values.size()));
                values += entry.value;
            } else {
                out += entry.value;
                out.append(4 - entry.value.size(), '\0');
            }
        }
        // A link of zero says that no directory is chained to this one.
        writer.put32(0);
        out += values;
    }

private:
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        std::string value;
    };
    // Entries are written in the order they were added, and TIFF wants tags ascending, so callers
    // must add them that way.
    void add(uint16_t tag, uint16_t type, uint32_t count, std::string value)
    {
        m_entries.push_back({ tag, type, count, std::move(value) });
    }
    std::vector<Entry> m_entries;
};

// Looks at the first character only: "0.5" counts as a number, "-1" and ".5" do not.
bool isNumeric(const char* text) { return text && std::isdigit((unsigned char)text[0]); }

// Whole PNM file of an 8-bit thumbnail (one or three samples a pixel).
std::string pnmOf(const libraw_processed_image_t& image)
{
    // P5 is the binary grey format and P6 the RGB one. A 160 x 120 colour thumbnail starts with
    // "P6", "160 120" and "255" on lines of their own, and 57600 sample bytes follow.
    bool grey = image.colors == 1;
    std::string out = (grey ? "P5\n" : "P6\n") + std::to_string(image.width) + " " + std::to_string(image.height)
        + "\n255\n";
    size_t samples = size_t(image.width) * image.height * (grey ? 1 : 3);
    if (image.bits == 8) {
        out.append(reinterpret_cast<const char*>(image.data), std::min<size_t>(samples, image.data_size));
    } else {
        // 16-bit samples, most significant byte kept.
        const auto* wide = reinterpret_cast<const uint16_t*>(image.data);
        // Counted in samples of two bytes, so that the loop stays inside the data even when it is
        // shorter than the size promises.
        size_t available = std::min<size_t>(samples, image.data_size / 2);
        for (size_t i = 0; i < available; ++i)
            out.push_back(char(wide[i] >> 8));
    }
    return out;
}

} // namespace

// What the options amount to, starting from the values used when none is given. A -1 in quality,
// flip, black or saturation leaves the choice to LibRaw; a -1 in matrix is settled at the end of
// parseOptions().
struct RawSupport::Settings {
    bool thumbnail { false };
    int quality { -1 };
    int matrix { -1 };
    bool cameraWhiteBalance { false };
    bool autoWhiteBalance { false };
    bool half { false };
    bool fourColor { false };
    bool keepLayout { false }; // -j, -d or -D: neither stretched nor turned
    bool noAutoBright { false };
    bool sixteenBits { false };
    bool linear { false };
    int flip { -1 };
    int outputColor { 1 };
    int highlight { 0 };
    int black { -1 };
    int saturation { -1 };
    int medianPasses { 0 };
    unsigned shot { 0 };
    float brightness { 1 };
    float threshold { 0 };
    float multipliers[4] { 0, 0, 0, 0 };
    unsigned greyBox[4] { 0, 0, 0, 0 };
    double aberration[2] { 1, 1 };
    double gamma[2] { 0.45, 4.5 };
};

RawSupport::RawSupport() = default;

RawSupport::~RawSupport()
{
    if (canvas)
        canvas->release();
}

std::string RawSupport::shutterText(float seconds)
{
    char text[64];
    // 0.004 seconds reads "1/250.0 sec" and 2 seconds "2.0 sec". Zero takes the other branch and
    // so avoids the division.
    if (seconds > 0 && seconds < 1)
        std::snprintf(text, sizeof text, "1/%0.1f sec", 1 / seconds);
    else
        std::snprintf(text, sizeof text, "%0.1f sec", seconds);
    return text;
}

std::string RawSupport::apertureText(float fNumber)
{
    char text[64];
    std::snprintf(text, sizeof text, "f/%0.1f", fNumber);
    return text;
}

std::string RawSupport::focalLengthText(float millimetres)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f mm", millimetres);
    return text;
}

std::string RawSupport::isoText(float speed)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", int(speed));
    return text;
}

bool RawSupport::writtenByImageSoftware(const char* software)
{
    // These match as prefixes, so a version behind the name does not matter; the name tested last
    // has to match in full.
    for (const char* prefix : { "Adobe", "Tessaly", "dcraw", "Bibble", "Nikon Scan" })
        if (!std::strncmp(software, prefix, std::strlen(prefix)))
            return true;
    return !std::strcmp(software, "Digital Photo Professional");
}

std::string RawSupport::problemOf(const std::string& path)
{
    m_decoder = std::make_unique<LibRaw>(0);
    int result = m_decoder->open_file(path.c_str());
    if (result == LIBRAW_SUCCESS) {
        readIdentification();
        // Zero when LibRaw finds no raw image, or when readIdentification() recognised the output
        // of image software.
        if (!imageCount) {
            m_decoder->recycle();
            return localized("no raw picture the decoder knows", "aucune image brute que le décodeur connaisse",
                "kein Rohbild, das der Decoder kennt")
                .asCString();
        }
        // Unpacking reads all the sensor data and so finds damage the headers do not show. The
        // costly processing into a picture is left out.
        result = m_decoder->unpack();
    }
    m_decoder->recycle();
    return result == LIBRAW_SUCCESS ? std::string() : std::string(libraw_strerror(result));
}

RawSupport::Header RawSupport::readHeader(const std::string& path)
{
    Header header;
    struct stat status {};
    m_decoder = std::make_unique<LibRaw>(0);
    // The file's size is needed for the plausibility test below. If either call fails, the header
    // goes back with the verdict it was created with.
    if (::stat(path.c_str(), &status) != 0 || m_decoder->open_file(path.c_str()) != LIBRAW_SUCCESS) {
        m_decoder->recycle();
        return header;
    }
    header.rawWidth = m_decoder->imgdata.sizes.raw_width;
    header.rawHeight = m_decoder->imgdata.sizes.raw_height;
    // Lossy DNG is coded as JPEG, whose 8 x 8 blocks take a bit each at the least; the
    // decoder holds two bytes a sample, with a few rows to spare, within its own limit.
    constexpr int64_t largestPixelsPerByte = 8 * 64;
    int64_t pixels = header.rawWidth * header.rawHeight;
    // A 6000 x 4000 sensor needs 6000 x 4008 x 2 = 48,096,000 bytes, about 46 MiB. The limit is
    // given in MiB, and the shift by 20 below turns it into bytes.
    int64_t sensorBytes = header.rawWidth * (header.rawHeight + 8) * 2;
    // A file of 1,000 bytes can hold at most 512,000 pixels by this bound, so headers claiming
    // 1,000 x 1,000 are taken as damaged.
    if (pixels > int64_t(status.st_size) * largestPixelsPerByte)
        header.verdict = Header::Verdict::damaged;
    else if (sensorBytes > int64_t(m_decoder->imgdata.params.max_raw_memory_mb) << 20)
        header.verdict = Header::Verdict::tooLarge;
    else
        header.verdict = Header::Verdict::takes;
    m_decoder->recycle();
    return header;
}

void RawSupport::report(const std::string& message)
{
    // Kept for the caller, who gets only a status from action(); RawImageMedia::load() shows this
    // text.
    lastMessage = message;
    std::fputs(message.c_str(), stderr);
}

// Returns the index of the first word that is not an option, or -1 after reporting a problem.
// Numeric arguments are counted and tested before the switch, so its cases can step through argv
// without checks of their own.
int RawSupport::parseOptions(int argc, char** argv, Settings& settings)
{
    int arg = 1;
    // Only the letter after the sign is read, so options cannot be joined: "-wh" counts as "-w".
    // The first word without a sign ends the options.
    while (arg < argc && (argv[arg][0] == '-' || argv[arg][0] == '+')) {
        char sign = argv[arg][0];
        char option = argv[arg][1];
        ++arg;
        // strchr also finds a string's closing zero, so a bare "-" has to be ruled out first.
        if (!option || !std::strchr(knownOptions, option)) {
            report(std::string("Unknown option \"-") + option + "\".\n");
            return -1;
        }
        if (const char* numeric = std::strchr(numericOptions, option)) {
            // For "-q" the letter is at index 6, where numericCounts holds '1', which gives a
            // count of 1.
            int count = numericCounts[numeric - numericOptions] - '0';
            for (int i = 0; i < count; ++i)
                if (arg + i >= argc || !isNumeric(argv[arg + i])) {
                    report(std::string("Non-numeric argument to \"-") + option + "\"\n");
                    return -1;
                }
        }
        // The options that take a word need one before the file paths.
        if (std::strchr("oPKps", option) && arg >= argc) {
            report("No files to process.\n");
            return -1;
        }
        switch (option) {
        case 'n': settings.threshold = float(std::atof(argv[arg++])); break;
        case 'b': settings.brightness = float(std::atof(argv[arg++])); break;
        case 'r':
            for (float& multiplier : settings.multipliers)
                multiplier = float(std::atof(argv[arg++]));
            break;
        case 'C':
            // Stored as reciprocals, the form in which LibRaw takes the scaling of the red and
            // blue planes; 1 leaves a plane alone.
            settings.aberration[0] = 1 / std::atof(argv[arg++]);
            settings.aberration[1] = 1 / std::atof(argv[arg++]);
            break;
        case 'g':
            settings.gamma[0] = std::atof(argv[arg++]);
            settings.gamma[1] = std::atof(argv[arg++]);
            // A power of 2.4 is kept as its inverse, about 0.417, which is what LibRaw expects.
            // Zero stays as it is rather than being divided by.
            if (settings.gamma[0])
                settings.gamma[0] = 1 / settings.gamma[0];
            break;
        case 'k': settings.black = std::atoi(argv[arg++]); break;
        case 'S': settings.saturation = std::atoi(argv[arg++]); break;
        case 't': settings.flip = std::atoi(argv[arg++]); break;
        case 'q': settings.quality = std::atoi(argv[arg++]); break;
        case 'm': settings.medianPasses = std::atoi(argv[arg++]); break;
        case 'H': settings.highlight = std::atoi(argv[arg++]); break;
        case 's': settings.shot = unsigned(std::abs(std::atoi(argv[arg++]))); break;
        case 'o':
            // A colour-space number; an output profile file is not applied.
            if (std::isdigit((unsigned char)argv[arg][0]) && !argv[arg][1])
                settings.outputColor = std::atoi(argv[arg]);
            // The argument is stepped over even when it is not used, or it would be taken for the
            // first file path.
            ++arg;
            break;
        // Accepted with their argument but without effect, like the letters without an argument in
        // the group further down.
        case 'P': case 'K': case 'p': ++arg; break;
        case 'A':
            for (unsigned& side : settings.greyBox)
                side = unsigned(std::atoi(argv[arg++]));
            break;
        case 'z': case 'i': case 'v': case 'c': case 'T': break;
        case 'e': settings.thumbnail = true; break;
        case 'a': settings.autoWhiteBalance = true; break;
        case 'w': settings.cameraWhiteBalance = true; break;
        case 'M': settings.matrix = sign == '+' ? 1 : 0; break;
        case 'f': settings.fourColor = true; break;
        case 'h': settings.half = settings.fourColor = true; break;
        case 'd': case 'D': case 'j': settings.keepLayout = true; break;
        case 'W': settings.noAutoBright = true; break;
        case '6': settings.sixteenBits = true; break;
        case '4': settings.sixteenBits = settings.linear = settings.noAutoBright = true; break;
        }
    }
    // Decided after the loop because "-M" and "-w" may come in either order. Without "-M" the
    // camera's colour matrix goes along with its white balance.
    if (settings.matrix < 0)
        settings.matrix = settings.cameraWhiteBalance ? 1 : 0;
    return arg;
}

int RawSupport::action(int argc, char** argv, bool toCanvas)
{
    if (argc <= 1)
        return 1;
    static char endMarker[1] = { '\0' };
    // Writes to the slot behind the counted words, so the caller's array needs argc + 1 entries.
    // The marker is static because the pointer stays in that array after the return.
    argv[argc] = endMarker;
    Settings settings;
    int first = parseOptions(argc, argv, settings);
    // parseOptions() has already reported the reason.
    if (first < 0)
        return 1;
    if (first >= argc) {
        report("No files to process.\n");
        return 1;
    }
    if (!toCanvas) {
        report("Only decoding into memory is available.\n");
        return 1;
    }
    int status = 1;
    // With several files, the status returned is that of the last one.
    for (int arg = first; arg < argc; ++arg)
        status = handleFile(argv[arg], settings);
    return status;
}

void RawSupport::applySettings(const Settings& settings)
{
    // These parameters belong to the decoder handleFile() has just created, so they have to be set
    // again for every file.
    libraw_output_params_t& params = m_decoder->imgdata.params;
    params.use_camera_wb = settings.cameraWhiteBalance;
    params.use_auto_wb = settings.autoWhiteBalance;
    // 3 makes LibRaw use the embedded colour matrix in every case, 0 never.
    params.use_camera_matrix = settings.matrix ? 3 : 0;
    params.half_size = settings.half;
    params.four_color_rgb = settings.fourColor;
    params.user_qual = settings.quality;
    params.output_bps = settings.sixteenBits ? 16 : 8;
    params.output_color = settings.outputColor;
    params.highlight = settings.highlight;
    params.user_flip = settings.flip;
    params.user_black = settings.black;
    params.user_sat = settings.saturation;
    params.med_passes = settings.medianPasses;
    params.shot_select = settings.shot;
    params.bright = settings.brightness;
    params.threshold = settings.threshold;
    params.no_auto_bright = settings.noAutoBright;
    params.use_fuji_rotate = settings.keepLayout ? 0 : 1;
    for (int i = 0; i < 4; ++i) {
        params.user_mul[i] = settings.multipliers[i];
        params.greybox[i] = settings.greyBox[i];
    }
    // Indexes 0 and 2 are red and blue; green, at 1, is the reference and keeps its value.
    params.aber[0] = settings.aberration[0];
    params.aber[2] = settings.aberration[1];
    // Linear output outranks a curve given with "-g": a power and a slope of 1 make a straight
    // line.
    params.gamm[0] = settings.linear ? 1 : settings.gamma[0];
    params.gamm[1] = settings.linear ? 1 : settings.gamma[1];
}

void RawSupport::readIdentification()
{
    const libraw_data_t& data = m_decoder->imgdata;
    // The fields are fixed arrays, and strnlen bounds the copy even if one is filled without a
    // closing zero.
    make = std::string(data.idata.make, strnlen(data.idata.make, sizeof data.idata.make));
    model = std::string(data.idata.model, strnlen(data.idata.model, sizeof data.idata.model));
    artist = std::string(data.other.artist, strnlen(data.other.artist, sizeof data.other.artist));
    timestamp = data.other.timestamp;
    isoSpeed = data.other.iso_speed;
    shutter = data.other.shutter;
    aperture = data.other.aperture;
    focalLength = data.other.focal_len;
    flip = data.sizes.flip;
    imageCount = data.idata.raw_count;
    // One byte longer than the field and zeroed, so that the comparison always meets an end.
    char software[sizeof data.idata.software + 1] = {};
    std::memcpy(software, data.idata.software, sizeof data.idata.software);
    // A count of zero makes handleFile() refuse the full decode. The thumbnail route does not look
    // at it, so such a file can still give its preview.
    if (writtenByImageSoftware(software))
        imageCount = 0;
}

void RawSupport::fillEXIFTables()
{
    // Without a make the identification counts as missing, and no rows are added.
    if (make.empty())
        return;
    char date[64] = {};
    struct tm local;
    if (localtime_r(&timestamp, &local))
        asctime_r(&local, date);
    // The keys are EXIF tag numbers. Both tables are filled from the same row, so
    // RawImageMedia::buildEXIFMetadata() can find the name for each value.
    const std::pair<int, std::pair<const char*, std::string>> rows[] = {
        { 271, { "Make", make } },
        { 272, { "Model", model } },
        { 306, { "DateTime", date } },
        { 315, { "Artist", artist } },
        { 34855, { "ISOSpeedRatings", isoText(isoSpeed) } },
        { 37377, { "ShutterSpeedValue", shutterText(shutter) } },
        { 37378, { "ApertureValue", apertureText(aperture) } },
        { 37386, { "FocalLength", focalLengthText(focalLength) } },
    };
    for (const auto& [tag, row] : rows) {
        exifNames[tag] = String(row.first);
        exifValues[tag] = String(row.second.c_str());
    }
}

int RawSupport::handleFile(const char* path, const Settings& settings)
{
    m_decoder = std::make_unique<LibRaw>(0);
    m_pending = Pending::none;
    applySettings(settings);
    // Opened only to see whether it can be read. A failure returns without a message, and
    // RawImageMedia::load() then puts its own words in place of the empty one.
    if (FILE* probe = std::fopen(path, "rb"))
        std::fclose(probe);
    else
        return 1;
    // A failed open does not return at once: the count of zero set below leads to the "Cannot
    // decode" report. The thumbnail route gives up without a message instead.
    bool identified = m_decoder->open_file(path) == LIBRAW_SUCCESS;
    if (identified)
        readIdentification();
    else
        imageCount = 0;

    if (settings.thumbnail)
        return identified ? extractThumbnail(settings) : 1;

    fillEXIFTables();
    if (!imageCount) {
        report(std::string("Cannot decode file ") + path + "\n");
        return 1;
    }
    // Shots count from 0, so a file with one image accepts only 0.
    if (settings.shot >= imageCount) {
        report(std::string(path) + ": \"-s " + std::to_string(settings.shot) + "\" requests a nonexistent image!\n");
        return 1;
    }
    int result = m_decoder->unpack();
    if (result == LIBRAW_SUCCESS)
        result = m_decoder->dcraw_process();
    if (result != LIBRAW_SUCCESS) {
        report(std::string(path) + ": " + libraw_strerror(result) + "\n");
        m_decoder->recycle();
        return 1;
    }
    m_pending = Pending::image;
    // Has to run before recycle(), which frees the processed data the canvas is copied from.
    WriteToCanvas();
    m_decoder->recycle();
    // writeImage() leaves no canvas when its size could not be allocated, and that counts as a
    // failure here.
    return canvas ? 0 : 1;
}

void RawSupport::computeFullSize(const Settings& settings)
{
    const libraw_image_sizes_t& sizes = m_decoder->imgdata.sizes;
    if (settings.keepLayout) {
        fullWidth = sizes.width;
        fullHeight = sizes.height;
        return;
    }
    // Works out the output size without decoding any pixels. Where the picture is to be turned by
    // a quarter, width and height come out exchanged.
    m_decoder->adjust_sizes_info_only();
    fullWidth = sizes.iwidth;
    fullHeight = sizes.iheight;
}

int RawSupport::extractThumbnail(const Settings& settings)
{
    int unpacked = m_decoder->unpack_thumb();
    // Read before the size computation, which changes the decoder's sizes.
    computeFullSize(settings);
    // Tested after the size computation, so the full size is known even for a file without a
    // usable thumbnail.
    if (unpacked != LIBRAW_SUCCESS) {
        m_decoder->recycle();
        return 1;
    }
    m_pending = Pending::thumbnail;
    WriteToCanvas();
    m_decoder->recycle();
    // writeThumbnail() leaves the format alone when it cannot pass the thumbnail on, so -1 still
    // stands for none.
    return thumbFormat == -1 ? 1 : 0;
}

void RawSupport::WriteToCanvas()
{
    if (m_pending == Pending::thumbnail)
        writeThumbnail();
    else if (m_pending == Pending::image)
        writeImage();
    // Cleared so that another call without a new decode writes nothing.
    m_pending = Pending::none;
}

std::string RawSupport::exifBlock() const
{
    // The eight-byte TIFF header: "II" for low byte first, the number 42 as '*' and a zero, then
    // the offset 8, where the first directory follows directly.
    std::string block = "II*";
    block.push_back('\0');
    TiffWriter writer(block);
    writer.put32(8);

    char date[64] = {};
    struct tm utc;
    if (gmtime_r(&timestamp, &utc))
        std::snprintf(date, sizeof date, "%04d:%02d:%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
            utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    Directory main;
    main.ascii(271, make);
    main.ascii(272, model);
    // The table turns LibRaw's flip into an EXIF orientation: 0 gives 1, 3 gives 3, 5 gives 8 and
    // 6 gives 6. The mask keeps the index within its eight characters.
    main.shortValue(274, uint16_t(orientationOfFlip[flip & 7] - '0'));
    main.ascii(306, date);
    main.ascii(315, artist);
    main.longValue(34665, 0);
    Directory exif;
    exif.rational(33434, rationalOf(shutter));
    exif.rational(33437, rationalOf(aperture));
    // A short holds no more than 65535, so a speed of 102400 is written as 65535.
    exif.shortValue(34855, uint16_t(std::lround(std::min(isoSpeed, 65535.0f))));
    exif.rational(37386, rationalOf(focalLength));

    std::map<uint16_t, size_t> pointerAt;
    main.write(block, pointerAt);
    // The EXIF directory begins where the main one ended, which is known only now. Its offset
    // replaces the 0 written for tag 34665.
    writer.set32(pointerAt[34665], uint32_t(block.size()));
    exif.write(block, pointerAt);
    // Pads the block to its fixed size. With every text at most 64 bytes long the content stays
    // below 500 bytes, so nothing is cut off.
    block.resize(exifBlockSize, '\0');
    return block;
}

void RawSupport::writeThumbnail()
{
    // Emptied first, so that a shorter thumbnail does not keep the tail of an earlier one.
    thumbData.setSize(0);
    thumbData.setPosition(0, StreamFromStart);
    const libraw_thumbnail_t& embedded = m_decoder->imgdata.thumbnail;
    std::string bytes;
    if (embedded.tformat == LIBRAW_THUMBNAIL_JPEG) {
        // The camera's own bytes: the decoder's memory copy brings an EXIF block of its own.
        thumbFormat = jpegFormat;
        bytes = jpegWithExif(std::string(embedded.thumb ? embedded.thumb : "", embedded.thumb ? embedded.tlength : 0));
    } else {
        int error = 0;
        libraw_processed_image_t* image = m_decoder->dcraw_make_mem_thumb(&error);
        if (!image)
            return;
        // Only grey and RGB bitmaps can be written as PNM; anything else leaves the format and the
        // stream as they are.
        if (image->type == LIBRAW_IMAGE_BITMAP && (image->colors == 1 || image->colors == 3)) {
            thumbFormat = pnmFormat;
            bytes = pnmOf(*image);
        }
        LibRaw::dcraw_clear_mem(image);
    }
    thumbData.write(bytes.data(), (long long)bytes.size());
}

std::string RawSupport::jpegWithExif(const std::string& jpeg) const
{
    // Too short even for the start marker. The empty stream makes rawExtractThumbnail() return
    // null.
    if (jpeg.size() < 2)
        return std::string();
    // The start marker is written anew, and the original's first two bytes are skipped at the end,
    // so that a new segment can go in between.
    std::string bytes("\xFF\xD8", 2);
    // In a JPEG whose first segment holds EXIF, two bytes of start marker, two of segment marker
    // and two of length come before the word, which puts it at 6.
    bool hasExif = jpeg.size() >= 10 && !jpeg.compare(6, 4, "Exif");
    if (!hasExif) {
        std::string tiff = exifBlock();
        // The segment length counts its own two bytes, the six of the "Exif" mark and the block: 8
        // + 1136 = 1144, or 0x0478, written high byte first as JPEG requires.
        size_t segment = 8 + tiff.size();
        bytes += "\xFF\xE1";
        bytes.push_back(char(segment >> 8));
        bytes.push_back(char(segment & 0xFF));
        bytes.append("Exif\0\0", 6);
        bytes += tiff;
    }
    bytes.append(jpeg, 2, std::string::npos);
    return bytes;
}

void RawSupport::writeImage()
{
    int error = 0;
    libraw_processed_image_t* image = m_decoder->dcraw_make_mem_image(&error);
    if (!image)
        return;
    if (canvas)
        canvas->release();
    canvas = new Canvas;
    canvas->retain();
    outputWidth = image->width;
    outputHeight = image->height;
    // An image without pixels to hold is a failed decode, not an empty success.
    if (!image->width || !image->height || !sizeCanvasFreeingMemory(canvas, image->width, image->height)) {
        // A null canvas is how handleFile() and RawImageMedia::load() recognise the failure.
        canvas->release();
        canvas = nullptr;
        report("Not enough memory for the decoded image.\n");
        LibRaw::dcraw_clear_mem(image);
        return;
    }
    uint32_t* pixels = canvas->lockPixels(false);
    size_t count = size_t(image->width) * image->height;
    size_t colors = image->colors;
    size_t bytesPerSample = image->bits == 16 ? 2 : 1;
    const unsigned char* data = image->data;
    // 16-bit output keeps its most significant byte.
    auto sample = [&](size_t index) -> uint32_t {
        return bytesPerSample == 2 ? reinterpret_cast<const uint16_t*>(data)[index] >> 8 : data[index];
    };
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel = 0xFF000000u;
        // Pixels beyond the data stay opaque black instead of being read past its end. With three
        // 8-bit colours and 300 bytes, pixel 99 is the last one filled, since 100 x 3 = 300.
        if ((i + 1) * colors * bytesPerSample <= image->data_size) {
            uint32_t red = sample(i * colors);
            // With fewer than three colours the first sample serves for all three channels, which
            // gives grey.
            uint32_t green = colors >= 3 ? sample(i * colors + 1) : red;
            uint32_t blue = colors >= 3 ? sample(i * colors + 2) : red;
            // Packed as alpha, red, green, blue from the top byte down: 0x12, 0x34 and 0x56 give
            // 0xFF123456.
            pixel |= red << 16 | green << 8 | blue;
        }
        pixels[i] = pixel;
    }
    canvas->unlockPixels();
    // LibRaw allocated this copy, so it goes back through LibRaw's own function.
    LibRaw::dcraw_clear_mem(image);
}

} // namespace orvel
