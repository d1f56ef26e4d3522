// A tiny JPEG beside a large XMP sidecar (SIDECAR_MB, 50 by default), as an editor's history
// leaves it: the peak memory a read of its entries and a rating written into it take, each
// against the packet's own size (goal: 3 times at most).

#include "FileBenchSupport.h"

#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/PreviewMetadata.h"
#include "metadata/XMPManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>
#include <fstream>

using namespace orvel;
using namespace orvel::bench;

namespace {

// Steps of an edit history, each a struct of a few fields, until the packet has `bytes`.
std::string largePacket(size_t bytes)
{
    std::string packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                         "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                         "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:hist=\"http://example.org/history/1.0/\"\n"
                         "    xmp:Rating=\"2\">\n"
                         "   <dc:subject><rdf:Bag><rdf:li>sea</rdf:li><rdf:li>boat</rdf:li></rdf:Bag></dc:subject>\n"
                         "   <hist:steps><rdf:Seq>\n";
    for (int step = 0; packet.size() + 64 < bytes; ++step)
        packet += "    <rdf:li rdf:parseType=\"Resource\"><hist:operation>exposure</hist:operation><hist:number>"
            + std::to_string(step) + "</hist:number><hist:params>0000803f0000000000000000</hist:params></rdf:li>\n";
    packet += "   </rdf:Seq></hist:steps>\n  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>\n";
    return packet;
}

struct SidecarFiles {
    SidecarFiles()
    {
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        picture = folder + "/picture.jpg";
        ok = spawnAndWait({ "convert", "-size", "8x8", "xc:gray", picture });
        std::string packet = largePacket(size_t(countFromEnvironment("SIDECAR_MB", 50)) << 20);
        packetMB = double(packet.size()) / (1 << 20);
        std::ofstream(folder + "/picture.xmp", std::ios::binary) << packet;
        XMPManager::init();
    }
    ~SidecarFiles() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::string picture;
    double packetMB = 0;
    bool ok = false;
};

SidecarFiles& files()
{
    static SidecarFiles made;
    return made;
}

double residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// What the step adds to the peak over the memory held before it, against the packet's size.
template<typename Step>
void peakAgainstPacket(benchmark::State& state, Step step)
{
    SidecarFiles& made = files();
    if (!made.ok) {
        state.SkipWithError("convert did not make the picture");
        return;
    }
    double added = 0;
    for (auto _ : state) {
        // What an earlier step freed goes back first, or the step would reuse it unseen.
        malloc_trim(0);
        double before = residentMB();
        resetPeakMemory();
        if (!step(made)) {
            state.SkipWithError("the step failed");
            return;
        }
        added = std::max(added, peakMemoryMB() - before);
    }
    state.counters["packet_MB"] = made.packetMB;
    state.counters["added_peak_MB"] = added;
    state.counters["peak_vs_packet(goal<=3)"] = added / made.packetMB;
    state.SetLabel(loadDescription());
}

void readEntriesOfALargeSidecar(benchmark::State& state)
{
    peakAgainstPacket(state, [](SidecarFiles& made) {
        std::vector<PreviewMetadata> entries;
        XMPManager::extractToPreviewMetadata(String(made.picture.c_str()), entries);
        bool rated = false;
        for (const PreviewMetadata& entry : entries)
            rated = rated || (entry.name == String("xmp:Rating") && entry.value.asCString() == "2");
        return rated;
    });
}
BENCHMARK(readEntriesOfALargeSidecar)->Iterations(2)->Unit(benchmark::kMillisecond);

void rateIntoALargeSidecar(benchmark::State& state)
{
    peakAgainstPacket(state, [](SidecarFiles& made) {
        MBMetadata record;
        record.fields[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey(String("2"));
        std::string reason;
        return MetadataFileWriter::writeSidecar(String(made.picture.c_str()), record, { StaticMetadata_IPTCXapRating }, reason);
    });
}
BENCHMARK(rateIntoALargeSidecar)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
