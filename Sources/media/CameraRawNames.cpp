/*
 * Tells by the extension alone, without opening the file, whether a path is named like a camera's
 * raw file.
 */
#include "media/CameraRawNames.h"

#include "media/FreeImageService.h"

#include <set>

namespace orvel {

bool CameraRawNames::isRawName(const String& path)
{
    // Built once, at the first call. The entries are in capitals, so a match needs foldExtension
    // to return capitals too.
    static const std::set<String, StringLess> extensions = [] {
        std::set<String, StringLess> folded;
        for (const char* extension : { "3FR", "ARI", "ARW", "BAY", "CAP", "CR2", "CR3", "CRW", "DCR", "DCS", "DNG", "EIP",
                 "ERF", "FFF", "GPR", "IIQ", "K25", "KDC", "MEF", "MOS", "MRW", "NEF", "NRW", "OLY", "ORF", "PEF", "PTX",
                 "RAF", "RAW", "RW2", "RWL", "SR2", "SRF", "SRW", "X3F" })
            folded.insert(String(extension));
        return folded;
    }();
    return extensions.count(FreeImageService::foldExtension(path.pathExtension())) != 0;
}

} // namespace orvel
