#pragma once

namespace orvel {

// How one XMP property is read and written.
enum XMPEntryType : int {
    // The text; with a struct name, the field at "struct/field".
    XMPEntry_Simple = 0,
    // The items joined with ";"; written as an unordered array of the ";"-separated parts.
    XMPEntry_Array = 1,
    // The "x-default" item of a language alternative.
    XMPEntry_LangAlt = 2,
    // Written only: the value as ISO 8601 text.
    XMPEntry_Date = 3,
    // Written only: the value as decimal text within a range.
    XMPEntry_Integer = 4,
};

} // namespace orvel
