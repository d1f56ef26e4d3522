// The writing half of the XMP bridge: a metadata record's fields into packets, files and
// sidecars.
#include "metadata/XMPManager.h"

#include "core/SafeFileWriter.h"
#include "metadata/MBMetadata.h"
#include "metadata/XMPHandles.h"
#include "metadata/XMPNamespaces.h"
#include "metadata/XMPSetProperty.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/File.h"
#include "platform/linux/SystemInfo.h"

#include <cstdio>

namespace orvel {

namespace {

constexpr const char* contactInfo = "Iptc4xmpCore:CreatorContactInfo";

void reportToolkitError()
{
    const char* message = "the XMP toolkit refused an update";
    std::printf("Error: %d %s\n", xmp_get_error(), message);
    std::fflush(stdout);
}

} // namespace

void XMPManager::updateWithMetadata(XmpPtr meta, const std::map<int, long long>& fields)
{
    if (!registerXMPNamespaces()) {
        reportToolkitError();
        return;
    }
    // The contact structure is made when missing, never rebuilt: the contact fields that the
    // map does not hold are the user's and stay.
    if (!xmp_has_property(meta, XMPNamespace::IPTCCore, contactInfo)
        && !xmp_set_property(meta, XMPNamespace::IPTCCore, contactInfo, "", XMP_PROP_VALUE_IS_STRUCT)) {
        reportToolkitError();
        return;
    }
    for (const auto& [fieldId, key] : fields) {
        XMPWriteRow row;
        if (!xmpWriteRowOfField(fieldId, row))
            continue;
        SetProperty(row.entryType, meta, row.namespaceURI, row.path.c_str(), MBMetadata::keyToString(key), row.minimum,
            row.maximum);
    }
}

bool XMPManager::updateSidecarMetadata(String path, const std::map<int, long long>& fields, bool onlyWhenPresent)
{
    try {
        String sidecar = sidecarPath(path);
        bool exists = File::exists(sidecar);
        if (!exists && onlyWhenPresent)
            return false;
        XMPMetaHandle meta;
        if (!meta)
            return false;
        if (exists) {
            std::string bytes;
            if (!readSidecar(sidecar, bytes) || !xmp_parse(meta.get(), bytes.data(), bytes.size()))
                return false;
        }
        updateWithMetadata(meta.get(), fields);
        XMPStringHandle serialized;
        if (!serialized
            || !xmp_serialize_and_format(meta.get(), serialized.get(), XMP_SERIAL_USECOMPACTFORMAT, 0, "", "", 0))
            return false;
        std::string text = serialized.text();
        // The old sidecar stays whole until the new one is complete on disk.
        std::string error;
        if (!File::writeWholeFile(sidecar, text.data(), (long long)text.size(), &error)) {
            std::printf("%s\n", error.c_str());
            std::fflush(stdout);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool XMPManager::updatePacketOfFile(const String& path, const std::map<int, long long>& fields)
{
    XMPFileHandle files;
    XMPMetaHandle meta;
    if (!files || !meta)
        return false;
    unsigned flags = XMP_OPEN_FORUPDATE;
    if (!ApplicationService::isMainThread())
        flags |= XMP_OPEN_INBACKGROUND;
    std::string systemPath = stringToASCIIPath(path);
    if (!openFile(systemPath.c_str(), flags, files.get()))
        return false;
    files.setOpen();
    // A file without a packet gives an empty one: that is no error.
    xmp_files_get_xmp(files.get(), meta.get());
    updateWithMetadata(meta.get(), fields);
    if (!xmp_files_put_xmp(files.get(), meta.get()))
        return false;
    // The toolkit writes a new file beside the old one and swaps them, so that a failure
    // leaves the user's file as it was.
    return files.close(XMP_CLOSE_SAFEUPDATE);
}

bool XMPManager::updateWithMetadata(String path, const std::map<int, long long>& fields)
{
    bool updated = false;
    try {
        updated = updatePacketOfFile(path, fields);
    } catch (...) {
        updated = false;
    }
    if (updated) {
        // A sidecar that exists but could not be written is a failure too; none is none.
        return updateSidecarMetadata(path, fields, true) || !File::exists(sidecarPath(path));
    }
    return updateSidecarMetadata(path, fields, false);
}

} // namespace orvel
