#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FIBITMAP;

namespace orvel {

// One readable or writable image type of the system: an identifier and the file-name
// extension it goes by.
struct SystemImageType {
    std::string identifier;
    std::string preferredExtension;
};

// 32-bit words alpha<<24 | red<<16 | green<<8 | blue, straight alpha, rows top to bottom.
struct DecodedPixels {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels;
};

// The system's still-image reader: JPEG, PNG, TIFF and still WebP files are decoded by decoders of their own
// that shrink as the rows arrive, the desktop's own image loaders (GdkPixbuf) decode the rest, FreeImage
// the few formats they lack (Radiance HDR); the thumbnail a camera embeds in the file also comes
// from FreeImage, which reads it without decoding the image. Paths are UTF-8 and given to the libraries as they are. Files are untrusted: a
// damaged one gives false with a reason, never a crash.
class SystemImageSource {
public:
    // One entry per format and extension: the format's name with each extension it lists.
    static std::vector<SystemImageType> readableTypes();
    static std::vector<SystemImageType> writableTypes();

    // Reads the header of the file's main image.
    explicit SystemImageSource(std::string path);

    SystemImageSource(const SystemImageSource&) = delete;
    SystemImageSource& operator=(const SystemImageSource&) = delete;

    // The main image's size is known: a reader took the file.
    bool hasImage() const { return m_width > 0 && m_height > 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isJPEG() const { return m_isJPEG; }

    // Whether the main image may be decoded at width x height: what the file declares is
    // plausible for its length and the decode's working memory within its limit. Asked before
    // the target is allocated; false with the reason in error() and its kind in refusal().
    bool fitsDecodeAt(int width, int height);
    enum class Refusal {
        none,
        // The file cannot hold the picture it declares, or declares none.
        damaged,
        // The picture may be whole, but its decode would take more than a decode's limit.
        tooLarge,
    };
    // Why fitsDecodeAt last answered false; none when it did not.
    Refusal refusal() const { return m_refusal; }
    // Decodes the main image scaled to width x height into `pixels` (width x height words).
    bool decodeInto(uint32_t* pixels, int width, int height);
    // The orientation (1 to 8) still to apply to the decoded pixels, as the decoder states it;
    // 0 when none is left. The TIFF reader applies the flips of a file's orientation itself and
    // states what remains (7 for a file tagged 6), so for TIFF files this is not the stored tag.
    int orientation() const { return m_orientation; }
    // The thumbnail embedded in the file at its stored size; empty when it has none.
    DecodedPixels embeddedThumbnail();

    // The file's header, metadata and embedded thumbnail without its pixels (FreeImage's
    // header-only load), with its FreeImage format; null when FreeImage cannot read it so. The
    // caller unloads it.
    static FIBITMAP* loadWithoutPixels(const std::string& path, int* format = nullptr);
    // The same for the metadata and embedded thumbnail only: a JPEG file's come from its markers
    // (JPEGMetadataHeader), never from its scans, so the bitmap's size is not the image's.
    static FIBITMAP* loadMetadataWithoutPixels(const std::string& path);

    // Why the last step failed, for the log.
    const std::string& error() const { return m_error; }

private:
    static std::vector<SystemImageType> types(bool writableOnly);
    void openWithFreeImage();
    bool decodeWithFreeImage(uint32_t* pixels, int width, int height);
    bool wholePictureFits();
    bool jpegLengthFits();
    bool photoshopDataFits();
    bool refuse(Refusal, std::string reason);
    bool decodeJPEG(uint32_t* pixels, int width, int height);
    bool decodePNG(uint32_t* pixels, int width, int height);
    bool decodeTIFF(uint32_t* pixels, int width, int height);
    template <class Decoder>
    bool fitsWith(Decoder&& decoder, int width, int height);
    template <class Decoder>
    bool decodeWith(Decoder&& decoder, uint32_t* pixels, int width, int height);

    std::string m_path;
    int m_width { 0 };
    int m_height { 0 };
    bool m_isJPEG { false };
    bool m_isPNG { false };
    bool m_isTIFF { false };
    bool m_isWebP { false };
    int m_orientation { 0 };
    // The FreeImage format of a file the desktop's loaders do not take; -1 otherwise.
    int m_freeImageFormat { -1 };
    // What the loaders that hold the whole picture take for its pixels.
    int m_wholeBytesPerPixel { 4 };
    Refusal m_refusal { Refusal::none };
    std::string m_error;
};

} // namespace orvel
