#pragma once

#include "core/Object.h"
#include "metadata/MetadataFields.h"

#include <mutex>

namespace orvel {

class MBMetadata;

// What a file's record held in the fields of one edit just before the edit went onto it: for
// an edit given while the record was not read yet, known once the record arrives. An undo of
// the edit gives the file these back. Any thread.
class ReplacedValues : public Object {
public:
    // Taken once, from the record as the edit found it; an edit of a keyword list takes the
    // list's text.
    void take(const MBMetadata& record, const MetadataFieldEdits& edits);
    // The field's text before the edit, none when the record lacked it; false while unknown.
    bool valueOf(int field, std::optional<String>& value) const;

private:
    mutable std::mutex m_lock;
    bool m_known { false };
    MetadataFieldEdits m_values;
};

} // namespace orvel
