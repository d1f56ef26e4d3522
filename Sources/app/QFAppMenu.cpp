/*
 * Builds the menu bar from fixed tables, which hold text slots, not words, so every rebuild looks
 * its titles up again. menuBarMenus turns the rows into items and puts the current workspaces
 * where the View table has its marker row. buildMenu gives the result to the application service,
 * then reads the service's list back for the bar inside the window, if there is one. A change of
 * the workspaces runs the whole build again.
 */
#include "app/QFApp.h"

#include "browser/Workspace.h"
#include "browser/WorkspaceManager.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Language.h"
#include "ui/MenuBar.h"

#include <mutex>

namespace orvel {

namespace {

constexpr int shift = MenuItem::shiftModifier;
constexpr int option = MenuItem::optionModifier;

// One item of the tables: its command, its text slot, its key and the modifiers added to
// Ctrl. Id 0 is a separator.
struct ItemRow {
    // Fixed commands are negative, which leaves 0 for separators and 1 for the workspaces marker;
    // a new row must not reuse either value.
    int menuID;
    int titleSlot;
    // 0 means the item has no shortcut.
    unsigned short key;
    int modifiers;
};

// The slot of -1 is never looked up, because itemOf tests the id before it asks for a text.
constexpr ItemRow separator { 0, -1, 0, 0 };

// Where the View menu's workspaces go: after its first separator.
constexpr int workspacesMarker = 1;

struct MenuTable {
    int titleSlot;
    std::vector<ItemRow> rows;
};

// The tables are built once, at the first call, and shared by reference afterwards. Order of rows
// and menus here is the order on screen.
const std::vector<MenuTable>& menuTables()
{
    static const std::vector<MenuTable> tables {
        { 390, // File
            { { -115, 529, 0, 0 }, { -117, 548, 0, 0 }, separator, { -201, 177, 0, 0 }, { -205, 180, 0, 0 },
                { -241, 500, 0, 0 }, separator, { -4, 539, 's', 0 }, { -13, 540, 's', shift }, separator,
                { -9, 535, 0, 0 }, { -10, 534, 0, 0 }, separator, { -7, 115, 0, 0 }, { -8, 378, 0, 0 }, separator,
                { -113, 521, 0, 0 }, { -114, 523, 0, 0 }, separator, { -116, 530, 'x', option }, separator,
                { -5, 80, 0, 0 }, { -6, 64, 0, 0 } } },
        { 263, // Edit
            { { -108, 51, 'z', 0 }, { -109, 96, 'z', shift }, separator, { -101, 315, 'x', 0 }, { -100, 237, 'c', 0 },
                { -123, 584, 'c', option }, { -102, 25, 'v', 0 }, { -105, 335, 8, 0 }, { -106, 73, 0, 0 }, separator,
                { -103, 257, 'a', 0 }, { -104, 50, 0, 0 }, separator, { -107, 54, 'g', 0 } } },
        { 434, // Group
            { { -200, 374, 'n', 0 }, { -246, 533, 0, 0 }, { -247, 57, 0, 0 }, { -248, 276, 0, 0 }, separator,
                { -250, 562, 0, 0 }, separator, { -203, 11, 0, 0 }, separator, { -206, 295, 0, 0 },
                { -237, 456, 0, 0 } } },
        { 123, // Clip
            { { -208, 100, 'o', 0 }, { -209, 155, 0, 0 }, { -228, 130, 0, 0 }, separator, { -229, 31, 0, 0 },
                { -244, 508, 0, 0 }, separator, { -207, 47, 0, 0 }, { -238, 475, 0, 0 }, separator,
                { -215, 46, 'r', 0 }, { -216, 238, 'l', 0 }, { -217, 232, '8', 0 }, { -218, 288, 0, 0 },
                { -219, 366, 0, 0 }, { -232, 439, 0, 0 }, separator, { -233, 441, 'j', 0 }, { -236, 446, 'j', shift },
                { -234, 442, 0, 0 }, separator, { -202, 382, 0, 0 }, { -230, 445, 0, 0 }, { -249, 553, 0, 0 },
                { -204, 20, 0, 0 }, { -231, 444, 0, 0 }, separator, { -251, 562, 0, 0 }, separator,
                { -227, 416, 0, 0 }, { -239, 488, 0, 0 } } },
        { 71, // View
            { { -225, 63, 'e', 0 }, { -226, 371, 't', 0 }, separator, { workspacesMarker, -1, 0, 0 }, separator,
                { -242, 505, 0, 0 }, { -243, 506, 0, 0 } } },
        { 33, // Window
            { { -300, 185, 'm', 0 }, { -301, 2, 0, 0 }, separator,
                { QFApp::thesaurusWindowCommand, 512, 0, 0 } } },
        { 217, // Help
            { { -304, 168, 0, 0 }, { -302, 359, 0, 0 }, separator, { -410, 604, 0, 0 }, separator,
                { -303, 438, 0, 0 } } },
    };
    return tables;
}

// Ids are passed on unchanged; a separator gets an empty title along with its id 0.
MenuItem itemOf(const ItemRow& row)
{
    String title = row.menuID ? tableText(row.titleSlot) : String();
    return MenuItem(row.menuID, title, false, row.key, row.modifiers, orvel_LanguageAny);
}

// One item per workspace, in list order; the first nine take Ctrl+1 to Ctrl+9.
void appendWorkspaceItems(std::vector<MenuItem>& items)
{
    // Held for the whole walk, so that the list can't change between reading its size and reading
    // a name.
    std::lock_guard<Lock> hold(WorkspaceManager::lock);
    for (size_t i = 0; i < WorkspaceManager::allWorkspaces.size(); ++i) {
        // Index 0 gives '1' and index 8 gives '9'; the tenth workspace, index 9, gets key 0 and
        // can only be picked from the menu.
        unsigned short key = i < 9 ? static_cast<unsigned short>('1' + i) : 0;
        // The command carries the position in the list: the third workspace is
        // workspaceCommandBase + 2. After a workspace is added, removed or moved, the ids of an
        // older menu may point at another one, so the menus must be built anew.
        items.emplace_back(QFApp::workspaceCommandBase + int(i), WorkspaceManager::allWorkspaces[i]->name(), false,
            key, 0, orvel_LanguageAny);
    }
}

} // namespace

std::vector<Menu> QFApp::menuBarMenus()
{
    std::vector<Menu> menus;
    for (const MenuTable& table : menuTables()) {
        Menu menu { tableText(table.titleSlot), {} };
        for (const ItemRow& row : table.rows) {
            // Tested before itemOf, as the marker's id is not 0 and its slot of -1 would be looked
            // up as a text. One marker row becomes as many items as there are workspaces.
            if (row.menuID == workspacesMarker)
                appendWorkspaceItems(menu.items);
            else
                menu.items.push_back(itemOf(row));
        }
        menus.push_back(std::move(menu));
    }
    return menus;
}

void QFApp::buildMenu()
{
    std::vector<Menu> menus = menuBarMenus();
    ApplicationService* service = ApplicationService::getApplicationService();
    // Without a service neither bar is touched, the window's own included, since its menus are
    // read from the service.
    if (!service)
        return;
    service->installTopMenuBar(String("Quillframe"), tableText(1), tableText(167), tableText(240), tableText(60),
        tableText(391), tableText(403), tableText(472), menus);
    // No menu bar across the screen here: the window's own bar shows the same menus, with
    // the application menu the service added first.
    if (menuBar) {
        // Must follow installTopMenuBar: the local menus lack the application menu, which only the
        // service's list has.
        std::vector<Menu> shown = service->topMenus();
        menuBar->build(shown);
    }
}

// The view that reports the change is not needed, as the full list is read again.
void QFApp::notifyWorkspacesChanged(WorkspaceEditView*) { buildMenu(); }

} // namespace orvel
