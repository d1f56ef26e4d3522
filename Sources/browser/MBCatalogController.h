#pragma once

namespace orvel {

// The catalogues panel as its dialogs see it: told when a catalogue it showed was erased, so
// that it re-reads the list and selects its first row.
class MBCatalogController {
public:
    virtual ~MBCatalogController() = default;
    virtual void notifyCatalogErased() = 0;
};

} // namespace orvel
