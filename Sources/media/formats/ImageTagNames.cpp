/*
 * Turns EXIF and TIFF tag numbers into names, and their raw values into display text. init indexes
 * the static table by tag in a shared map, and exifTagToString answers from that map, so it finds
 * nothing until init has run. convertExifTagValue does not use the map: a switch on the tag picks
 * a value list, searched by listedText, or a formatter for APEX values, rationals and plain
 * numbers. What an unlisted value becomes is decided per tag: the caller's text, a
 * default-constructed String, or an "Unknown" text holding the number.
 */
#include "media/formats/ImageTagNames.h"

#include "media/formats/Fraction.h"

#include <cmath>
#include <string>
#include <utility>

namespace orvel {

// The map keeps pointers to these rows, so they must live as long as the program. init stops at
// the first null name, so new rows need a name and go above the last one. A name may repeat, as
// CFAPattern does for 33422 and 41730, but if a tag were repeated the later row would win.
const ExifTagRow exif_base_init_tag_table[] = {
    { 256, "ImageWidth", "Image width" },
    { 257, "ImageLength", "Image height" },
    { 258, "BitsPerSample", "Number of bits per component" },
    { 259, "Compression", "Compression scheme" },
    { 262, "PhotometricInterpretation", "Pixel composition" },
    { 266, "FillOrder", nullptr },
    { 269, "DocumentName", nullptr },
    { 270, "ImageDescription", "Image title" },
    { 271, "Make", "Image input equipment manufacturer" },
    { 272, "Model", "Image input equipment model" },
    { 273, "StripOffsets", "Image data location" },
    { 274, "Orientation", "Orientation of image" },
    { 277, "SamplesPerPixel", "Number of components" },
    { 278, "RowsPerStrip", "Number of rows per strip" },
    { 279, "StripByteCounts", "Bytes per compressed strip" },
    { 282, "XResolution", "Image resolution in width direction" },
    { 283, "YResolution", "Image resolution in height direction" },
    { 284, "PlanarConfiguration", "Image data arrangement" },
    { 296, "ResolutionUnit", "Unit of X and Y resolution" },
    { 301, "TransferFunction", "Transfer function" },
    { 305, "Software", "Software used" },
    { 306, "DateTime", "File change date and time" },
    { 315, "Artist", "Person who created the image" },
    { 318, "WhitePoint", "White point chromaticity" },
    { 319, "PrimaryChromaticities", "Chromaticities of primaries" },
    { 342, "TransferRange", nullptr },
    { 512, "JPEGProc", nullptr },
    { 513, "JPEGInterchangeFormat", "Offset to JPEG SOI" },
    { 514, "JPEGInterchangeFormatLength", "Bytes of JPEG data" },
    { 529, "YCbCrCoefficients", "Color space transformation matrix coefficients" },
    { 530, "YCbCrSubSampling", "Subsampling ratio of Y to C" },
    { 531, "YCbCrPositioning", "Y and C positioning" },
    { 532, "ReferenceBlackWhite", "Pair of black and white reference values" },
    { 33421, "CFARepeatPatternDim", nullptr },
    { 33422, "CFAPattern", nullptr },
    { 33423, "BatteryLevel", nullptr },
    { 33432, "Copyright", "Copyright holder" },
    { 33434, "ExposureTime", "Exposure time" },
    { 33437, "FNumber", "F number" },
    { 33723, "IPTC/NAA", nullptr },
    { 34675, "InterColorProfile", nullptr },
    { 34850, "ExposureProgram", "Exposure program" },
    { 34852, "SpectralSensitivity", "Spectral sensitivity" },
    { 34853, "GPSInfo", nullptr },
    { 34855, "ISOSpeedRatings", "ISO speed rating" },
    { 34856, "OECF", "Optoelectric conversion factor" },
    { 36864, "ExifVersion", "Exif version" },
    { 36867, "DateTimeOriginal", "Date and time of original data generation" },
    { 36868, "DateTimeDigitized", "Date and time of digital data generation" },
    { 37121, "ComponentsConfiguration", "Meaning of each component" },
    { 37122, "CompressedBitsPerPixel", "Image compression mode" },
    { 37377, "ShutterSpeedValue", "Shutter speed" },
    { 37378, "ApertureValue", "Aperture" },
    { 37379, "BrightnessValue", "Brightness" },
    { 37380, "ExposureBiasValue", "Exposure bias" },
    { 37381, "MaxApertureValue", "Maximum lens aperture" },
    { 37382, "SubjectDistance", "Subject distance" },
    { 37383, "MeteringMode", "Metering mode" },
    { 37384, "LightSource", "Light source" },
    { 37385, "Flash", "Flash" },
    { 37386, "FocalLength", "Lens focal length" },
    { 37396, "SubjectArea", "Subject area" },
    { 37500, "MakerNote", "Manufacturer notes" },
    { 37510, "UserComment", "User comments" },
    { 37520, "SubSecTime", "DateTime subseconds" },
    { 37521, "SubSecTimeOriginal", "DateTimeOriginal subseconds" },
    { 37522, "SubSecTimeDigitized", "DateTimeDigitized subseconds" },
    { 40960, "FlashPixVersion", "Supported Flashpix version" },
    { 40961, "ColorSpace", "Color space information" },
    { 40962, "PixelXDimension", "Valid image width" },
    { 40963, "PixelYDimension", "Valid image height" },
    { 40964, "RelatedSoundFile", "Related audio file" },
    { 40965, "InteroperabilityOffset", nullptr },
    { 41483, "FlashEnergy", "Flash energy" },
    { 41484, "SpatialFrequencyResponse", "Spatial frequency response" },
    { 41486, "FocalPlaneXResolution", "Focal plane X resolution" },
    { 41487, "FocalPlaneYResolution", "Focal plane Y resolution" },
    { 41488, "FocalPlaneResolutionUnit", "Focal plane resolution unit" },
    { 41492, "SubjectLocation", "Subject location" },
    { 41493, "ExposureIndex", "Exposure index" },
    { 41495, "SensingMethod", "Sensing method" },
    { 41728, "FileSrc", "File source" },
    { 41729, "SceneType", "Scene type" },
    { 41730, "CFAPattern", "CFA pattern" },
    { 41985, "CustomRendered", "Custom image processing" },
    { 41986, "ExposureMode", "Exposure mode" },
    { 41987, "WhiteBalance", "White balance" },
    { 41988, "DigitalZoomRatio", "Digital zoom ratio" },
    { 41989, "FocalLengthIn35mmFilm", "Focal length in 35 mm film" },
    { 41990, "SceneCaptureType", "Scene capture type" },
    { 41991, "GainControl", "Gain control" },
    { 41992, "Contrast", "Contrast" },
    { 41993, "Saturation", "Saturation" },
    { 41994, "Sharpness", "Sharpness" },
    { 41995, "DeviceSettingDescription", "Device settings description" },
    { 41996, "SubjectDistanceRange", "Subject distance range" },
    { 42016, "ImageUniqueID", "Unique image ID" },
    { 0, nullptr, nullptr },
};

std::map<int, const ExifTagRow*>& tagToExifText()
{
    // Built on the first call, so using it does not depend on the order in which static objects
    // are initialised.
    static std::map<int, const ExifTagRow*> map;
    return map;
}

namespace {

using ValueTexts = std::initializer_list<std::pair<int, const char*>>;

// The text listed for `value`, or null.
const char* listedText(ValueTexts texts, int value)
{
    // Searched in order, so the first of two equal entries would win. The texts are string
    // literals, so the returned pointer stays valid.
    for (const auto& [listed, text] : texts)
        if (listed == value)
            return text;
    return nullptr;
}

String decimal(int value) { return String(std::to_string(value).c_str()); }

// The default suffix closes the parenthesis that the prefix opened: "Unknown (" with 9 gives
// "Unknown (9)". Callers that add a unit pass their own suffix, as 35 with " mm" gives "35 mm".
String withNumber(const char* prefix, int value, const char* suffix = ")")
{
    return String((std::string(prefix) + std::to_string(value) + suffix).c_str());
}

String fixed(double value, int decimals, const char* prefix, const char* suffix)
{
    String number;
    // String does the rounding to the given decimals; prefix and suffix are then joined on, so 2.8
    // with one decimal and "F" gives "F2.8".
    number.assign(value, decimals);
    return String((std::string(prefix) + number.asCString() + suffix).c_str());
}

// The listed text, `otherwise` when the value is not listed.
String listedOr(ValueTexts texts, int value, String otherwise)
{
    const char* text = listedText(texts, value);
    // The fallback is chosen by the caller: its own formatted text to keep the raw value visible,
    // or a default String.
    return text ? String(text) : otherwise;
}

// The listed text, "<prefix>value)" when the value is not listed.
String listedOrUnknown(ValueTexts texts, int value, const char* unknownPrefix = "Unknown (")
{
    // The prefix must leave its parenthesis open, since withNumber adds the closing one.
    const char* text = listedText(texts, value);
    return text ? String(text) : withNumber(unknownPrefix, value);
}

// These lists can be passed by value because an initializer_list at namespace scope keeps its
// backing array for the whole run; one built inside a function and returned would dangle. Each
// orientation names the side where the first row lies, then the side of the first column: 6 has
// its first row on the right and its first column at the top.
const ValueTexts orientationTexts { { 1, "top, left side" }, { 2, "top, right side" }, { 3, "bottom, right side" },
    { 4, "bottom, left side" }, { 5, "left side, top" }, { 6, "right side, top" }, { 7, "right side, bottom" },
    { 8, "left side, bottom" } };
// Shared by tags 296 and 41488, which use the same unit codes.
const ValueTexts resolutionUnitTexts { { 1, "(No unit)" }, { 2, "inches" }, { 3, "cm" } };
const ValueTexts positioningTexts { { 1, "Center of pixel array" }, { 2, "Datum point" } };
const ValueTexts exposureProgramTexts { { 1, "Manual control" }, { 2, "Program normal" }, { 3, "Aperture priority" },
    { 4, "Shutter priority" }, { 5, "Program creative (slow program)" }, { 6, "Program action (high-speed program)" },
    { 7, "Portrait mode" }, { 8, "Landscape mode" } };
const ValueTexts meteringModeTexts { { 0, "Unknown" }, { 1, "Average" }, { 2, "Center weighted average" },
    { 3, "Spot" }, { 4, "Multi-spot" }, { 5, "Multi-segment" }, { 6, "Partial" }, { 255, "(Other)" } };
// The codes have gaps: 5 to 8 and 16, for instance, are not listed, and convertExifTagValue gives
// a default String for them.
const ValueTexts lightSourceTexts { { 0, "Unknown" }, { 1, "Daylight" }, { 2, "Fluorescent" },
    { 3, "Tungsten (incandescent light)" }, { 4, "Flash" }, { 9, "Fine weather" }, { 10, "Cloudy weather" },
    { 11, "Shade" }, { 12, "Daylight fluorescent (D 5700 - 7100K)" }, { 13, "Day white fluorescent (N 4600 - 5400K)" },
    { 14, "Cool white fluorescent (W 3900 - 4500K)" }, { 15, "White fluorescent (WW 3200 - 3700K)" },
    { 17, "Standard light A" }, { 18, "Standard light B" }, { 19, "Standard light C" }, { 20, "D55" }, { 21, "D65" },
    { 22, "D75" }, { 23, "D50" }, { 24, "ISO studio tungsten" }, { 255, "(Other)" } };
// The value is a set of bits, but whole combinations are listed instead of being assembled. Bit 0
// means fired, bits 1 and 2 the return light, bits 3 and 4 the mode, bit 5 no flash function and
// bit 6 red-eye reduction. So 79 = 64 + 8 + 4 + 2 + 1 is fired, compulsory, return light detected,
// with red-eye reduction. A combination without an entry, such as 3, shows as "Unknown (3)".
const ValueTexts flashTexts { { 0, "Flash did not fire" }, { 1, "Flash fired" },
    { 5, "Strobe return light not detected" }, { 7, "Strobe return light detected" },
    { 9, "Flash fired, compulsory flash mode" }, { 13, "Flash fired, compulsory flash mode, return light not detected" },
    { 15, "Flash fired, compulsory flash mode, return light detected" },
    { 16, "Flash did not fire, compulsory flash mode" }, { 24, "Flash did not fire, auto mode" },
    { 25, "Flash fired, auto mode" }, { 29, "Flash fired, auto mode, return light not detected" },
    { 31, "Flash fired, auto mode, return light detected" }, { 32, "No flash function" },
    { 65, "Flash fired, red-eye reduction mode" },
    { 69, "Flash fired, red-eye reduction mode, return light not detected" },
    { 71, "Flash fired, red-eye reduction mode, return light detected" },
    { 73, "Flash fired, compulsory flash mode, red-eye reduction mode" },
    { 77, "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected" },
    { 79, "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected" },
    { 89, "Flash fired, auto mode, red-eye reduction mode" },
    { 93, "Flash fired, auto mode, return light not detected, red-eye reduction mode" },
    { 95, "Flash fired, auto mode, return light detected, red-eye reduction mode" } };
const ValueTexts sensingMethodTexts { { 1, "(Not defined)" }, { 2, "One-chip color area sensor" },
    { 3, "Two-chip color area sensor" }, { 4, "Three-chip color area sensor" }, { 5, "Color sequential area sensor" },
    { 7, "Trilinear sensor" }, { 8, "Color sequential linear sensor" } };
const ValueTexts customRenderedTexts { { 0, "Normal process" }, { 1, "Custom process" } };
const ValueTexts exposureModeTexts { { 0, "Auto exposure" }, { 1, "Manual exposure" }, { 2, "Auto bracket" } };
const ValueTexts whiteBalanceTexts { { 0, "Auto white balance" }, { 1, "Manual white balance" } };
const ValueTexts sceneCaptureTexts { { 0, "Standard" }, { 1, "Landscape" }, { 2, "Portrait" }, { 3, "Night scene" } };
const ValueTexts gainControlTexts { { 0, "None" }, { 1, "Low gain up" }, { 2, "High gain up" }, { 3, "Low gain down" },
    { 4, "High gain down" } };
const ValueTexts contrastTexts { { 0, "Normal" }, { 1, "Soft" }, { 2, "Hard" } };
const ValueTexts saturationTexts { { 0, "Normal" }, { 1, "Low saturation" }, { 2, "High saturation" } };
const ValueTexts distanceRangeTexts { { 0, "unknown" }, { 1, "Macro" }, { 2, "Close view" }, { 3, "Distant view" } };

// An APEX aperture n stands for the F number sqrt(2)^n: 3 gives 2.83, shown as "F2.8".
String apertureText(float apexValue) { return fixed(std::pow(std::sqrt(2.0), double(apexValue)), 1, "F", ""); }

// APEX value n stands for 1/2^n s; negative ones for exposures of 2^-n s. Beyond 2^30 the
// value is absurd and keeps the caller's text.
String shutterSpeedText(float apexValue, const String& text)
{
    fraction r = rationalFromFloat(apexValue, String());
    // Integer division drops the fraction towards zero, so 79/10 counts as 7 and -5/2 as -2. A
    // zero denominator counts as 0, which ends up as "1/1 sec".
    int whole = r.den == 0 ? 0 : r.num / r.den;
    // 1 << 30 is the largest power of two that fits a signed int, so this test must come before
    // both shifts.
    if (whole > 30 || whole < -30)
        return text;
    // A negative value is a long exposure: -2 gives 1 << 2, "4 sec".
    if (whole < 0)
        return withNumber("", 1 << -whole, " sec");
    // A value of 7 gives 1 << 7, "1/128 sec".
    return withNumber("1/", 1 << whole, " sec");
}

// EXIF writes an infinite distance as the unsigned rational 0xFFFFFFFF/1, which reaches here
// as a float of 2^32: its numerator no longer fits 32 bits, so it is recognised by value.
String subjectDistanceText(float realValue)
{
    fraction r = rationalFromFloat(realValue, String());
    // The float literal itself rounds to 2^32, and so does 0xFFFFFFFF once converted, so the two
    // compare equal. The -1 test catches the same bit pattern held in a signed numerator.
    if (r.num == -1 || realValue >= 4294967295.0f)
        return String("Infinity");
    // EXIF uses a zero numerator for an unknown distance, so it must not be printed as 0 meters.
    if (r.num == 0)
        return String("Distance unknown");
    // The numerator is made a double before dividing, so 5/2 gives 2.5 and not 2; a zero
    // denominator prints as 0.
    return fixed(r.den == 0 ? 0.0 : double(r.num) / r.den, 3, "", " meters");
}

// The low byte read as a signed number, as the one-byte fields store it.
int signedByte(int value) { return int(int8_t(uint8_t(value & 0xFF))); }

} // namespace

void ImageTagNames::init()
{
    auto& map = tagToExifText();
    // The closing row has no name, so it ends the loop and never enters the map. Running init
    // again would only store the same pointers.
    for (const ExifTagRow* row = exif_base_init_tag_table; row->name; ++row)
        map[row->tag] = row;
}

bool ImageTagNames::exifTagToString(int tag, bool description, String& text)
{
    const auto& map = tagToExifText();
    // find adds nothing for an unknown tag, so concurrent lookups leave the map unchanged.
    auto found = map.find(tag);
    if (found == map.end())
        return false;
    const ExifTagRow* row = found->second;
    // With description set, 257 gives "Image height" and 266, which has none, gives "FillOrder";
    // without it, 257 gives "ImageLength".
    text = description && row->description ? row->description : row->name;
    return true;
}

String ImageTagNames::convertExifTagValue(int tag, int value, float realValue, String text)
{
    // The coded fields are 16 bits wide, so a sign-extended value is brought back into range: -1
    // becomes 65535, which the color space case below relies on.
    int v = value & 0xFFFF;
    switch (tag) {
    case 274:
        // An orientation outside 1 to 8 keeps the caller's text.
        return listedOr(orientationTexts, v, text);
    // These fields are rationals, whose fraction the integer value cannot carry, so realValue is
    // formatted.
    case 282:
    case 283:
    case 37379:
    case 37380:
    case 41486:
    case 41487:
        return rationalText(realValue);
    case 296:
    case 41488:
        return listedOr(resolutionUnitTexts, v, text);
    case 531:
        return listedOr(positioningTexts, v, text);
    case 33434:
        // Exposure time is stored directly in seconds, unlike the APEX shutter speed of 37377.
        return String(rationalText(realValue), String(" sec"));
    case 33437:
        // This is already the F number, so it skips the APEX conversion that 37378 and 37381 go
        // through.
        return fixed(realValue, 1, "F", "");
    case 34850:
        return listedOrUnknown(exposureProgramTexts, v, "Unknown program (");
    case 34855:
        // Numbers up to 49 are taken as coded speeds in steps of 200, and larger ones as the speed
        // itself: 2 shows as 400 and 49 as 9800, while 50 stays 50.
        return decimal(v <= 49 ? v * 200 : v);
    case 37122: {
        String rational = rationalText(realValue);
        // The unit is singular only when the formatted text is exactly "1".
        return String(rational, String(rational == "1" ? " bit/pixel" : " bits/pixel"));
    }
    case 37377:
        // The caller's text is passed along because an exponent beyond 30 either way falls back to
        // it.
        return shutterSpeedText(realValue, text);
    case 37378:
    case 37381:
        return apertureText(realValue);
    case 37382:
        return subjectDistanceText(realValue);
    case 37383:
        // An unlisted mode gives a default String instead of the caller's number; light source and
        // sensing method do the same.
        return listedOr(meteringModeTexts, v, String());
    case 37384:
        return listedOr(lightSourceTexts, v, String());
    case 37385:
        return listedOrUnknown(flashTexts, v);
    case 37386:
        return fixed(realValue, 1, "", " mm");
    case 40961:
        return String(v == 1 ? "sRGB" : v == 65535 ? "Undefined" : "Unknown");
    case 41495:
        return listedOr(sensingMethodTexts, v, String());
    case 41728:
        // Only the low byte counts, so 0x0103 still reads as 3. Other values are printed as a
        // signed byte: 200 shows as "Unknown (-56)".
        return (v & 0xFF) == 3 ? String("Digital Still Camera (DSC)") : withNumber("Unknown (", signedByte(v));
    case 41729:
        return (v & 0xFF) == 1 ? String("Directly photographed image") : withNumber("Unknown (", signedByte(v));
    case 41985:
        return listedOrUnknown(customRenderedTexts, v, "Unknown rendering (");
    case 41986:
        return listedOrUnknown(exposureModeTexts, v, "Unknown mode (");
    case 41987:
        return listedOrUnknown(whiteBalanceTexts, v);
    case 41989:
        return withNumber("", v, " mm");
    case 41990:
        return listedOrUnknown(sceneCaptureTexts, v);
    case 41991:
        return listedOrUnknown(gainControlTexts, v);
    // Contrast and sharpness use the same codes, so both read the contrast list.
    case 41992:
    case 41994:
        return listedOrUnknown(contrastTexts, v);
    case 41993:
        return listedOrUnknown(saturationTexts, v);
    case 41996:
        return listedOrUnknown(distanceRangeTexts, v);
    default:
        // Tags without a case, such as 271 or 305, keep the text the caller formatted.
        return text;
    }
}

} // namespace orvel
