/*
 * Defines the namespace URIs by which properties are looked up and ties six of them to fixed
 * prefixes in the toolkit. The header's extern declarations give these constants external linkage,
 * which a const at namespace scope would otherwise lack.
 */
#include "metadata/XMPNamespaces.h"

#include "metadata/XMPHandles.h"

#include <exempi/xmpconsts.h>

namespace orvel {

namespace XMPNamespace {
const char* const DICOM = "http://ns.adobe.com/DICOM/";
const char* const DublinCore = NS_DC;
const char* const IPTCCore = NS_IPTC4XMP;
const char* const Rights = NS_XAP_RIGHTS;
const char* const Photoshop = NS_PHOTOSHOP;
const char* const Basic = NS_XAP;
const char* const RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
} // namespace XMPNamespace

bool registerXMPNamespaces()
{
    struct Registration {
        const char* uri;
        const char* prefix;
    };
    const Registration registrations[] = {
        { XMPNamespace::DICOM, "DICOM" },
        { XMPNamespace::DublinCore, "dc" },
        { XMPNamespace::IPTCCore, "Iptc4xmpCore" },
        { XMPNamespace::Rights, "xmpRights" },
        { XMPNamespace::Photoshop, "photoshop" },
        { XMPNamespace::Basic, "xmp" },
    };
    // The first refusal ends the loop. Namespaces registered before it stay registered, and a
    // later call goes through the whole list again.
    for (const Registration& registration : registrations) {
        // The prefix the toolkit settles on is not needed: paths are resolved by URI.
        XMPStringHandle registered;
        if (!registered || !xmp_register_namespace(registration.uri, registration.prefix, registered.get()))
            return false;
    }
    return true;
}

} // namespace orvel
