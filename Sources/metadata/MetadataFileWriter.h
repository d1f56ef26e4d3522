#pragma once

#include "core/String.h"
#include "metadata/MetadataFields.h"

#include <functional>
#include <set>
#include <string>

namespace orvel {

class MBMetadata;

// Where a write of metadata went, and why not into the file when it did not.
struct MetadataWriteResult {
    enum class Where { Nothing, File, Sidecar, Failed };
    Where where { Where::Nothing };
    // Why the file itself was not written, or what failed; empty when everything reached the file.
    std::string message;
    // The fields that reached the file or its sidecar.
    std::set<int> written;
    // The fields that edits resolved on the file's own values (the words of a keyword list,
    // KeywordListEdit; a marked rating, RatingEdit) gave the file, as the interned texts they
    // were written with; 0 for a field left out.
    MetadataFields resolvedEdits;
    // Another program wrote the file or its sidecar during the write: what the program knows of
    // the file must be read from it again.
    bool changedByOthers { false };

    bool succeeded() const { return where != Where::Failed; }
};

// Writes metadata fields into a media file so that nothing else it holds changes: the XMP packet
// is edited in its text (every property it does not write keeps its bytes), JPEG files get their
// IPTC-IIM datasets edited in place, and the file is rebuilt once and put in place whole. A file
// that cannot be written that way (a packet that does not read, a format the writer does not
// know, a camera raw file) is left as it is and its sidecar takes the XMP instead; an existing
// sidecar is kept up to date too.
class MetadataFileWriter {
public:
    // Given the new file (its system path, under its temporary name) once it is whole on disk,
    // right before it is put in place of the old one; its sidecar is written after.
    using BeforeReplace = std::function<void(const std::string& newFile)>;

    // The fields of the record named by `ids`. A keyword list that the record holds as an edit
    // of its words takes the edit on the words the file's block holds as it is read.
    static MetadataWriteResult write(const String& path, const MBMetadata& record, const std::set<int>& ids,
        const BeforeReplace& aboutToReplace = { });
    // Every field of the record, each datum in both forms: for a file the program has just made.
    static MetadataWriteResult writeAll(const String& path, const MBMetadata& record);
    // The XMP of the fields into the file's sidecar alone, made when it is missing. False, with
    // the reason, when it cannot be read or written; it is then as it was.
    static bool writeSidecar(const String& path, const MBMetadata& record, const std::set<int>& ids, std::string& reason);

private:
    // `newFile`: the program's own new file, which takes every datum in both forms.
    static MetadataWriteResult writeAttempts(const String& path, const MBMetadata& record, const std::set<int>& ids,
        bool newFile, const BeforeReplace& aboutToReplace = { });
    // `changedMeanwhile` tells a write given up because another program wrote the file meanwhile.
    static MetadataWriteResult writeWithTwins(const String& path, const MBMetadata& record, const std::set<int>& ids,
        bool newFile, bool& changedMeanwhile, const BeforeReplace& aboutToReplace);
};

} // namespace orvel
