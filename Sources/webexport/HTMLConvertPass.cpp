/*
 * Holds one reference to each list for its lifetime and, at destruction, also releases options if
 * set.
 */
#include "webexport/HTMLConvertPass.h"

#include "media/MediaAbstractOptions.h"

namespace orvel {

HTMLConvertPass::HTMLConvertPass()
{
    actions = new List;
    actions->retain();
    files = new List;
    files->retain();
}

HTMLConvertPass::~HTMLConvertPass()
{
    actions->release();
    files->release();
    if (options)
        options->release();
}

} // namespace orvel
