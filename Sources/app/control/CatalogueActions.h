#pragma once

namespace orvel {

// Stand-ins for the browser's catalogue and folder panels, which a user will use for these
// (until they exist, nothing else reaches them): "selectCatalogue" {"name"} makes the named
// catalogue current, loading it as a click in the catalogue list does; "importFiles"
// {"paths": [...]} imports the files into the current catalogue's top group, as a drop
// does, and returns while the import runs.
class CatalogueActions {
public:
    static void add();
};

} // namespace orvel
