/*
 * Builds tagged values for image metadata and maps numeric tag ids to property keys. Each factory
 * sets the kind and at most the one member that goes with it, so a reader must look at the kind
 * first. The key tables are separate per metadata group and end with a null key;
 * imagePropertyKeyForID walks whichever table its caller passes.
 */
#include "platform/linux/ImageProperty.h"

namespace orvel {

// Taken by value and moved in, so a caller that hands over a temporary pays for no copy of the
// characters.
ImagePropertyValue ImagePropertyValue::ofText(std::string text)
{
    ImagePropertyValue value;
    value.kind = Text;
    value.text = std::move(text);
    return value;
}

ImagePropertyValue ImagePropertyValue::ofInteger(int64_t integer)
{
    ImagePropertyValue value;
    value.kind = Integer;
    value.integer = integer;
    return value;
}

ImagePropertyValue ImagePropertyValue::ofReal(double real)
{
    ImagePropertyValue value;
    value.kind = Real;
    value.real = real;
    return value;
}

// Elements carry their own kinds, so an array may mix them or hold further arrays; an empty vector
// still gives a value of kind Array.
ImagePropertyValue ImagePropertyValue::ofArray(std::vector<ImagePropertyValue> elements)
{
    ImagePropertyValue value;
    value.kind = Array;
    value.elements = std::move(elements);
    return value;
}

// Takes no bytes: the value records only that the property holds raw data, and its content cannot
// be recovered from it.
ImagePropertyValue ImagePropertyValue::ofData()
{
    ImagePropertyValue value;
    value.kind = Data;
    return value;
}

// Ids join the IPTC record and dataset numbers as record * 256 + dataset. Caption 2:120 is 2 * 256
// + 120 = 632, and Keywords 2:25 is 537. Every entry here belongs to record 2, so a new one is 512
// plus its dataset number.
const ImagePropertyKey iptcPropertyKeys[] = {
    { "CaptionAbstract", 632 },
    { "WriterEditor", 634 },
    { "Headline", 617 },
    { "SpecialInstructions", 552 },
    { "Byline", 592 },
    { "BylineTitle", 597 },
    { "Credit", 622 },
    { "Source", 627 },
    { "ObjectName", 517 },
    { "DateCreated", 567 },
    { "City", 602 },
    { "SubLocation", 604 },
    { "ProvinceState", 607 },
    { "CountryPrimaryLocationCode", 612 },
    { "CountryPrimaryLocationName", 613 },
    { "OriginalTransmissionReference", 615 },
    { "Category", 527 },
    { "SupplementalCategory", 532 },
    { "Urgency", 522 },
    { "Keywords", 537 },
    { "CopyrightNotice", 628 },
    { "ReleaseTime", 547 },
    { "TimeCreated", 572 },
    { "OriginatingProgram", 577 },
    // Dataset 2:47.
    { "ReferenceDate", 559 },
    { nullptr, -1 },
};

// Ids are the tag numbers of the GPS directory, which start at 0. Zero is thus a real tag and
// cannot stand for "none"; the end is marked by the null key.
const ImagePropertyKey gpsPropertyKeys[] = {
    { "Version", 0 },
    { "LatitudeRef", 1 },
    { "Latitude", 2 },
    { "LongitudeRef", 3 },
    { "Longitude", 4 },
    { "AltitudeRef", 5 },
    { "Altitude", 6 },
    { "TimeStamp", 7 },
    { "Satellites", 8 },
    { "Status", 9 },
    { "MeasureMode", 10 },
    { "DOP", 11 },
    { "SpeedRef", 12 },
    { "Speed", 13 },
    { "TrackRef", 14 },
    { "Track", 15 },
    { "ImgDirectionRef", 16 },
    { "ImgDirection", 17 },
    { "MapDatum", 18 },
    { "DestLatitudeRef", 19 },
    { "DestLatitude", 20 },
    { "DestLongitudeRef", 21 },
    { "DestLongitude", 22 },
    { "DestBearingRef", 23 },
    { "DestBearing", 24 },
    { "DestDistanceRef", 25 },
    { "DestDistance", 26 },
    { "ProcessingMethod", 27 },
    { "AreaInformation", 28 },
    { "DateStamp", 29 },
    { "Differental", 30 },
    { nullptr, -1 },
};

// Ids are TIFF tag numbers. The order of entries does not matter, as the lookup is linear: 305
// stands before 301 here.
const ImagePropertyKey tiffPropertyKeys[] = {
    { "Compression", 259 },
    { "PhotometricInterpretation", 262 },
    { "Make", 271 },
    { "Model", 272 },
    { "Orientation", 274 },
    { "XResolution", 282 },
    { "YResolution", 283 },
    { "ResolutionUnit", 296 },
    { "Software", 305 },
    { "TransferFunction", 301 },
    { "DateTime", 306 },
    { "WhitePoint", 318 },
    { "PrimaryChromaticities", 319 },
    { nullptr, -1 },
};

// Ids are Exif tag numbers. They reach 42240, beyond a signed 16-bit integer, so they need a wider
// type. "Version" is also a key in the GPS table, so a key names a property only together with its
// table.
const ImagePropertyKey exifPropertyKeys[] = {
    { "ExposureTime", 33434 },
    { "FNumber", 33437 },
    { "ExposureProgram", 34850 },
    { "SpectralSensitivity", 34852 },
    { "ISOSpeedRatings", 34855 },
    { "OECF", 34856 },
    { "Version", 36864 },
    { "DateTimeOriginal", 36867 },
    { "DateTimeDigitized", 36868 },
    { "ComponentsConfiguration", 37121 },
    { "CompressedBitsPerPixel", 37122 },
    { "ShutterSpeedValue", 37377 },
    { "ApertureValue", 37378 },
    { "BrightnessValue", 37379 },
    { "ExposureBiasValue", 37380 },
    { "MaxApertureValue", 37381 },
    { "SubjectDistance", 37382 },
    { "MeteringMode", 37383 },
    { "LightSource", 37384 },
    { "Flash", 37385 },
    { "FocalLength", 37386 },
    { "SubjectArea", 37396 },
    { "MakerNote", 37500 },
    { "UserComment", 37510 },
    { "SubsecTime", 37520 },
    { "SubsecTimeOrginal", 37521 },
    { "SubsecTimeDigitized", 37522 },
    { "FlashPixVersion", 40960 },
    { "ColorSpace", 40961 },
    { "PixelXDimension", 40962 },
    { "PixelYDimension", 40963 },
    { "RelatedSoundFile", 40964 },
    { "FlashEnergy", 41483 },
    { "SpatialFrequencyResponse", 41484 },
    { "FocalPlaneXResolution", 41486 },
    { "FocalPlaneYResolution", 41487 },
    { "FocalPlaneResolutionUnit", 41488 },
    { "SubjectLocation", 41492 },
    { "ExposureIndex", 41493 },
    { "SensingMethod", 41495 },
    { "FileSource", 41728 },
    { "SceneType", 41729 },
    { "CFAPattern", 41730 },
    { "CustomRendered", 41985 },
    { "ExposureMode", 41986 },
    { "WhiteBalance", 41987 },
    { "DigitalZoomRatio", 41988 },
    { "FocalLenIn35mmFilm", 41989 },
    { "SceneCaptureType", 41990 },
    { "GainControl", 41991 },
    { "Contrast", 41992 },
    { "Saturation", 41993 },
    { "Sharpness", 41994 },
    { "DeviceSettingDescription", 41995 },
    { "SubjectDistRange", 41996 },
    { "ImageUniqueID", 42016 },
    { "Gamma", 42240 },
    { nullptr, -1 },
};

// Returns the key of the first entry with this id, or null when there is none. The loop stops at
// the null key before comparing its id, so looking up -1 gives null too. The table must end with
// that entry. The result points at the table's own string literal and is not to be freed.
const char* imagePropertyKeyForID(const ImagePropertyKey* table, int id)
{
    for (const ImagePropertyKey* entry = table; entry->key; ++entry)
        if (entry->id == id)
            return entry->key;
    return nullptr;
}

} // namespace orvel
