/*
 * Answers the "metadataStore" command with the store's count of unsaved records, the reason for
 * them and its problems, or with null when there is no main database.
 */
#include "app/control/MetadataStoreQuery.h"

#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/control/ControlCommands.h"

namespace orvel {

void MetadataStoreQuery::add()
{
    // The return type is spelled out because the returns, nullptr and a braced list, give the
    // lambda no common type to deduce.
    ControlCommands::add("metadataStore", [](const nlohmann::json&) -> nlohmann::json {
        MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
        if (!store)
            return nullptr;
        MBMetadataDatabase::UnsavedChanges unsaved = store->unsavedChanges();
        return { { "unsavedRecords", unsaved.records }, { "why", unsaved.why }, { "problems", store->problems() } };
    });
}

} // namespace orvel
