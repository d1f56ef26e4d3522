/*
 * Converts a catalogue to and from an XML file, and its items' metadata to and from a TAB table.
 * Both exports build the whole content in memory under the catalogue's read lock and write the
 * file after releasing it. Both imports check the file's form before they change a catalogue. The
 * two table directions depend on each other: the export puts each field's number in parentheses in
 * the header, and the import finds the field by that number, not by its title.
 */
#include "browser/MBCatalogueExchange.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/CataloguePaths.h"
#include "catalog/CatalogueDictionaryReading.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/NumberText.h"
#include "core/UndoManager.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/File.h"

#include <string>
#include <vector>

namespace orvel {

namespace {

// Must match the group under which the catalogue's undo steps are kept, or `importMetadataFrom`
// would leave them standing.
const char* const undoGroup = "_MediaLibrary_";

// `error` is set only on failure; on success it keeps what the caller had in it.
bool writeSafely(const String& path, const void* bytes, long long size, String& error)
{
    std::string reason;
    if (File::writeWholeFile(path, bytes, size, &reason))
        return true;
    error = String(reason.c_str());
    return false;
}

// Joins text and path, as in "The file could not be read: /a/b.tab". It serves a failed write as
// well.
String readFailure(const String& path, const char* what)
{
    return String(String(what), String(String(": "), path));
}

// The table's lines: CR, LF and CR LF all end a line.
std::vector<String> linesOf(String text)
{
    // The pair has to go first: if single CRs were replaced before it, "a\r\nb" would become two
    // line ends with an empty line between them.
    text.replace(String("\r\n"), String("\n"));
    text.replace(String("\r"), String("\n"));
    std::vector<String> lines;
    List* pieces = text.componentsSeparatedByString(String("\n"));
    for (int index = 0; index < pieces->length(); ++index) {
        // `objectAtPos` hands out a reference, released once the text is copied; the list of
        // pieces is owned here as well.
        Object* piece = pieces->objectAtPos(index);
        lines.push_back(piece->asString());
        piece->release();
    }
    pieces->release();
    return lines;
}

std::vector<String> columnsOf(const String& line)
{
    std::vector<String> columns;
    List* pieces = line.componentsSeparatedByString(String("\t"));
    for (int index = 0; index < pieces->length(); ++index) {
        Object* piece = pieces->objectAtPos(index);
        columns.push_back(piece->asString());
        piece->release();
    }
    pieces->release();
    return columns;
}

// The field of a header column: the number in its last parentheses, when the catalogue knows
// that field; -1 otherwise.
int fieldOfColumn(MediaBrowserLibrary* catalogue, const String& title)
{
    // The last opening parenthesis counts, since a title may contain others: in "Size (cm) (1203)"
    // the search stops at position 10 and the number read is 1203.
    int open = -1;
    for (int at = title.find(String("(")); at >= 0; at = title.find(String("("), at + 1))
        open = at;
    if (open < 0)
        return -1;
    int close = title.find(String(")"), open + 1);
    if (close < 0 || close == open + 1)
        return -1;
    // A number the catalogue has no name for gives -1, and the import then skips the whole column.
    int id = parseInteger32(title.subString(open + 1, close).asCString());
    return catalogue->metadataFieldIDtoString(id).isEmpty() ? -1 : id;
}

// Takes out tabs as well as line ends, since either would break a value over two cells or rows.
// They are removed, not replaced by a space: "Old", a line feed and "Town" become "OldTown".
String withoutLineBreaks(String value)
{
    value.replace(String("\t"), String());
    value.replace(String("\r"), String());
    value.replace(String("\n"), String());
    return value;
}

} // namespace

String MBCatalogueExchange::withExtension(const String& path, const char* extension)
{
    // Only the path's extension is lowered, and only its ASCII letters, so `extension` must be
    // given in lower case. "Trips.XML" stays as it is, while "Trips.v2" becomes "Trips.v2.xml".
    std::string lower = path.pathExtension().asCString();
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (lower == extension)
        return path;
    return String(path, String(String("."), String(extension)));
}

bool MBCatalogueExchange::isSafeAbsolutePath(const String& path)
{
    return CataloguePaths::isSafeAbsolutePath(path);
}

String MBCatalogueExchange::unsafePathIn(Dictionary* catalogue) { return CataloguePaths::unsafePathIn(catalogue); }

bool MBCatalogueExchange::exportLibraryTo(MediaBrowserLibrary* catalogue, const String& path, String& error)
{
    Data text;
    text.mode = StreamModeXML;
    // The lock covers only the making of the dictionary; turning it into text and writing the file
    // do not hold up the catalogue.
    catalogue->lock(false);
    Dictionary* dictionary = catalogue->asDictionary();
    catalogue->unlock(false);
    text.writeObject(dictionary);
    dictionary->release();
    // Tested before the target is touched, so a failed conversion leaves an existing file alone.
    if (text.hasFailed()) {
        error = readFailure(path, "The catalogue could not be written");
        return false;
    }
    return writeSafely(withExtension(path, "xml"), text.bytes(), text.size(), error);
}

MediaBrowserLibrary* MBCatalogueExchange::importLibraryFrom(const String& path, String& error, String* leftOut)
{
    // The XML reader takes what stands before a cut; a cut document is no catalogue.
    String bytes;
    // Only text that begins with "<" is held to the closing tag; other content is left to the
    // reader below. Blank characters at the ends are cropped first, so a final line end does not
    // make a whole document look cut. A file that cannot be read here fails at the opening.
    if (bytes.fillWithAsciiFile(path)) {
        bytes.cropByRemovingEmptyChars();
        if (bytes.beginsWith(String("<")) && !bytes.endsWith(String("</OrvelStruct>"))) {
            error = readFailure(path, "The file is not a catalogue");
            return nullptr;
        }
    }
    File file;
    if (!file.open(path, FileReadOnly, false, false)) {
        error = readFailure(path, "The file could not be opened");
        return nullptr;
    }
    // An imported file builds values and the catalogue's own classes only.
    file.setReadableTypes(&MediaBrowserLibrary::catalogueReadableTypes());
    Object* object = file.readObject();
    file.close();
    if (object)
        object->retain();
    // Refers into `file`, which therefore has to stay in scope until the last use below, though it
    // is already closed.
    const String& refused = file.refusedTypeError();
    auto* dictionary = dynamic_cast<Dictionary*>(object);
    bool hasRoot = false;
    if (dictionary) {
        // A dictionary alone is not enough: its "ROOT" entry must be a dictionary too, or the file
        // is refused as no catalogue.
        RetainedValue root(dictionary->object(String("ROOT")));
        hasRoot = root.as<Dictionary>() != nullptr;
    }
    if (!hasRoot) {
        if (object)
            object->release();
        error = readFailure(path, "The file is not a catalogue");
        if (!refused.isEmpty())
            error = String(error, String(String(" ("), String(refused, String(")"))));
        return nullptr;
    }
    // Checked before `addLibrary`, so a refused file leaves no empty catalogue behind.
    String unsafe = unsafePathIn(dictionary);
    if (!unsafe.isEmpty()) {
        dictionary->release();
        error = String(readFailure(path, "The catalogue names a path that is not a clean absolute path"),
            String(String(": "), unsafe));
        return nullptr;
    }
    // "/home/a/Trips.xml" gives the name "Trips".
    String name = path.lastPathComponent().withoutPathExtension();
    MediaBrowserLibrary* catalogue = MediaBrowserLibrary::addLibrary();
    MediaBrowserLibrary::setLibraryName(catalogue, name);
    // The write lock, as the whole content is replaced.
    catalogue->lock(true);
    catalogue->assignFromDictionary(dictionary);
    catalogue->unlock(true);
    dictionary->release();
    catalogue->setDirty();
    // Set only on success; on a refusal the same text is added to `error` instead.
    if (leftOut)
        *leftOut = refused;
    return catalogue;
}

bool MBCatalogueExchange::exportMetadataTo(MediaBrowserLibrary* catalogue, const String& path, String& error)
{
    std::string table = "FILE";
    catalogue->lock(false);
    std::vector<int> ids;
    catalogue->getMetadataFields(ids, false);
    for (int id : ids) {
        // With a field "Place" numbered 12 the header reads FILE, a tab, "Place (12)";
        // `fieldOfColumn` reads the 12 back.
        table += "\t" + catalogue->metadataFieldIDtoString(id).asCString() + " (" + formatInteger(id) + ")";
    }
    table += "\r";
    for (auto& [urlID, item] : catalogue->items()) {
        std::string line = item->url().asCString();
        for (int id : ids) {
            // The tab is written even when the item has no value, which keeps later cells under
            // their header: with two fields and only the second filled, the path is followed by
            // two tabs and the value.
            line += "\t";
            // Generic, so that it can search both the item's user map and the record's field map.
            auto add = [&](const auto& values) {
                if (auto value = values.find(id); value != values.end())
                    line += withoutLineBreaks(MBMetadata::keyToString(value->second)).asCString();
            };
            // User fields are stored on the item itself, the others in its file metadata; an item
            // without such a record gets empty cells.
            if (metadataGroupOf(id) == MetadataGroup_User)
                add(item->userMetadata);
            else if (MBMetadata* record = item->getFileMetadata())
                add(record->fields);
        }
        table += line + "\r";
    }
    catalogue->unlock(false);
    return writeSafely(withExtension(path, "tab"), table.data(), (long long)table.size(), error);
}

bool MBCatalogueExchange::importMetadataFrom(MediaBrowserLibrary* catalogue, const String& path, String& error)
{
    String text;
    if (!text.fillWithUTF8File(path)) {
        error = readFailure(path, "The file could not be read");
        return false;
    }
    std::vector<String> lines = linesOf(text);
    std::vector<String> header = lines.empty() ? std::vector<String> { } : columnsOf(lines.front());
    // The first header cell must be exactly "FILE", with at least one field column beside it and
    // one line below it.
    if (lines.size() < 2 || header.size() < 2 || header.front() != String("FILE")) {
        error = readFailure(path, "The file is not a metadata table");
        return false;
    }
    if (UndoManager* history = UndoManager::currentUndoManager()) {
        history->clearGroup(String(undoGroup));
        history->release();
    }
    MediaServer* server = MediaServer::server();
    // One write lock covers the whole table, so a reader of the catalogue sees it before or after
    // the import, not halfway.
    catalogue->lock(true);
    std::vector<int> fields;
    // The first column is the path, so `fields[0]` belongs to column 1; the loop over the cells
    // below uses the same shift by one.
    for (size_t column = 1; column < header.size(); ++column)
        fields.push_back(fieldOfColumn(catalogue, header[column]));
    for (size_t index = 1; index < lines.size(); ++index) {
        std::vector<String> columns = columnsOf(lines[index]);
        if (columns.size() < 2)
            continue;
        // Items are found by the ID of their path. A row for a file that is not in the catalogue
        // is skipped, not added.
        auto item = catalogue->items().find(server->urlToID(columns.front(), false));
        if (item == catalogue->items().end())
            continue;
        for (size_t column = 1; column < columns.size() && column - 1 < fields.size(); ++column) {
            int id = fields[column - 1];
            // An empty cell keeps the item's old value, so the import cannot clear a field.
            // Columns outside the user group, which the export also writes, are ignored.
            if (id == -1 || columns[column].isEmpty() || metadataGroupOf(id) != MetadataGroup_User)
                continue;
            item->second->userMetadata[id] = MBMetadata::stringToKey(columns[column]);
        }
    }
    catalogue->unlock(true);
    catalogue->setDirty();
    return true;
}

} // namespace orvel
