#pragma once

#include "core/String.h"
#include "platform/linux/Language.h"

namespace orvel {

class MBMetadata;

// The web map address of a file's GPS position, from the four GPS fields of its record:
// latitude and longitude with their references.
class MBWebMapLocation {
public:
    static constexpr int latitudeRefID = 0x07000001;
    static constexpr int latitudeID = 0x07000002;
    static constexpr int longitudeRefID = 0x07000003;
    static constexpr int longitudeID = 0x07000004;

    // The service's query address, the preference "WebMapAddress" (Google Maps' unless the
    // user sets another); the position follows it.
    static constexpr const char* queryAddressPreference = "WebMapAddress";
    static String queryAddress();

    // The address that shows the record's position; empty when the record lacks a latitude or a
    // longitude, when either is not a finite number within its range, or when the query
    // address is not an http or https one. Numbers are read and written in the C form; a
    // reference is taken only when it is exactly N or S (latitude), E or W (longitude) once
    // trimmed; every value is percent-encoded.
    static String addressFor(MBMetadata* record, orvel_Language language, const String& query = queryAddress());
};

} // namespace orvel
