// The metadata store's shard files as a shard opens them: the chunk container and its side
// header (the first part of the input; empty: no header file). Shard 0 also reads the field
// table; every record the header names is then asked for, changed, saved and read again, as
// the program does after the user changes a file's metadata.
#include "FuzzInputFile.h"
#include "FuzzInputParts.h"
#include "FuzzObjectPool.h"

#include "core/Broadcaster.h"
#include "core/FSChunkTypeNode.h"
#include "core/FormattedStream.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabaseStream.h"
#include "platform/linux/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

bool holdShard(const fs::path& folder, std::string_view header, std::string_view container)
{
    return holdFolder(folder, { { "metadata0.hmt", header, false }, { "metadata0.mtd", container, true } });
}

// The record names the header holds, read from a copy of the files (a container may rewrite
// its header when it closes).
std::vector<String> recordNames(const fs::path& folder)
{
    std::vector<String> names;
    File file;
    if (!file.open(String((folder / "metadata0.mtd").c_str()), FileReadWrite, false, false))
        return names;
    FormattedStream container(&file, String((folder / "metadata0.hmt").c_str()));
    if (FSChunkTypeNode* node = container.getChunkTypeNode(MBMetadataDatabaseStream::metadataChunkType)) {
        for (const auto& [name, chunk] : node->getNameIndexes()) {
            names.push_back(name);
            if (names.size() == 8)
                break;
        }
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const fs::path root = newFuzzFolder();
    static auto* broadcaster = new Broadcaster;
    if (root.empty())
        return 0;
    auto parts = splitInput(bytes, size, 2);
    if (!holdShard(root / "names", parts[0], parts[1]) || !holdShard(root / "shard", parts[0], parts[1]))
        return 0;
    std::vector<String> names = recordNames(root / "names");

    // The shard's own thread would do this work; here the calling thread does it, one shard
    // after another, through the same calls.
    auto* shard = new MBMetadataDatabaseStream(String((root / "shard").c_str()), 0, broadcaster,
        MBMetadataDatabaseStream::Threading::CallersThread);
    int urlID = 1;
    for (const String& name : names) {
        MBMetadata* record = shard->metadataForURL(urlID, name);
        if (!record) {
            shard->load(urlID);
            record = shard->metadataForURL(urlID, name);
        }
        if (record) {
            // The user changes what was read, as a rating or a keyword does, and it is saved.
            MBMetadata* changed = record->duplicate();
            changed->retain();
            changed->keywords.insert(1);
            shard->setMetadataForURL(urlID, name, changed);
            changed->release();
            record->release();
        }
        ++urlID;
    }
    shard->saveMetadataChanges();
    // Closing saves what changed: the field table read must write back.
    deleteObject(shard);
    // What was saved opens again.
    auto* reopened = new MBMetadataDatabaseStream(String((root / "shard").c_str()), 0, broadcaster,
        MBMetadataDatabaseStream::Threading::CallersThread);
    urlID = 1;
    for (const String& name : names) {
        reopened->load(urlID);
        if (MBMetadata* record = reopened->metadataForURL(urlID, name))
            record->release();
        ++urlID;
    }
    deleteObject(reopened);
    deleteUnheldObjects(bytes, size);
    return 0;
}
