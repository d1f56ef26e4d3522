// Draws every built-in image and writes them as C++ sources, or as a contact sheet to look at.
//   orvel_imagegen --output <Sources/resources>   writes images/<Name>.cpp, images/BuiltinImageTable.cpp and
//                                                 BuiltinImages.h
//   orvel_imagegen --sheet <file.png>             writes the contact sheet

#include "CanvasText.h"
#include "ContactSheet.h"
#include "ImageSet.h"
#include "SourceWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

using imagegen::Form;
using imagegen::ImageSpec;

// The text goes into the comment above the generated data.
const char* inkDescription(imagegen::Ink ink)
{
    switch (ink) {
    case imagegen::Ink::WhiteMask: return "white, coverage in alpha (tinted when drawn)";
    case imagegen::Ink::BlackMask: return "black, darkness in alpha";
    case imagegen::Ink::Colour: break;
    }
    return "colour";
}

std::string imageSource(const ImageSpec& spec)
{
    art::Raster raster = imagegen::render(spec);
    std::vector<uint32_t> pixels = imagegen::pixelWords(spec, raster);
    std::string out = art::generatedFileBanner("imagegen");
    // The header brings the extern declarations ahead of the definitions. A const array at
    // namespace scope would otherwise be local to its file, out of reach for the table.
    out += "#include \"resources/BuiltinImages.h\"\n\nnamespace orvel {\n\n";
    out += "// " + std::to_string(spec.width) + " x " + std::to_string(spec.height) + ", " + inkDescription(spec.ink) + ".\n";
    if (spec.form == Form::Table) {
        out += art::textDefinition(spec.name, art::canvasXmlText(spec.width, spec.height, pixels));
    } else {
        // The array carries its own size in the first two words. An 8 x 8 image thus becomes 2 +
        // 64 = 66 words, the same sum tableSource() writes as the word count.
        std::vector<uint32_t> words = { static_cast<uint32_t>(spec.width), static_cast<uint32_t>(spec.height) };
        words.insert(words.end(), pixels.begin(), pixels.end());
        out += "// Width, height, then the pixels row by row.\n";
        out += art::wordArrayDefinition("const ", spec.name, words);
    }
    out += "\n} // namespace orvel\n";
    return out;
}

std::string headerSource(const imagegen::ImageSet& set)
{
    std::string out = art::generatedFileBanner("imagegen");
    out += "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\nnamespace orvel {\n\n";
    out += "// Compiled data of the built-in images. A text holds one canvas in the XML object form, NUL-terminated;\n";
    out += "// a word array holds the width, the height, then width x height pixels.\n";
    // The declared type has to follow the form just as imageSource() does, or declaration and
    // definition would not agree.
    for (const ImageSpec& spec : set.images())
        out += spec.form == Form::Table ? "extern const char " + spec.name + "[];\n" : "extern const uint32_t " + spec.name + "[];\n";
    // This text is written out as it stands. Its 178 must equal imageIdCount, because the table
    // gets one row per id, and passes[3] limits a chain to three canvases.
    out += R"(
// One canvas of a built-in image: exactly one of `text` and `words` is set (`wordCount` is the length of `words`).
// A pass with a tint draws in the current value of that palette colour (its palette index); -1 is no tint.
struct BuiltinImagePass {
    const char* text;
    const uint32_t* words;
    std::size_t wordCount;
    int tintPaletteIndex;
};

// The canvases of one image id: none (no image), one, or a chain of passes drawn over each other.
struct BuiltinImageEntry {
    int passCount;
    BuiltinImagePass passes[3];
};

constexpr int builtinImageCount = 178;
extern const BuiltinImageEntry builtinImageTable[builtinImageCount];

} // namespace orvel
)";
    return out;
}

std::string tableSource(const imagegen::ImageSet& set)
{
    std::string out = art::generatedFileBanner("imagegen");
    out += "#include \"resources/BuiltinImages.h\"\n\nnamespace orvel {\n\n";
    out += "const BuiltinImageEntry builtinImageTable[builtinImageCount] = {\n";
    // idTable() returns every id in order, so a row's position is its id. Ids without an image
    // still get a row, with a count of 0 and empty braces.
    for (const imagegen::IdEntry& entry : set.idTable()) {
        out += "    /* " + std::to_string(entry.id) + " */ { " + std::to_string(entry.passes.size()) + ", {";
        for (size_t k = 0; k < entry.passes.size(); ++k) {
            const imagegen::Pass& pass = entry.passes[k];
            // find() gives null for an unknown name. main() stops on any entry of problems(),
            // which includes such names, so the lookup succeeds by the time this runs.
            const ImageSpec* spec = set.find(pass.dataName);
            // Two words for the size plus one per pixel: 32 x 32 gives 1026. The count is used for
            // the raw form; a text gets 0.
            std::string words = std::to_string(2 + static_cast<size_t>(spec->width) * spec->height);
            out += k ? ", " : " ";
            out += "{ " + (spec->form == Form::Table ? pass.dataName + ", nullptr, 0" : "nullptr, " + pass.dataName + ", " + words);
            out += ", " + std::to_string(pass.tint) + " }";
        }
        out += entry.passes.empty() ? "} },\n" : " } },\n";
    }
    out += "};\n\n} // namespace orvel\n";
    return out;
}

// Turns a failed write into an exception, so that the first failure ends the run through the
// handler in main().
void writeOrThrow(const std::string& path, const std::string& content)
{
    if (!art::writeFileAtomically(path, content))
        throw std::runtime_error("cannot write " + path);
}

// Treats the images folder as its own: a .cpp file there that is neither the table nor named after
// an image in the set is deleted, so handwritten sources must not be kept in it.
void writeSources(const imagegen::ImageSet& set, const std::string& output)
{
    std::string folder = output + "/images";
    // Comes before the loop because iterating over a missing directory throws.
    std::filesystem::create_directories(folder);
    // Sources of images that no longer exist would still be compiled in.
    for (const auto& file : std::filesystem::directory_iterator(folder))
        if (file.path().extension() == ".cpp" && file.path().stem() != "BuiltinImageTable" && !set.find(file.path().stem().string()))
            std::filesystem::remove(file.path());
    for (const ImageSpec& spec : set.images())
        writeOrThrow(folder + "/" + spec.name + ".cpp", imageSource(spec));
    writeOrThrow(folder + "/BuiltinImageTable.cpp", tableSource(set));
    writeOrThrow(output + "/BuiltinImages.h", headerSource(set));
}

// Returns 2 for a wrong command line, distinct from the 1 that main() returns when the work itself
// fails.
int usage()
{
    std::fprintf(stderr, "usage: orvel_imagegen (--output <resources folder> | --sheet <png>)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output, sheet;
    // Arguments are read in pairs. With --output alone the loop does not run, both paths stay
    // empty and the usage text follows.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--output"))
            output = argv[i + 1];
        else if (!std::strcmp(argv[i], "--sheet"))
            sheet = argv[i + 1];
        else
            return usage();
    }
    // One option is enough, but both may be given; the sources are then written before the sheet.
    if (output.empty() && sheet.empty())
        return usage();
    try {
        imagegen::ImageSet set = imagegen::builtinImageSet();
        // All problems are printed before giving up, so they can be mended in one go, and nothing
        // has been written or deleted at that point.
        std::vector<std::string> problems = set.problems();
        for (const std::string& problem : problems)
            std::fprintf(stderr, "orvel_imagegen: %s\n", problem.c_str());
        if (!problems.empty())
            return 1;
        if (!output.empty())
            writeSources(set, output);
        if (!sheet.empty() && !imagegen::writeContactSheet(sheet, set))
            throw std::runtime_error("cannot write " + sheet);
    } catch (const std::exception& error) {
        // Errors of the filesystem library also arrive here, since they derive from
        // std::exception. Files written before the failure stay in place.
        std::fprintf(stderr, "orvel_imagegen: %s\n", error.what());
        return 1;
    }
    return 0;
}
