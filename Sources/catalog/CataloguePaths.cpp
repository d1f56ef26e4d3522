/*
 * Searches a catalogue dictionary for the first path that is not acceptable, walking the two flat
 * item lists and then the group tree from its root. The result travels by reference through the
 * visitors as one string, where empty means that nothing was found so far.
 */
#include "catalog/CataloguePaths.h"

#include "catalog/CatalogueDictionaryReading.h"

#include <string>

namespace orvel {

namespace {

// Only the first finding is kept. An empty path is noted as two quote marks, since an empty string
// would read as no finding.
void noteUnsafe(const String& path, bool safe, String& unsafe)
{
    if (unsafe.isEmpty() && !safe)
        unsafe = path.isEmpty() ? String("\"\"") : path;
}

void visitItems(Dictionary* holder, const char* key, String& unsafe)
{
    forEachElementUnder<Dictionary>(holder, key, [&](Dictionary* item) {
        String url;
        if (textUnder(item, "URL", url))
            noteUnsafe(url, CataloguePaths::isSafeAbsolutePath(url), unsafe);
    });
}

// The order decides which path counts as first: the group's own folder, then its items, then its
// subgroups, each walked the same way.
void visitGroup(Dictionary* group, String& unsafe)
{
    String type, path;
    if (textUnder(group, "TYPE", type) && type == String("DISKGROUP") && textUnder(group, "PATH", path))
        noteUnsafe(path, CataloguePaths::isSafeMirroredFolder(path), unsafe);
    visitItems(group, "CONTENT", unsafe);
    forEachElementUnder<Dictionary>(group, "SUBGROUPS", [&](Dictionary* subgroup) { visitGroup(subgroup, unsafe); });
}

} // namespace

bool CataloguePaths::isSafeAbsolutePath(const String& path)
{
    if (path.isEmpty() || path.unitAt(0) != '/')
        return false;
    // Zero units are looked for first because the std::string made below ends at one, which would
    // hide the rest of the path from the component checks.
    for (int index = 0; index < path.length(); ++index)
        if (path.unitAt(index) == 0)
            return false;
    std::string text = path.asCString();
    size_t start = 1;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string component = text.substr(start, end - start);
        bool last = end == text.size();
        // One trailing separator is allowed (folders are kept so); empty components elsewhere not.
        if (component.empty() && !(last || end + 1 == text.size()) && text.size() > 1)
            return false;
        if (component == "." || component == "..")
            return false;
        start = end + 1;
        if (last)
            break;
    }
    return true;
}

bool CataloguePaths::isSafeMirroredFolder(const String& path) { return path.isEmpty() || isSafeAbsolutePath(path); }

String CataloguePaths::unsafePathIn(Dictionary* catalogue)
{
    String unsafe;
    visitItems(catalogue, "LIBRARY_ONLY_FILES", unsafe);
    visitItems(catalogue, "LAST_IMPORTS", unsafe);
    RetainedValue root(catalogue->object(String("ROOT")));
    if (auto* group = root.as<Dictionary>())
        visitGroup(group, unsafe);
    return unsafe;
}

} // namespace orvel
