#pragma once

#include "Raster.h"

#include <functional>
#include <string>
#include <vector>

namespace imagegen {

// How the compiled data of an image is stored (the program decodes both).
enum class Form { Table, Raw };

// What the pixels hold. Masks are tinted when drawn, so they carry only coverage: white for images tinted with a
// palette colour, black for shadows; colour images keep their colours.
enum class Ink { WhiteMask, BlackMask, Colour };

struct ImageSpec {
    std::string name; // the name of the compiled data
    Form form = Form::Table;
    Ink ink = Ink::WhiteMask;
    int width = 0;
    int height = 0;
    std::function<void(art::Raster&)> draw;
    std::string family; // groups the images on the contact sheet
};

// Palette indices of the colours that tint the passes of chained images.
enum PaletteIndex { UIDarkColor = 7, UILightColor = 4, UISelectColor = 11, UIShadowColor = 14, NoTint = -1 };

struct Pass {
    std::string dataName;
    int tint = NoTint;
};

// One id of the built-in image enumeration: no pass (no image), one canvas, or a chain of passes.
struct IdEntry {
    int id = 0;
    std::vector<Pass> passes;
};

constexpr int imageIdCount = 178;

class ImageSet {
public:
    void add(std::string name, Form form, int width, int height, std::function<void(art::Raster&)> draw,
        Ink ink = Ink::WhiteMask);
    void setFamily(std::string family) { m_family = std::move(family); }
    void assign(int id, std::vector<Pass> passes);
    void assign(int id, const std::string& dataName) { assign(id, { Pass { dataName } }); }

    const std::vector<ImageSpec>& images() const { return m_images; }
    const ImageSpec* find(const std::string& name) const;
    std::vector<IdEntry> idTable() const; // every id 0..177 in order
    std::vector<std::string> problems() const;

private:
    std::vector<ImageSpec> m_images;
    std::vector<IdEntry> m_ids;
    std::string m_family;
};

art::Raster render(const ImageSpec& spec);
std::vector<uint32_t> pixelWords(const ImageSpec& spec, const art::Raster& raster);

// The families, each in its own file.
void addControlImages(ImageSet& set);
void addFolderImages(ImageSet& set);
void addIconImages(ImageSet& set);
void addShadowImages(ImageSet& set);
void addSplashImages(ImageSet& set);

ImageSet builtinImageSet();

} // namespace imagegen
