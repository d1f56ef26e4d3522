// Writes the sheets of the built-in fonts and images as the program decodes and draws them.
//   orvel_artsheet <folder>   writes <folder>/decoded-font-sheet.png and <folder>/decoded-image-sheet.png

#include "ContactSheet.h"
#include "FontSheet.h"

#include "render/UILook.h"

#include <cstdio>
#include <string>
#include <utility>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    // The default look: the preference store is not started, so every key takes its default.
    orvel::UILoadPreferences();

    bool written = true;
    for (auto [name, write] : { std::pair { "decoded-font-sheet.png", &artsheet::writeFontSheet },
             std::pair { "decoded-image-sheet.png", &artsheet::writeContactSheet } }) {
        std::string path = folder + "/" + name;
        if (write(path)) {
            std::printf("wrote %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            written = false;
        }
    }
    return written ? 0 : 1;
}
