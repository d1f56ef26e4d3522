#pragma once

#include <string>
#include <vector>

namespace orvel {

class MBMetadata;
class XMPPacketEditor;

// The hierarchical keywords a packet keeps beside its flat ones (lr:hierarchicalSubject, levels
// joined by "|", as "Places|Europe|Paris"). Other programs read a keyword back from there, so
// a word that leaves a file's keywords leaves the hierarchy too: every entry whose last level
// is that word goes. Undone, such a removal gives the entries it took back.
namespace KeywordHierarchy {

// Which keyword lists of a file one write gives the record's words.
struct ListsWritten {
    // The packet's dc:subject.
    bool subject { false };
    // The file's IPTC block, whose keywords before the write are `iptcBefore`.
    bool iptc { false };
    std::vector<std::string> iptcBefore {};
    // The mark of the keyword edit the write takes, under which the hierarchy notes what it held
    // before it, and the mark of the edit it undoes, whose note gives back the entries taken.
    std::string mark {};
    std::string undoes {};
    // Whether the file's own packet, its IPTC block and its sidecar came with the edit the write
    // undoes: left holding nothing, they go with it.
    bool packetCameWithUndone { false };
    bool iptcCameWithUndone { false };
    bool sidecarCameWithUndone { false };
};

// The words of the packet's dc:subject, in their order; none when it has none or does not read.
std::vector<std::string> subjectOf(const std::string& packet);

// False when the packet's text names no hierarchy: a write of other lists need not edit it.
bool mayBeIn(const std::string& packet);

// After the record's keyword lists were written into `editor` (loaded from `oldPacket`): the
// words that left a list written (the old packet's dc:subject, the IPTC block) and that no list
// holds any longer leave the hierarchy; an undo gives back the entries the undone edit took from
// this packet (the file's own, `inFile`, or its sidecar) whose words a list holds again.
// `touched` receives the hierarchy's key when it changed. False, with the reason, when the edit
// could not be made.
bool followLists(XMPPacketEditor& editor, const std::string& oldPacket, bool inFile, const MBMetadata& record,
    const ListsWritten& lists, std::vector<std::string>& touched, std::string& reason);

} // namespace KeywordHierarchy

} // namespace orvel
