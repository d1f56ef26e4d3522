/*
 * Opens the control channel and then registers the application's queries and actions.
 */
#include "app/control/AppControl.h"

#include "app/control/CatalogueActions.h"
#include "app/control/CatalogueQuery.h"
#include "app/control/ColumnListQuery.h"
#include "app/control/GroupTreeQuery.h"
#include "app/control/MenuBarQuery.h"
#include "app/control/MetadataStoreQuery.h"
#include "app/control/PreviewQuery.h"
#include "app/control/SlideshowQuery.h"
#include "app/control/ViewTreeQuery.h"
#include "app/control/WorkspaceQuery.h"
#include "platform/linux/control/ControlChannel.h"

namespace orvel {

void AppControl::start()
{
    // A false result ends the start here, so without a channel no command is registered.
    if (!ControlChannel::start())
        return;
    // To offer a further group of commands, give it an add of its own and call it here.
    MenuBarQuery::add();
    ViewTreeQuery::add();
    CatalogueQuery::add();
    CatalogueActions::add();
    GroupTreeQuery::add();
    ColumnListQuery::add();
    WorkspaceQuery::add();
    PreviewQuery::add();
    MetadataStoreQuery::add();
    SlideshowQuery::add();
}

} // namespace orvel
