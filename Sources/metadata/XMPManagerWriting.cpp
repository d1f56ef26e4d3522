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

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr const char* contactInfo = "Iptc4xmpCore:CreatorContactInfo";

void reportToolkitError()
{
    const char* message = "the XMP toolkit refused an update";
    std::printf("Error: %d %s\n", xmp_get_error(), message);
    std::fflush(stdout);
}

// The whole of the file at `path` into the writer's temporary file.
bool copyInto(const std::string& path, SafeFileWriter& writer)
{
    int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    std::string buffer(1 << 20, '\0');
    bool copied = true;
    for (;;) {
        ssize_t count = ::read(source, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            copied = count == 0;
            break;
        }
        if (!writer.write(buffer.data(), size_t(count))) {
            copied = false;
            break;
        }
    }
    ::close(source);
    return copied;
}

} // namespace

void XMPManager::updateWithMetadata(XmpPtr meta, const MetadataFields& fields)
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

bool XMPManager::updateSidecarMetadata(String path, const MetadataFields& fields, bool onlyWhenPresent)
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

bool XMPManager::updatePacketOfFile(const String& path, const MetadataFields& fields)
{
    // The toolkit rewrites the file it opens in place, so it is given a copy beside the user's
    // file, which replaces the original only once it is whole on disk: a crash leaves the old
    // file or the new one.
    std::string systemPath = stringToASCIIPath(path);
    SafeFileWriter writer(systemPath);
    if (!writer.open() || !copyInto(systemPath, writer))
        return false;
    XMPFileHandle files;
    XMPMetaHandle meta;
    if (!files || !meta)
        return false;
    unsigned flags = XMP_OPEN_FORUPDATE;
    if (!ApplicationService::isMainThread())
        flags |= XMP_OPEN_INBACKGROUND;
    if (!openFile(writer.temporaryPath().c_str(), flags, files.get()))
        return false;
    files.setOpen();
    // A file without a packet gives an empty one: that is no error.
    xmp_files_get_xmp(files.get(), meta.get());
    updateWithMetadata(meta.get(), fields);
    if (!xmp_files_put_xmp(files.get(), meta.get()) || !files.close(XMP_CLOSE_NOOPTION))
        return false;
    if (!writer.commit()) {
        std::printf("%s\n", writer.error().c_str());
        std::fflush(stdout);
        return false;
    }
    return true;
}

bool XMPManager::updateWithMetadata(String path, const MetadataFields& fields)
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
