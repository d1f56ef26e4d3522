#pragma once

#include "e2e/support/ProgramUnderTest.h"

#include <string>
#include <vector>

namespace e2e {

// Whether a floating panel, as the "views" query describes it, lies inside its window and
// shows its texts whole.
class PanelFit {
public:
    // What is wrong, one line each; empty when it fits: the panel outside the window's root
    // view, a shown caption outside the panel's content, or a shown caption whose text needs more room
    // than its frame gives.
    static std::vector<std::string> problems(const json& panel, const json& rootFrame);
    // What is wrong with the shown controls of a view tree (a subtree hidden is left out), one
    // line each: a caption, check box, radio or button whose text needs more room than it has,
    // or, unless `overlapsChecked` is false, two controls of one parent that lie over each other.
    static std::vector<std::string> controlProblems(const json& tree, bool overlapsChecked = true);
    // The captions of the panel's content, in tree order: their texts, shown or not.
    static std::vector<std::string> captions(const json& panel);
    // With QUILLFRAME_E2E_SHOTS naming a folder, saves that part of the window (window
    // coordinates, as views give them) there as name.png; otherwise does nothing.
    static void shoot(const json& windowFrame, const json& frame, const std::string& name);
};

} // namespace e2e
