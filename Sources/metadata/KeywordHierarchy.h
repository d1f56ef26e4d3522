#pragma once

#include <string>
#include <vector>

namespace orvel {

class MBMetadata;
class XMPPacketEditor;

// The hierarchical keywords a packet keeps beside its flat ones (lr:hierarchicalSubject, levels
// joined by "|", as "Places|Europe|Paris"). Other programs read a keyword back from there, so
// a word that leaves a file's keywords leaves the hierarchy too: every entry whose last level
// is that word goes.
namespace KeywordHierarchy {

// After the record's keyword lists were written into `editor` (loaded from `oldPacket`): the
// words the old packet's dc:subject held that neither list of the record holds any longer leave
// the hierarchy. `touched` receives the hierarchy's key when it changed. False, with the
// reason, when the edit could not be made.
bool dropRemovedWords(XMPPacketEditor& editor, const std::string& oldPacket, const MBMetadata& record,
    std::vector<std::string>& touched, std::string& reason);

} // namespace KeywordHierarchy

} // namespace orvel
