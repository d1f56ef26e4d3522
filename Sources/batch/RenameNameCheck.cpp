/*
 * Judges a rename without touching a file. faultOfName looks at one name alone and returns a text
 * for the user. firstTakenTarget replays a list of moves on two sets of paths, asking the disk
 * only about paths those sets do not settle, and takenText words its result for one name.
 */
#include "batch/RenameNameCheck.h"

#include "core/FileSystemPath.h"
#include "metadata/XMPManager.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"

#include <set>

namespace orvel {

String RenameNameCheck::faultOfName(const String& name)
{
    if (name.isEmpty())
        return localized("The new name is empty.", "Le nouveau nom est vide.", "Der neue Name ist leer.");
    if (name == "." || name == "..")
        return localized("\".\" and \"..\" are no file names.", "« . » et « .. » ne sont pas des noms de fichier.",
            "„.“ und „..“ sind keine Dateinamen.");
    for (int i = 0; i < name.length(); ++i) {
        if (name.unitAt(i) == '/')
            return localized("A file name cannot hold \"/\".", "Un nom de fichier ne peut pas contenir « / ».",
                "Ein Dateiname darf kein „/“ enthalten.");
        if (name.unitAt(i) == 0)
            return localized("A file name cannot hold a zero character.",
                "Un nom de fichier ne peut pas contenir de caractère nul.",
                "Ein Dateiname darf kein Nullzeichen enthalten.");
    }
    // The limit counts converted bytes, not string units: in UTF-8, 200 letters "é" are 200 units
    // but 400 bytes. Exactly 255 bytes still passes.
    if (stringToPOSIX(name).size() > longestNameBytes)
        return localized("The new name is longer than 255 bytes.", "Le nouveau nom dépasse 255 octets.",
            "Der neue Name ist länger als 255 Bytes.");
    return String();
}

int RenameNameCheck::firstTakenTarget(const std::vector<Move>& moves, String* takenPath)
{
    std::set<String, StringLess> occupied;
    std::set<String, StringLess> vacated;
    // The occupied set is asked first, because a path can be in both sets: after a to b and then c
    // to a, a was vacated and filled again. A vacated path still exists on disk, so File::exists
    // must not decide for it.
    auto isTaken = [&](const String& path) {
        return occupied.count(path) || (!vacated.count(path) && File::exists(path));
    };
    auto moveAlong = [&](const String& from, const String& to) {
        occupied.erase(from);
        vacated.insert(from);
        occupied.insert(to);
    };
    // Sources count as occupied until their own turn, so the order matters: a to b before b to c
    // stops at index 0, while b to c before a to b passes if c is free.
    for (const Move& move : moves)
        occupied.insert(move.oldPath);
    for (size_t i = 0; i < moves.size(); ++i) {
        const Move& move = moves[i];
        if (move.newPath == move.oldPath)
            continue;
        String sidecar = XMPManager::sidecarPath(move.oldPath);
        String newSidecar = XMPManager::sidecarPath(move.newPath);
        // A sidecar that an earlier move took along is vacated, so a second file sharing it has
        // none left to move.
        bool hasSidecar = sidecar != move.oldPath && sidecar != newSidecar && isTaken(sidecar);
        String taken = isTaken(move.newPath) ? move.newPath : hasSidecar && isTaken(newSidecar) ? newSidecar : String();
        if (!taken.isEmpty()) {
            if (takenPath)
                *takenPath = taken;
            return int(i);
        }
        // The sets change only after both targets were found free.
        moveAlong(move.oldPath, move.newPath);
        if (hasSidecar)
            moveAlong(sidecar, newSidecar);
    }
    return -1;
}

String RenameNameCheck::takenText(const String& name)
{
    String text = localized("\"<NAME>\" is taken in its folder.", "« <NAME> » existe déjà dans son dossier.",
        "„<NAME>“ gibt es in seinem Ordner schon.");
    text.replace(String("<NAME>"), name);
    return text;
}

} // namespace orvel
