// The metadata store's shard files as a shard opens them: the chunk container and its side
// header (the first part of the input; empty: no header file). Shard 0 also reads the field
// table; every record the header names is then asked for.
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

void writeFiles(const fs::path& folder, std::string_view header, std::string_view container)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    writePart(folder / "metadata0.hmt", header, false);
    writePart(folder / "metadata0.mtd", container, true);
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
    if (root.empty())
        return 0;
    auto parts = splitInput(bytes, size, 2);
    writeFiles(root / "names", parts[0], parts[1]);
    writeFiles(root / "shard", parts[0], parts[1]);
    std::vector<String> names = recordNames(root / "names");

    auto* broadcaster = new Broadcaster;
    auto* shard = new MBMetadataDatabaseStream(String((root / "shard").c_str()), 0, broadcaster);
    int urlID = 1;
    for (const String& name : names) {
        MBMetadata* record = nullptr;
        shard->requireMetadataNow(&record, urlID++, name);
        if (record)
            record->release();
    }
    // Closing saves what changed: the field table read must write back.
    deleteObject(shard);
    deleteObject(broadcaster);
    deleteUnheldObjects();
    return 0;
}
