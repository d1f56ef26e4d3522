// Groups dragged with the real pointer in the Groups panel's icons: a group with sub-groups
// dropped onto its sibling goes into it once, with its sub-groups, and Undo puts it back.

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

TEST_F(GroupsDrag, AGroupDroppedOntoItsSiblingGoesIntoItOnce)
{
    json before = trip();
    auto [fromX, fromY] = window->onScreen(panels->waitForCell("A"));
    auto [toX, toY] = window->onScreen(panels->waitForCell("B"));
    // The pointer rests on B for several moves, as a hand does.
    pointer.press(fromX, fromY);
    pointer.moveTo(toX, toY, 10);
    pointer.moveTo(toX + 1, toY, 1);
    pointer.moveTo(toX, toY, 1);
    pointer.release();
    program.waitUntil([&] { return namesIn(trip()) == std::vector<std::string> { "B" }; }, "A gone into B");
    json b = BrowserPanels::subgroupNamed(trip(), "B");
    // B's own item moved into a group of its own first.
    EXPECT_EQ(namesIn(b), (std::vector<std::string> { "Content of B", "A" })) << b.dump();
    EXPECT_EQ(namesIn(BrowserPanels::subgroupNamed(b, "A")), (std::vector<std::string> { "x", "y" }));

    window->key("z", { "ctrl" });
    program.waitUntil([&] { return trip() == before; }, "the group tree as it was");
}

} // namespace
