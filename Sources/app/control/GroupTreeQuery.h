#pragma once

namespace orvel {

// "groups": the current catalogue's group tree from its root, each group with its name, the
// number of items of its content and its subgroups.
class GroupTreeQuery {
public:
    static void add();
};

} // namespace orvel
