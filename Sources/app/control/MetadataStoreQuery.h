#pragma once

namespace orvel {

// "metadataStore": the changes the metadata store could not save, and its problems.
class MetadataStoreQuery {
public:
    static void add();
};

} // namespace orvel
