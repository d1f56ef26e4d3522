#pragma once

namespace orvel {

// The namespaces of the properties the program reads and writes, by the prefixes its
// property paths use.
namespace XMPNamespace {
extern const char* const DICOM;
extern const char* const DublinCore;
extern const char* const IPTCCore;
extern const char* const Rights;
extern const char* const Photoshop;
extern const char* const Basic;
// The RDF syntax that holds the properties; no property is read or written in it.
extern const char* const RDF;
} // namespace XMPNamespace

// Registers the six namespaces with the toolkit, so that their prefixes are the ones the
// paths use whatever a packet calls them. False when the toolkit refuses one.
bool registerXMPNamespaces();

} // namespace orvel
