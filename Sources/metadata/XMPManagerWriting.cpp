// The writing half of the XMP bridge: a metadata record's fields into packets, files and
// sidecars, all through the packet editor, so that what a packet holds beside the fields stays.
#include "metadata/XMPManager.h"

#include "metadata/MBMetadata.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/ProgramFileWrites.h"
#include "metadata/XMPFieldEdits.h"
#include "metadata/XMPHandles.h"
#include "metadata/XMPPacketEditor.h"
#include "platform/linux/File.h"

#include <cstdio>

namespace orvel {

namespace {

void report(const std::string& message)
{
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
}

MBMetadata recordOf(const MetadataFields& fields)
{
    MBMetadata record;
    record.fields = fields;
    return record;
}

// A field whose value is empty is listed too, so its property gets removed; a field absent from
// the map is not listed, so its property stays as it is.
std::set<int> idsOf(const MetadataFields& fields)
{
    std::set<int> ids;
    for (const auto& [id, key] : fields)
        ids.insert(id);
    return XMPFieldEdits::xmpFieldsOf(ids);
}

} // namespace

// Works on a text copy: the toolkit's packet is serialised, edited as text and parsed back into
// the same handle. A failure before that last parse leaves the handle's packet as it was and is
// only reported, as there is no return value to carry it.
void XMPManager::updateWithMetadata(XmpPtr meta, const MetadataFields& fields)
{
    XMPStringHandle serialized;
    if (!serialized || !xmp_serialize(meta, serialized.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0)) {
        report("the XMP toolkit could not hand over its packet");
        return;
    }
    XMPPacketEditor editor;
    std::string reason;
    std::vector<std::string> touched;
    std::map<int, std::string> skipped;
    if (!editor.load(serialized.text(), reason) || !XMPFieldEdits::apply(editor, fields, idsOf(fields), touched, skipped, reason)) {
        report(reason);
        return;
    }
    // A skipped field does not stop the others: its reason is reported and the remaining edits are
    // still parsed back.
    for (const auto& [id, why] : skipped)
        report(why);
    const std::string& text = editor.text();
    if (!xmp_parse(meta, text.data(), text.size()))
        report("the XMP toolkit could not read the edited packet");
}

bool XMPManager::updateSidecarMetadata(String path, const MetadataFields& fields, bool onlyWhenPresent)
{
    // This case gives false without a message, unlike a write that failed.
    if (onlyWhenPresent && !File::exists(sidecarPath(path)))
        return false;
    std::string reason;
    if (MetadataFileWriter::writeSidecar(path, recordOf(fields), idsOf(fields), reason))
        return true;
    report(reason);
    return false;
}

bool XMPManager::updateWithMetadata(String path, const MetadataFields& fields)
{
    MetadataWriteResult result = MetadataFileWriter::write(path, recordOf(fields), idsOf(fields));
    // Called whatever the result says, before its message and outcome are handed on.
    ProgramFileWrites::fileWritten(path);
    if (!result.message.empty())
        report(result.message);
    return result.succeeded();
}

} // namespace orvel
