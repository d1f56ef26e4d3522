#include "metadata/XMPReadSubset.h"

#include "core/XMLSourceTree.h"
#include "metadata/XMPNamespaces.h"

#include <array>
#include <utility>
#include <vector>

namespace orvel {

namespace {

// The read table's namespaces, and those of the toolkit's standard aliases into them (a
// photoshop:Caption read as dc:description, a tiff:Artist as dc:creator).
bool isRead(const std::string& namespaceURI)
{
    const std::array<const char*, 10> read { XMPNamespace::DICOM, XMPNamespace::DublinCore, XMPNamespace::IPTCCore,
        XMPNamespace::Rights, XMPNamespace::Photoshop, XMPNamespace::Basic, "http://ns.adobe.com/tiff/1.0/",
        "http://ns.adobe.com/exif/1.0/", "http://ns.adobe.com/pdf/1.3/", XMPNamespace::RDF };
    for (const char* each : read)
        if (namespaceURI == each)
            return true;
    return false;
}

// The packet's rdf:RDF element: the root, or the root's child (x:xmpmeta around it); -1 for none.
int rdfElement(const XMLSourceTree& tree)
{
    int root = tree.root();
    if (tree.isNamed(root, XMPNamespace::RDF, "RDF"))
        return root;
    for (int child : tree.element(root).children)
        if (tree.isNamed(child, XMPNamespace::RDF, "RDF"))
            return child;
    return -1;
}

} // namespace

bool XMPReadSubset::of(std::string_view packet, std::string& subset)
{
    // Down to the properties of a description under x:xmpmeta; what lies below them is checked only.
    constexpr size_t propertyDepth = 3;
    XMLSourceTree tree;
    std::string reason;
    if (!tree.parse(packet, reason, propertyDepth))
        return false;
    int rdf = rdfElement(tree);
    if (rdf < 0)
        return false;
    std::vector<std::pair<size_t, size_t>> cuts;
    for (int description : tree.element(rdf).children) {
        if (!tree.isNamed(description, XMPNamespace::RDF, "Description"))
            continue;
        for (int property : tree.element(description).children) {
            const XMLSourceTree::Element& element = tree.element(property);
            if (!isRead(tree.namespaceOfName(property, element.name, false)))
                cuts.emplace_back(element.begin, element.end);
        }
    }
    size_t cutBytes = 0;
    for (auto [begin, end] : cuts)
        cutBytes += end - begin;
    subset.clear();
    subset.reserve(packet.size() - cutBytes);
    size_t kept = 0;
    for (auto [begin, end] : cuts) {
        subset.append(packet.substr(kept, begin - kept));
        kept = end;
    }
    subset.append(packet.substr(kept));
    return true;
}

} // namespace orvel
