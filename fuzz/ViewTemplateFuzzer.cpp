// View-tree templates: an XML text read into views, as the program reads its template files.
#include "FuzzObjectPool.h"

#include "core/List.h"
#include "core/Object.h"
#include "ui/View.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Templates are zero-terminated texts.
    std::string text(reinterpret_cast<const char*>(bytes), size);
    {
        List views;
        View::viewsFromXMLString(text.c_str(), views);
    }
    deleteUnheldObjects(bytes, size);
    return 0;
}
