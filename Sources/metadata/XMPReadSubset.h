#pragma once

#include <string>
#include <string_view>

namespace orvel {

// The part of a large packet that a read of its entries needs. Such a packet holds mostly other
// programs' own properties (an editor's history, a preview, a depth map), which the XMP toolkit
// would hold as a tree many times the packet's size: the subset cuts every top-level property
// outside the namespaces the program reads, and the ones the toolkit takes for aliases of them,
// and keeps every other byte as it was.
class XMPReadSubset {
public:
    XMPReadSubset() = delete;

    // Packets from this size on are cut down before they are parsed.
    static constexpr size_t fromBytes = 1 << 20;

    // False when the packet's properties cannot be found (not well-formed, no RDF at the top):
    // the whole packet is then parsed as before.
    static bool of(std::string_view packet, std::string& subset);
};

} // namespace orvel
