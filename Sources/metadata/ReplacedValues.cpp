/*
 * Holds one snapshot of a record's field texts taken before an edit, guarded by a lock; only the
 * first take fills it, and valueOf answers false until then.
 */
#include "metadata/ReplacedValues.h"

#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"

namespace orvel {

void ReplacedValues::take(const MBMetadata& record, const MetadataFieldEdits& edits)
{
    std::lock_guard hold(m_lock);
    if (m_known)
        return;
    for (const auto& [field, value] : edits) {
        // A zero from listFieldOf leaves the field as its own key; otherwise valueOf finds the
        // text under the list's field.
        int list = KeywordListEdit::listFieldOf(field);
        int held = list ? list : field;
        auto found = record.fields.find(held);
        m_values[held] = found == record.fields.end() ? std::nullopt : std::optional<String>(MBMetadata::keyToString(found->second));
    }
    m_known = true;
}

bool ReplacedValues::valueOf(int field, std::optional<String>& value) const
{
    std::lock_guard hold(m_lock);
    auto found = m_values.find(field);
    if (!m_known || found == m_values.end())
        return false;
    value = found->second;
    return true;
}

} // namespace orvel
