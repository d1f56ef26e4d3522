#pragma once

namespace orvel {

// "catalogues": the open catalogues in list order, each with its name, file, load state,
// item count, dirty flag, running import threads and whether it is the current one.
class CatalogueQuery {
public:
    static void add();
};

} // namespace orvel
