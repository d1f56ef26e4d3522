#pragma once

#include <string>

namespace orvel {

// The reasons a metadata read or write gives the user, in the interface's language: each English
// text is the key of its French and German ones, and "%1" and "%2" in them stand for the
// arguments (a path, a reason from below). A text the table lacks stays English.
class WriteReasonText {
public:
    static std::string of(const char* english, const std::string& first = {}, const std::string& second = {});
    // Whether the table holds the text.
    static bool known(const char* english);
};

} // namespace orvel
