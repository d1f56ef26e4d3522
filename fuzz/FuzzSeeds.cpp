// Writes the fuzzers' seed corpora: FuzzSeeds OUTPUT_FOLDER SOURCE_FOLDER. Every seed is made
// here, the way the tests make their fixtures, or copied from the program's own data files.
#include "FuzzInputParts.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Broadcaster.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/FormattedStream.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/Object.h"
#include "core/String.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "media/PreviewChunk.h"
#include "media/PreviewDB.h"
#include "metadata/EditsJournal.h"
#include "metadata/KeywordKeys.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabaseStream.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/RatingEdit.h"
#include "metadata/ValuesBeforeEdit.h"
#include "metadata/ValuesBeforeEditLog.h"
#include "render/Canvas.h"
#include "thesaurus/MBThesaurus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>
#include <zlib.h>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

// Fills a folder for each fuzzer with starting inputs, mostly by letting the program's own classes
// save small objects and reading the files back as bytes. A seed function builds its fixture,
// closes the writer so the file is complete, and hands the bytes to writeSeed, which makes the
// folder and replaces a seed of the same name. Seeds that stand for several files are framed by
// joinParts; those for a fuzzer with several readers start with a byte that picks one. main runs
// the functions in turn, most of them on a shared work folder that it removes at the end.
void writeSeed(const fs::path& folder, const std::string& name, const void* bytes, size_t size)
{
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(static_cast<const char*>(bytes), std::streamsize(size));
}

void writeSeed(const fs::path& folder, const std::string& name, Data& data)
{
    writeSeed(folder, name, data.bytes(), size_t(data.size()));
}

// Nests a list and an empty dictionary beside numbers, text and raw data, so that one seed passes
// through many branches of a reader. The caller deletes the result with deleteObject.
Dictionary* values()
{
    auto* list = new List;
    list->add(new Integer(-5));
    list->add(new Double(0.25));
    // The angle brackets are markup characters in XML, and the accented letter takes more than one
    // byte in UTF-8.
    list->add(new String("a/b<c> é"));
    auto* dictionary = new Dictionary;
    dictionary->setObject("list", list);
    // 2 to the power of 40, 1,099,511,627,776, does not fit into 32 bits.
    dictionary->setObject("number", new Integer(1LL << 40));
    // 300 equal bytes shrink well when compressed. Only the "plain" data below has
    // compressOnSerialize turned off, so the two take different settings into the writer.
    std::string zeros(300, 'z');
    dictionary->setObject("zipped", new Data(zeros.data(), static_cast<long long>(zeros.size()), false));
    auto* plain = new Data("0123456789", 10, false);
    plain->compressOnSerialize = false;
    dictionary->setObject("plain", plain);
    dictionary->setObject("empty", new Dictionary);
    return dictionary;
}

void objectSeeds(const fs::path& folder, const fs::path& sources)
{
    Dictionary* dictionary = values();
    // The same dictionary is written in both forms; the mode must be set before writeObject.
    for (int mode : { int(StreamModeBinary), int(StreamModeXML) }) {
        Data data;
        data.mode = mode;
        data.writeObject(dictionary);
        writeSeed(folder, mode == StreamModeBinary ? "values.bin" : "values.xml", data);
    }
    deleteObject(dictionary);
    // With the error code a missing templates folder gives an empty loop and not an exception. The
    // copies need `folder` to exist, which writeSeed above has seen to.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sources / "Sources/resources/data/templates", error))
        fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
}

// Writes three numbered chunks of 40, 80 and 120 bytes, filled with b, c and d, and a fourth that
// is opened by name. Different lengths and letters make a mixed-up offset show.
void fillContainer(FormattedStream& container)
{
    for (int32_t id : { 1, 2, 3 }) {
        container.openChunk(fourCC("SEED"), id);
        std::string bytes(size_t(40 * id), char('a' + id));
        container.write(bytes.data(), static_cast<long long>(bytes.size()));
    }
    int32_t id = 0;
    container.openChunk(fourCC("NAME"), String("named"), &id);
    container.write("named chunk", 11);
}

void containerSeeds(const fs::path& inFile, const fs::path& side)
{
    Data file;
    {
        // The inner block ends the container's life before `file` is read, so what its destructor
        // writes is in the seed too.
        FormattedStream container(&file, String());
        fillContainer(container);
    }
    writeSeed(inFile, "container", file);

    fs::path folder = fs::temp_directory_path() / "fuzz-seeds-side";
    fs::create_directories(folder);
    fs::path header = folder / "Store.hdr";
    {
        // Here the container gets a path for its header. The body is dropped with the block; the
        // seed is the header file alone.
        Data body;
        FormattedStream container(&body, String(header.c_str()));
        fillContainer(container);
    }
    std::ifstream in(header, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeSeed(side, "side-header", bytes.data(), bytes.size());
    fs::remove_all(folder);
}

// A missing file gives an empty string and no error. Callers rely on this: joinParts writes such a
// part as a length of 0.
std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A catalogue with a group of items, saved as its file and exported as XML.
void catalogueSeeds(const fs::path& folder, const fs::path& work)
{
    auto* catalogue = new MediaBrowserLibrary;
    catalogue->setName(String("Seed"));
    catalogue->retain();
    auto* group = new MediaBrowserGroup(catalogue, catalogue->rootGroup());
    group->name = String("Trips");
    for (const char* path : { "/photos/a/b.jpg", "/photos/a/c.mov", "/x/y/Été.png" }) {
        auto* offered = new MediaBrowserFile;
        offered->setURL(String(path), false);
        // The catalogue may answer with another object than the one offered. The offered one is
        // then still this function's to delete.
        MediaBrowserFile* item = catalogue->subscribeFile(offered, false);
        if (item != offered)
            deleteObject(offered);
        // Retained before the group's content map takes the pointer, which is filed under the ID
        // the catalogue gave.
        item->retain();
        group->content[item->urlID()] = item;
    }
    catalogue->rootGroup()->appendSubgroup(group);
    fs::path file = work / "Seed.tyd";
    // When the save fails there is no binary seed, but the XML seed is still written.
    if (catalogue->saveDirect(String(file.c_str()))) {
        std::string bytes = contentsOf(file);
        writeSeed(folder, "catalogue.tyd", bytes.data(), bytes.size());
    }
    Dictionary* form = catalogue->asDictionary();
    Data xml;
    xml.mode = StreamModeXML;
    xml.writeObject(form);
    xml.write("<EOF>", 5);
    writeSeed(folder, "catalogue.xml", xml);
    form->release();
    // The dictionary form is released first, then the catalogue is terminated and released, and
    // only then are the libraries as a whole taken down.
    catalogue->terminate();
    catalogue->release();
    MediaBrowserLibrary::terminateAll();
}

// A thesaurus file, behind the byte that picks the file reader.
void thesaurusSeeds(const fs::path& folder, const fs::path& work)
{
    MBThesaurus thesaurus;
    // Leading tabs give the depth: Paris lies under France under Europe, and Japan under Asia.
    std::string tab = "Europe\n\tFrance\n\t\tParis\nAsia\n\tJapan\n";
    Data text(tab.data(), static_cast<long long>(tab.size()), false);
    // Reading must begin at the first byte.
    text.setPosition(0, StreamFromStart);
    thesaurus.tabDeserializeFromStream(text, false);
    fs::path file = work / "Thesaurus.tyt";
    std::string error;
    if (thesaurus.writeFile(String(file.c_str()), &error)) {
        // The length is given with the character because the literal "\0" alone would make an
        // empty string and lose the leading byte.
        std::string bytes = std::string(1, '\0') + contentsOf(file);
        writeSeed(folder, "file", bytes.data(), bytes.size());
    }
}

// A still image's preview record with its 16 x 12 picture, retained once for the caller.
MediaPreview* imagePreview()
{
    // The canvas is handed to the record, whose width and height repeat the canvas size. Callers
    // release the record and leave the canvas alone.
    auto* canvas = new Canvas;
    canvas->setSize(16, 12);
    auto* record = new MediaPreview;
    record->retain();
    record->mediaType = MediaTypeImage;
    record->pictureWidth = 16;
    record->pictureHeight = 12;
    record->setCanvas(canvas);
    return record;
}

// A preview record with its picture and a high-resolution chunk, each behind the byte that
// picks its reader.
void previewSeeds(const fs::path& folder)
{
    MediaPreview* record = imagePreview();
    // Borrowed from the record, so the release at the end must come after the last use.
    Canvas* canvas = record->canvas;
    Data main;
    main.mode = StreamModeBinary;
    // The explicit length of 1 gets the zero byte written. The record follows it, so a reader has
    // to skip one byte first.
    main.write("\0", 1);
    PreviewChunk::write(main, *record);
    writeSeed(folder, "record", main);
    Data highRes;
    highRes.mode = StreamModeBinary;
    highRes.write("\1", 1);
    PreviewChunk::writeHighRes(highRes, canvas);
    writeSeed(folder, "high-res", highRes);
    record->release();
}

// The files of a shard of the metadata store holding two records and the field table, with
// and without its header file.
void metadataShardSeeds(const fs::path& folder, const fs::path& work)
{
    fs::path shardFolder = work / "metadata";
    fs::create_directories(shardFolder);
    {
        auto* broadcaster = new Broadcaster;
        auto* shard = new MBMetadataDatabaseStream(String(shardFolder.c_str()), 0, broadcaster);
        // Registers one field beyond the static ones used below, so the field table has an entry
        // of its own.
        shard->fieldTable().registerMetadataField(9001, String("Trial field"));
        int urlID = 1;
        // The two records get the IDs 1 and 2. Each title is the path itself, which gives the
        // records different values.
        for (const char* path : { "/photos/a/b.jpg", "/x/y/Été.png" }) {
            auto* record = new MBMetadata;
            record->fields[StaticMetadata_IPTCCity] = MBMetadata::stringToKey(String("Tromsø"));
            record->fields[StaticMetadata_DCTITLE] = MBMetadata::stringToKey(String(path));
            record->keywords.insert(KeywordKeys::stringToKey(String("sea")));
            record->orientation = 3;
            shard->setMetadataForURL(urlID++, String(path), record);
        }
        // The shard goes before the broadcaster it was built with, and both go before the files
        // are read below.
        deleteObject(shard);
        deleteObject(broadcaster);
    }
    std::string header = contentsOf(shardFolder / "metadata0.hmt");
    std::string container = contentsOf(shardFolder / "metadata0.mtd");
    std::string joined = joinParts({ header, container });
    // The header part comes first, then the container, each from the files of shard number 0.
    writeSeed(folder, "shard", joined.data(), joined.size());
    // The same container behind an empty header part: four zero bytes of length and then the
    // container's bytes.
    joined = joinParts({ std::string(), container });
    writeSeed(folder, "shard-without-header", joined.data(), joined.size());
}

// A preview database shard holding a record with its high-resolution picture.
void previewDatabaseSeeds(const fs::path& folder, const fs::path& work)
{
    fs::path main = work / "PreviewDatabase3.tyc";
    fs::path photograph = work / "photo.jpg";
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is given to the database.
    std::ofstream(photograph, std::ios::binary) << "pretend jpeg bytes";
    {
        PreviewDB database(String(main.c_str()));
        // One record serves all seven entries, the photograph and the six names below, and is
        // released once after the last.
        MediaPreview* record = imagePreview();
        Canvas large;
        large.setSize(64, 48);
        // Only this entry has a large picture, 64 x 48, so that the high-resolution file has
        // something to hold.
        database.addPreview(String(photograph.c_str()), record, nullptr, &large, nullptr);
        // Names a damaged shard may hold: folders of the machine, as files and as sequences,
        // and devices.
        for (const char* name : { "/", "/tmp", "/etc/(* IMAGE SEQUENCE)", "/dev/null", "/dev/zero", "relative.jpg" })
            database.addPreview(String(name), record, nullptr, nullptr, nullptr);
        record->release();
    }
    String highRes = PreviewDB::highResPathFor(String(main.c_str()));
    // Four parts in a fixed order: header and body of the main file, then header and body of the
    // high-resolution file. They are read after the block above has closed the database.
    std::string joined = joinParts({ contentsOf(PreviewDB::headerPathFor(String(main.c_str())).asCString()),
        contentsOf(main), contentsOf(PreviewDB::headerPathFor(highRes).asCString()), contentsOf(highRes.asCString()) });
    writeSeed(folder, "previews", joined.data(), joined.size());
}

// A Flash file's header, plain and compressed: a 550 x 400 frame at 12 frames a second, 300 frames.
void flashSeeds(const fs::path& folder)
{
    std::vector<uint8_t> body;
    // The frame rectangle in twips: 5 bits of field width, then four fields of that width.
    const int bits = 14;
    uint64_t packed = uint64_t(bits);
    int used = 5;
    // The values are sizes in twips, 20 to a pixel: 550 pixels are 11000 and 400 pixels are 8000.
    for (uint32_t twips : { 0u, 11000u, 0u, 8000u }) {
        packed = (packed << bits) | twips;
        used += bits;
    }
    // 5 + 4 * 14 = 61 bits round up to 8 bytes. The shift by 64 - 61 = 3 moves the bits to the
    // top, so the padding comes last, and the loop then takes the bytes from the highest down.
    int bytes = (used + 7) / 8;
    packed <<= bytes * 8 - used;
    for (int i = bytes - 1; i >= 0; --i)
        body.push_back(uint8_t(packed >> (8 * i)));
    // Two little-endian 16-bit numbers: the rate as 8.8 fixed point, fraction byte 0 and whole
    // byte 12, then the frame count, 44 + 1 * 256 = 300.
    for (uint8_t byte : { 0, 12, 44, 1 })
        body.push_back(byte);
    std::string plain = "FWS";
    plain += char(10);
    // The 8 bytes are the signature, the version and this length itself. With a body of 8 + 4
    // bytes it is 20, stored lowest byte first.
    uint32_t length = uint32_t(8 + body.size());
    for (int i = 0; i < 4; ++i)
        plain += char(length >> (8 * i));
    // A copy, so that `plain` stays the bare 8-byte lead that the compressed seed needs below.
    std::string header = plain;
    header.append(body.begin(), body.end());
    writeSeed(folder, "plain.swf", header.data(), header.size());

    // compressBound gives the largest size the result can take; compress then lowers packedSize to
    // the bytes really used, and only those are appended.
    uLongf packedSize = compressBound(uLong(body.size()));
    std::vector<Bytef> deflated(packedSize);
    if (compress(deflated.data(), &packedSize, body.data(), uLong(body.size())) == Z_OK) {
        // Only the first three letters change. The version and the length stay as they are, so the
        // length still counts the uncompressed file, and just the body after byte 8 is deflated.
        std::string compressed = "CWS" + plain.substr(3);
        compressed.append(reinterpret_cast<const char*>(deflated.data()), packedSize);
        writeSeed(folder, "compressed.swf", compressed.data(), compressed.size());
    }
}

// The edits journal's command files as it writes them, each behind the note of the edits that
// reached their files: whole values set and removed, keyword list edits with their marks and
// the undo of one, ratings given and undone.
void editsJournalSeeds(const fs::path& folder, const fs::path& work)
{
    fs::path commands = work / "Commands";
    fs::create_directories(commands);
    // Must come before the first record(), which writes into this folder.
    EditsJournal::open(String(commands.c_str()));
    // The marks are made once and shared, so an undo names the same mark as the edit it takes
    // back.
    const String keywordMark = ValuesBeforeEdit::made()->mark();
    const String ratingMark = ValuesBeforeEdit::made()->mark();
    // Keyword edits go under a field number derived from the list's own, which keeps them apart
    // from a whole value set for that list.
    const int keywords = KeywordListEdit::editFieldOf(StaticMetadata_IPTCKeywords);
    const int subject = KeywordListEdit::editFieldOf(StaticMetadata_DCSUBJECT);
    using Edits = std::vector<EditsJournal::Edit>;
    // Each row is a seed name and its edits: an ID, a path and the new values by field, where
    // nullopt removes a value. An undo of keywords swaps the two word lists of the edit and
    // carries the mark in the fourth place, not the third.
    const std::pair<const char*, Edits> made[] = {
        { "whole-values",
            { { 1, String("/photos/a/b.jpg"),
                  { { StaticMetadata_DCTITLE, String("Harbour") }, { StaticMetadata_IPTCCity, String("Tromsø") } } },
                { 2, String("/x/y/Été.png"),
                    { { StaticMetadata_DCTITLE, String("Harbour") }, { StaticMetadata_IPTCCaptionAbstract, std::nullopt } } } } },
        { "keyword-edits",
            { { 1, String("/photos/a/b.jpg"),
                  { { keywords, KeywordListEdit { { String("sea"), String("sky") }, { String("old") }, keywordMark }.text() },
                      { subject, KeywordListEdit { { String("sea") }, {}, keywordMark }.text() } } },
                { 2, String("/x/y/Été.png"), { { keywords, KeywordListEdit { { String("Fluß") }, {} }.text() } } } } },
        { "keyword-undo",
            { { 1, String("/photos/a/b.jpg"),
                  { { keywords, KeywordListEdit { { String("old") }, { String("sea"), String("sky") }, String(), keywordMark }.text() } } },
                { 2, String("/x/y/Été.png"), { { subject, KeywordListEdit { {}, { String("sea") }, String(), keywordMark }.text() } } } } },
        { "ratings",
            { { 1, String("/photos/a/b.jpg"), { { RatingEdit::editField, RatingEdit { String("4"), ratingMark }.text() } } },
                { 2, String("/x/y/Été.png"), { { StaticMetadata_IPTCXapRating, String("5") } } },
                { 3, String("/x/y/z.tif"), { { RatingEdit::editField, RatingEdit { std::nullopt, ratingMark }.text() } } } } },
        { "rating-undo",
            { { 1, String("/photos/a/b.jpg"), { { RatingEdit::editField, RatingEdit { {}, String(), ratingMark }.text() } } } } },
    };
    for (const auto& [name, edits] : made) {
        // The file name is left empty here; record() fills it in, and it is read further down.
        EditsJournal::Command command { MBMetadata::fileClockNow(), edits, String() };
        if (!EditsJournal::record(command))
            continue;
        // The first file holds its edit: the note beside the command tells of it.
        MetadataFields first;
        // A removed value is noted as key 0.
        for (const auto& [field, value] : command.edits[0].values)
            first[field] = value ? MBMetadata::stringToKey(*value) : 0;
        // A command with a single edit, such as "rating-undo", gets no note from here. The read of
        // the .written file then yields an empty first part.
        if (command.edits.size() > 1)
            EditsJournal::written(1, first);
        fs::path file = command.file.asCString();
        // The note comes before the command, the order in which EditsJournalFuzzer splits its
        // input.
        std::string joined = joinParts({ contentsOf(file.string() + ".written"), contentsOf(file) });
        writeSeed(folder, name, joined.data(), joined.size());
    }
}

// A log of what files held before marked edits, with notes of both holders, of keyword lists
// and of a rating, behind the byte that picks the log's form.
void valuesBeforeEditSeeds(const fs::path& folder, const fs::path& work)
{
    fs::path notes = work / "Notes";
    fs::create_directories(notes);
    ValuesBeforeEditLog::open(String(notes.c_str()), {});
    const String mark = ValuesBeforeEdit::made()->mark();
    using Holder = ValuesBeforeEdit::Holder;
    // The first three notes share one mark and so belong to one edit; the two about ratings get
    // marks of their own. The last has an empty list, for a file that held no rating.
    for (const ValuesBeforeEditLog::Note& note : std::vector<ValuesBeforeEditLog::Note> {
             { mark, Holder::Record, StaticMetadata_IPTCKeywords, { String("sea"), String("old") } },
             { mark, Holder::File, StaticMetadata_IPTCKeywords, { String("sea") } },
             { mark, Holder::File, StaticMetadata_DCSUBJECT, { String("Fluß") } },
             { ValuesBeforeEdit::made()->mark(), Holder::Record, StaticMetadata_IPTCXapRating, { String("3") } },
             { ValuesBeforeEdit::made()->mark(), Holder::File, StaticMetadata_IPTCXapRating, {} } })
        ValuesBeforeEditLog::keep(note);
    // Closed before the file is read back, so the seed holds the finished log.
    ValuesBeforeEditLog::close();
    std::string bytes = std::string(1, '\0') + contentsOf(notes / ValuesBeforeEditLog::fileName);
    writeSeed(folder, "notes", bytes.data(), bytes.size());
    // One note's bytes without their frame, behind the byte that has the fuzzer frame them.
    const size_t frame = 12;
    std::string note = ValuesBeforeEditLog::encode({ mark, Holder::File, StaticMetadata_IPTCKeywords, { String("sea") } });
    // Drops the first 12 bytes of the encoded note and puts the picking byte in their place.
    bytes = std::string(1, '\1') + note.substr(frame);
    writeSeed(folder, "note", bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: FuzzSeeds OUTPUT_FOLDER SOURCE_FOLDER\n";
        return 2;
    }
    // Comes before any object is made; flushPool and cleanup at the end are its counterpart.
    Object::init();
    fs::path out = argv[1];
    // These two calls do not use the work folder. The first needs the source folder for the
    // template files.
    objectSeeds(out / "ReadObjectFuzzer", argv[2]);
    containerSeeds(out / "ChunkHeaderFuzzer", out / "SideHeaderFuzzer");
    fs::path work = fs::temp_directory_path() / "fuzz-seeds-work";
    fs::create_directories(work);
    // Set before the seeds that open catalogues, stores and databases, so that what these keep
    // under the home folder lands in the work folder and is removed with it.
    setenv("HOME", work.c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    MediaBrowserLibrary::setLibrariesPath(String(work.c_str()));
    catalogueSeeds(out / "CatalogueFuzzer", work);
    thesaurusSeeds(out / "ThesaurusFuzzer", work);
    previewSeeds(out / "PreviewRecordFuzzer");
    flashSeeds(out / "SWFHeaderFuzzer");
    metadataShardSeeds(out / "MetadataShardFuzzer", work);
    previewDatabaseSeeds(out / "PreviewDatabaseFuzzer", work);
    editsJournalSeeds(out / "EditsJournalFuzzer", work);
    valuesBeforeEditSeeds(out / "ValuesBeforeEditLogFuzzer", work);
    // The media server is taken down while the work folder still exists, and the object pool is
    // emptied last of all.
    MediaServer::cleanup();
    fs::remove_all(work);
    Object::flushPool();
    Object::cleanup();
    return 0;
}
