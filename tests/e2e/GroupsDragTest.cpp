// Groups dragged with the real pointer in the Groups panel's icons: a group with sub-groups
// dragged onto its sibling reorders the level, each group once with its own sub-groups, and
// Undo puts the order back.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/RealPointer.h"

#include <gtest/gtest.h>

#include <optional>

using namespace e2e;

namespace {

class GroupsDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        makePictureFolder(home.path() / "Trip", { "A/x/1.png", "A/y/2.png", "B/3.png" });
        program.start();
        window.emplace(program);
        window->waitForCurrentCatalogue();
        panels.emplace(program, *window);
        panels->dropFolder(home.path() / "Trip", 2);
        panels->enterGroup("Trip");
        panels->waitForCell("A");
        panels->waitForCell("B");
    }

    // The names of the group's sub-groups, in order.
    static std::vector<std::string> namesIn(const json& group)
    {
        std::vector<std::string> names;
        for (const json& subgroup : group["subgroups"])
            names.push_back(subgroup["name"]);
        return names;
    }
    json trip() { return BrowserPanels::subgroupNamed(panels->groups(), "Trip"); }

    ProgramHome home;
    ProgramUnderTest program { home };
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
    RealPointer pointer { program };
};

TEST_F(GroupsDrag, AGroupDraggedInTheIconsReordersTheLevelWithEachGroupOnce)
{
    json before = trip();
    std::vector<std::string> order = namesIn(before);
    ASSERT_EQ(order.size(), 2u);
    // The second group dragged onto the first, resting there for several moves as a hand does.
    const std::string first = order[0];
    const std::string second = order[1];
    auto [fromX, fromY] = window->onScreen(panels->waitForCell(second));
    auto [toX, toY] = window->onScreen(panels->waitForCell(first));
    pointer.press(fromX, fromY);
    pointer.moveTo(toX, toY, 10);
    pointer.moveTo(toX + 1, toY, 1);
    pointer.moveTo(toX, toY, 1);
    pointer.release();
    program.waitUntil([&] { return namesIn(trip()) == std::vector<std::string> { second, first }; },
        second + " before " + first);
    // Each keeps its own sub-groups and items.
    for (const std::string& name : order)
        EXPECT_EQ(BrowserPanels::subgroupNamed(trip(), name), BrowserPanels::subgroupNamed(before, name)) << name;

    window->key("z", { "ctrl" });
    program.waitUntil([&] { return trip() == before; }, "the group tree as it was");
}

} // namespace
