// Renders the two built-in bitmap fonts from DejaVu Sans and writes their glyph tables as C++ sources.
//   orvel_fontgen --output <Sources/resources>   writes fonts/DefaultFont10Data.cpp, fonts/DefaultFont11Data.cpp
//                                                and BuiltinFonts.h
//   orvel_fontgen --sheet <file.png>             writes a sheet of both fonts to look at
// Options: --font-dir <folder> (default /usr/share/fonts/truetype/dejavu). FONTGEN_VERBOSE=1 in the environment lists
// the glyphs that did not fit into their cells.

#include "FontSheet.h"
#include "FontTable.h"
#include "SourceWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

// DejaVu Sans Bold with full hinting: at these sizes its strokes are one or two pixels wide and sit on the pixel
// grid, which reads as a crisp semibold.
std::vector<fontgen::FontStyle> builtinStyles()
{
    fontgen::FontStyle small;
    small.tableName = "DefaultFont10Data";
    small.fontFile = "DejaVuSans-Bold.ttf";
    small.pixelSize = 10;
    small.lineHeight = 12;
    small.baseline = 10;
    small.pointSize = 10;

    fontgen::FontStyle large = small;
    large.tableName = "DefaultFont11Data";
    large.pixelSize = 11;
    large.lineHeight = 13;
    large.baseline = 11;
    large.pointSize = 11;
    return { small, large };
}

std::string headerSource()
{
    std::string out = art::generatedFileBanner("fontgen");
    out += "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\nnamespace orvel {\n\n";
    out += "// Glyph tables of the two built-in bitmap fonts (characters 33 to 254, semibold sans serif at 10 and\n";
    out += "// 11 points, line heights 12 and 13). The font rewrites the advances in place when it is built.\n";
    out += "extern uint32_t DefaultFont10Data[];\nextern const std::size_t DefaultFont10DataLength;\n";
    out += "extern uint32_t DefaultFont11Data[];\nextern const std::size_t DefaultFont11DataLength;\n";
    out += "\n} // namespace orvel\n";
    return out;
}

int usage()
{
    std::fprintf(stderr, "usage: orvel_fontgen [--font-dir <folder>] (--output <resources folder> | --sheet <png>)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string fontDir = "/usr/share/fonts/truetype/dejavu", output, sheet;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--font-dir"))
            fontDir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--output"))
            output = argv[i + 1];
        else if (!std::strcmp(argv[i], "--sheet"))
            sheet = argv[i + 1];
        else
            return usage();
    }
    if (output.empty() && sheet.empty())
        return usage();

    try {
        std::vector<fontgen::GlyphTable> tables;
        for (const fontgen::FontStyle& style : builtinStyles()) {
            tables.push_back(fontgen::buildGlyphTable(style, fontDir));
            std::fprintf(stderr, "%s: strip %d x %d, %d glyphs clipped at the cell edges\n", style.tableName.c_str(),
                tables.back().stripWidth, tables.back().stripHeight, tables.back().clippedGlyphs);
        }
        if (!output.empty()) {
            std::filesystem::create_directories(output + "/fonts");
            auto styles = builtinStyles();
            for (size_t i = 0; i < styles.size(); ++i) {
                std::string path = output + "/fonts/" + styles[i].tableName + ".cpp";
                if (!art::writeFileAtomically(path, fontgen::glyphTableSource(tables[i], styles[i].tableName)))
                    throw std::runtime_error("cannot write " + path);
            }
            if (!art::writeFileAtomically(output + "/BuiltinFonts.h", headerSource()))
                throw std::runtime_error("cannot write " + output + "/BuiltinFonts.h");
        }
        if (!sheet.empty() && !fontgen::writeFontSheet(sheet, tables))
            throw std::runtime_error("cannot write " + sheet);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvel_fontgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
