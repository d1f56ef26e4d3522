/*
 * Maps the names users see to FFmpeg's containers, encoders and codecs, for conversion, export and
 * display. The conversion list is built on first use, filtered by what MovieEncoder can encode and
 * sorted by name, and lookups search that same list. Export picks its video encoder by codec type
 * instead and does not consult the list.
 */
#include "media/formats/QTMovieFormats.h"

#include "media/formats/QTMovieExportOptions.h"

#include <algorithm>
#include <map>

namespace orvel {

namespace {

// The starting point of the conversion entries; installedFormats sets a fixed size, rate or
// quality on the copy it gets back.
MovieEncoding encoding(const char* container, const char* video, const char* audio)
{
    MovieEncoding made;
    made.container = container;
    made.videoEncoder = video;
    made.audioEncoder = audio;
    // Conversions keep the source's size and rate unless the format fixes them.
    made.frameRate = 0.0;
    return made;
}

QTMovieConversionFormat format(const char* name, const char* extension, MovieEncoding encoding, int maxWidth = 0,
    int maxHeight = 0)
{
    return { name, extension, std::move(encoding), maxWidth, maxHeight };
}

std::vector<QTMovieConversionFormat> installedFormats()
{
    // DV's size and rates stand in the encoding itself, so its entry below is made without a
    // maximum size.
    MovieEncoding dv = encoding("dv", "dvvideo", "pcm_s16le");
    dv.width = 720;
    dv.height = 576;
    dv.frameRate = 25.0;
    dv.soundRate = 48000;
    MovieEncoding flash = encoding("flv", "flv", "libmp3lame");
    flash.quality = 0.6;
    MovieEncoding windows = encoding("asf", "wmv2", "wmav2");
    windows.quality = 0.6;
    MovieEncoding mobile = encoding("3gp", "mpeg4", "aac");
    mobile.quality = 0.5;
    // FFmpeg has no FLIC encoder: "FLC" is not offered.
    std::vector<QTMovieConversionFormat> all { format("3G", "3gp", mobile, 176, 144),
        format("Apple TV", "m4v", encoding("ipod", "libx264", "aac"), 1280, 720),
        format("DV Stream", "dv", dv), format("Flash Video (FLV)", "flv", flash),
        format("iPhone", "m4v", encoding("ipod", "libx264", "aac"), 480, 360),
        format("iPhone (Cellular)", "3gp", encoding("3gp", "libx264", "aac"), 176, 144),
        format("iPod", "m4v", encoding("ipod", "libx264", "aac"), 640, 480),
        format("MPEG-4", "mp4", encoding("mp4", "libx264", "aac")),
        format("Windows Media", "wmv", windows) };
    // Entries that canEncode refuses are dropped here, so findMovieConversionFormat returns null
    // for their names too.
    std::erase_if(all, [](const QTMovieConversionFormat& entry) { return !MovieEncoder::canEncode(entry.encoding); });
    // Names compare byte by byte, so capitals come before small letters: "Windows Media" sorts
    // before "iPhone", and "iPhone" before "iPhone (Cellular)", which it begins.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return all;
}

} // namespace

const std::vector<QTMovieConversionFormat>& movieConversionFormats()
{
    // The first call does the filtering and sorting, once even when several threads arrive
    // together. The list is not changed afterwards, so pointers and references to its entries stay
    // valid.
    static const std::vector<QTMovieConversionFormat> formats = installedFormats();
    return formats;
}

// The match is exact and case-sensitive: "ipod" does not find "iPod". The pointer leads into the
// static list, so the caller must not delete it.
const QTMovieConversionFormat* findMovieConversionFormat(const std::string& name)
{
    for (const QTMovieConversionFormat& entry : movieConversionFormats())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Sets only the container and the two encoders. Size, rate and quality keep MovieEncoding's own
// defaults, unlike in encoding() above, which sets the rate to 0.
MovieEncoding movieExportEncoding(uint32_t codecType)
{
    MovieEncoding made;
    made.container = "mov";
    made.audioEncoder = "aac";
    switch (codecType) {
    case QTMovieExportOptions::codecAnimation: made.videoEncoder = "qtrle"; break;
    case QTMovieExportOptions::codecPhotoJPEG: made.videoEncoder = "mjpeg"; break;
    case QTMovieExportOptions::codecMPEG4: made.videoEncoder = "mpeg4"; break;
    // Also serves codecH264, which has no case of its own.
    default: made.videoEncoder = "libx264";
    }
    return made;
}

std::string movieCodecDisplayName(const std::string& decoderName)
{
    // The names the system's codec list gives these codecs.
    static const std::map<std::string, std::string> names { { "h264", "H.264" }, { "hevc", "HEVC" },
        { "mpeg4", "MPEG-4 Video" }, { "mjpeg", "Photo - JPEG" }, { "qtrle", "Animation" }, { "png", "PNG" },
        { "dvvideo", "DV/DVCPRO - PAL" }, { "h263", "H.263" }, { "svq1", "Sorenson Video" },
        { "svq3", "Sorenson Video 3" }, { "prores", "Apple ProRes 422" }, { "mpeg1video", "Mpeg" },
        { "mpeg2video", "Mpeg" }, { "cinepak", "Cinepak" }, { "flv", "Sorenson Spark" }, { "flv1", "Sorenson Spark" },
        { "wmv1", "Windows Media Video 7" }, { "wmv2", "Windows Media Video 8" }, { "wmv3", "Windows Media Video 9" },
        { "vp8", "VP8" }, { "vp9", "VP9" }, { "av1", "AV1" }, { "libdav1d", "AV1" }, { "rawvideo", "None" },
        { "theora", "Theora" }, { "gif", "GIF" }, { "tiff", "TIFF" }, { "bmp", "BMP" }, { "rpza", "Video" },
        { "smc", "Graphics" }, { "aac", "AAC" }, { "mp3", "MPEG Layer 3" }, { "mp3float", "MPEG Layer 3" },
        { "mp2", "MPEG Layer 2" }, { "mp2float", "MPEG Layer 2" }, { "ac3", "AC3" }, { "alac", "Apple Lossless" },
        { "pcm_s16le", "16-bit Little Endian" }, { "pcm_s16be", "16-bit Big Endian" },
        { "pcm_s24le", "24-bit Little Endian" }, { "pcm_s24be", "24-bit Big Endian" },
        { "pcm_f32le", "32-bit Floating Point" }, { "pcm_u8", "8-bit" }, { "pcm_mulaw", "µLaw 2:1" },
        { "pcm_alaw", "ALaw 2:1" }, { "adpcm_ima_qt", "IMA 4:1" }, { "flac", "FLAC" }, { "vorbis", "Vorbis" },
        { "libvorbis", "Vorbis" }, { "opus", "Opus" }, { "libopus", "Opus" }, { "wmav1", "Windows Media Audio 7" },
        { "wmav2", "Windows Media Audio 8" }, { "amrnb", "AMR Narrowband" }, { "qdm2", "QDesign Music 2" } };
    // "mp3" and "mp3float" both give "MPEG Layer 3", so a shown name cannot be turned back into a
    // decoder name. A name without an entry, an empty one included, comes back unchanged.
    auto found = names.find(decoderName);
    return found == names.end() ? decoderName : found->second;
}

} // namespace orvel
