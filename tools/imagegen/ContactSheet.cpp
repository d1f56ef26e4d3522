/*
 * Draws the images of a set on one large sheet and writes it as a PNG for viewing. Single images
 * are rendered, tinted as their ink requires and shown side by side on a dark and a light
 * background. Images that belong together are then stacked as tinted layers by composite, which
 * placeComposites feeds with layer lists. Both kinds of block go through one SheetLayout, which
 * keeps the position on the sheet, so the order of calls is the order on the page. Its final
 * bottom edge decides where the sheet is cut.
 */
#include "ContactSheet.h"

#include "GlyphRenderer.h"
#include "PngWriter.h"

#include <algorithm>
#include <map>

namespace imagegen {

using art::Raster;
using art::Rgba;

namespace {

// The palette at the default look settings, and its inverted (light) scheme, approximately.
struct Scheme {
    Rgba back, dark, middle, light, select;
};
const Scheme darkScheme { art::grey(0.0f), art::grey(0.0f), art::grey(0.112f), art::grey(0.553f), art::rgb(255, 0, 125) };
const Scheme lightScheme { art::grey(0.78f), art::grey(0.92f), art::grey(0.6f), art::grey(0.15f), art::rgb(230, 0, 113) };

// Only the mask's alpha is used; its own colour is ignored. The tint's alpha scales the coverage,
// so black at 0.3 over a coverage of 0.5 gives 0.15.
Raster tinted(const Raster& mask, Rgba colour)
{
    Raster out(mask.width(), mask.height());
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            out.setPixel(x, y, { colour.r, colour.g, colour.b, colour.a * mask.alpha(x, y) });
    return out;
}

// Only white masks follow the scheme. Black masks stay black and coloured images keep their own
// colours on both backgrounds.
Raster look(const ImageSpec& spec, const Scheme& scheme)
{
    Raster raster = render(spec);
    switch (spec.ink) {
    case Ink::WhiteMask: return tinted(raster, scheme.light);
    case Ink::BlackMask: return tinted(raster, art::black());
    case Ink::Colour: break;
    }
    return raster;
}

// Small images are enlarged so that single pixels can be seen: a longest side of 16 becomes 64, 40
// becomes 80, and 41 stays 41.
int zoomFor(int width, int height)
{
    int longest = std::max(width, height);
    return longest <= 16 ? 4 : longest <= 40 ? 2 : 1;
}

// Fills the sheet from left to right in rows, each as high as its tallest block. It keeps
// references to the sheet and the label renderer, so both must outlive it.
class SheetLayout {
public:
    SheetLayout(Raster& sheet, art::GlyphRenderer& label) : m_sheet(sheet), m_label(label) { }

    void heading(const std::string& text)
    {
        newRow();
        m_label.drawText(m_sheet, text, 8, m_y + 12, art::rgb(255, 0, 125));
        m_y += 18;
    }

    // Places a block and its caption; wraps to a new row when the sheet is full.
    void place(const Raster& block, const std::string& caption)
    {
        // The wider of block and caption counts, so that a long caption under a small image does
        // not run into its neighbour.
        int width = std::max(block.width(), m_label.measure(caption)) + 10;
        if (m_x + width > m_sheet.width())
            newRow();
        m_sheet.drawOver(block, m_x, m_y);
        m_label.drawText(m_sheet, caption, m_x, m_y + block.height() + 11, art::grey(0.85f));
        m_x += width;
        // The 16 extra pixels hold the caption line below the block.
        m_rowHeight = std::max(m_rowHeight, block.height() + 16);
    }

    // Moves down only if something was placed in the current row, so calling it twice in
    // succession leaves no blank band.
    void newRow()
    {
        if (m_x > 8)
            m_y += m_rowHeight + 4;
        m_x = 8;
        m_rowHeight = 0;
    }

    // Ends the open row first, so that its height is included; call it after the last block has
    // been placed.
    int bottom() { newRow(); return m_y; }

private:
    Raster& m_sheet;
    art::GlyphRenderer& m_label;
    int m_x = 8, m_y = 8, m_rowHeight = 0;
};

Raster onBothSchemes(const ImageSpec& spec)
{
    int zoom = zoomFor(spec.width, spec.height);
    int w = spec.width * zoom, h = spec.height * zoom;
    // Two panels of w + 6 by h + 8, with a margin of 3 pixels at the sides and 4 above and below.
    // A 16 x 16 image is zoomed to 64 and gives a block of 140 x 72.
    Raster block(2 * w + 12, h + 8);
    block.paint(art::shape::rect(0, 0, w + 6.0f, h + 8.0f), darkScheme.back);
    block.paint(art::shape::rect(w + 6.0f, 0, 2 * w + 12.0f, h + 8.0f), lightScheme.back);
    Raster normal = look(spec, darkScheme), light = look(spec, lightScheme);
    if (spec.ink == Ink::WhiteMask)
        light = tinted(render(spec), lightScheme.light);
    block.drawOver(normal.scaledBy(zoom), 3, 4);
    block.drawOver(light.scaledBy(zoom), w + 9, 4);
    return block;
}

// One mask, looked up by name in the image set, and the tint it is drawn with.
struct Layer {
    std::string name;
    Rgba colour;
};

// Layers are painted in list order, the first at the bottom. The list must not be empty and its
// first image must be in the set, since that image sets the size; later names that are not found
// are skipped.
Raster composite(const ImageSet& set, const std::vector<Layer>& layers, Rgba background, int zoom)
{
    const ImageSpec* first = set.find(layers.front().name);
    Raster out(first->width * zoom + 8, first->height * zoom + 8);
    out.paint(art::shape::rect(0, 0, static_cast<float>(out.width()), static_cast<float>(out.height())), background);
    for (const Layer& layer : layers) {
        const ImageSpec* spec = set.find(layer.name);
        if (spec)
            out.drawOver(tinted(render(*spec), layer.colour).scaledBy(zoom), 4, 4);
    }
    return out;
}

std::string layerName(const std::string& prefix, int k) { return prefix + std::to_string(k) + "ImageData"; }

// The folder cells' layer colours (normal look), selected or not.
std::vector<Layer> folderLayers(const std::string& prefix, const std::vector<int>& roles, const Scheme& s, bool selected)
{
    std::vector<Layer> layers;
    for (size_t k = 0; k < roles.size(); ++k) {
        Rgba c = roles[k] == 0 ? s.dark : roles[k] == 1 ? s.middle : roles[k] == 2 ? s.light : s.select;
        // Skipping happens inside the loop so that the remaining layers keep their numbers:
        // without the selection, GroupFolderBig goes from layer 2 straight to layer 4.
        if (roles[k] == 3 && !selected)
            continue;
        layers.push_back({ layerName(prefix, static_cast<int>(k) + 1), c });
    }
    return layers;
}

void placeComposites(SheetLayout& layout, const ImageSet& set)
{
    layout.heading("folder cells put together (dark scheme, selected, light scheme; big and small)");
    // The position in roles is the layer number less one, so the lists must follow the numbering
    // of the images. Big and small variants share one list.
    struct Kind {
        const char* big;
        const char* small;
        std::vector<int> roles; // 0 dark, 1 middle, 2 light, 3 selection
    };
    const Kind kinds[] = {
        { "GroupFolderBig", "GroupFolderSmall", { 0, 1, 3, 0, 1, 0, 2, 0 } },
        { "SmartFolderBig", "SmartFolderSmall", { 0, 1, 3, 0, 2, 0 } },
        { "LibraryFolderBig", "LibraryFolderSmall", { 0, 1, 3, 0, 1, 0, 0 } },
        { "LastImportsFolderBig", "LastImportsFolderSmall", { 0, 1, 3, 0, 2 } },
    };
    for (const Kind& kind : kinds) {
        for (const char* prefix : { kind.big, kind.small }) {
            layout.place(composite(set, folderLayers(prefix, kind.roles, darkScheme, false), art::grey(0.07f), 1), prefix);
            layout.place(composite(set, folderLayers(prefix, kind.roles, darkScheme, true), art::grey(0.07f), 1), "selected");
            layout.place(composite(set, folderLayers(prefix, kind.roles, lightScheme, false), lightScheme.back, 1), "light");
        }
        layout.newRow();
    }
    for (const char* prefix : { "AutoRefreshFlatFolder", "AutoRefreshFlatSmallFolder" }) {
        std::vector<Layer> layers = { { layerName(prefix, 1), darkScheme.middle }, { layerName(prefix, 2), darkScheme.light },
            { layerName(prefix, 3), darkScheme.dark } };
        layout.place(composite(set, layers, art::grey(0.07f), 1), prefix);
    }
    layout.newRow();
    const Scheme& s = darkScheme;
    Rgba shadow = art::black(0.3f);
    // List order is drawing order: the folder icons have their shadow at the bottom, the two title
    // entries have it on top. The two smart entries use the same masks and differ only in the tint
    // of the second.
    std::vector<std::pair<std::string, std::vector<Layer>>> smalls = {
        { "catalogue", { { "SmallLibraryIcon1ImageData", shadow }, { "SmallLibraryIcon2ImageData", s.light }, { "SmallLibraryIcon3ImageData", s.light } } },
        { "group", { { "SmallGroupIcon1ImageData", shadow }, { "SmallGroupIcon2ImageData", s.light }, { "SmallGroupIcon3ImageData", s.light },
                       { "SmallGroupIcon4ImageData", s.dark }, { "SmallGroupIcon5ImageData", s.light }, { "SmallGroupIcon6ImageData", s.dark } } },
        { "last imports", { { "SmallLastImportGroupIcon1ImageData", shadow }, { "SmallLastImportGroupIcon2ImageData", s.light },
                              { "SmallLastImportGroupIcon3ImageData", s.middle }, { "SmallLastImportGroupIcon4ImageData", s.dark } } },
        { "smart 167", { { "SmallSmartGroupIcon1ImageData", shadow }, { "SmallSmartGroupIcon2ImageData", s.light }, { "SmallSmartGroupIcon3ImageData", s.dark } } },
        { "smart 168", { { "SmallSmartGroupIcon1ImageData", shadow }, { "SmallSmartGroupIcon2ImageData", s.select }, { "SmallSmartGroupIcon3ImageData", s.dark } } },
        { "title 149", { { "Minimize1ImageData", s.light }, { "Minimize2ImageData", shadow } } },
        { "title 150", { { "Zoom1ImageData", s.light }, { "Zoom2ImageData", shadow } } },
        { "logo", { { "SmallLogo1ImageData", art::white() }, { "SmallLogo2ImageData", s.select } } },
    };
    for (auto& [caption, layers] : smalls) {
        const ImageSpec* first = set.find(layers.front().name);
        layout.place(composite(set, layers, art::grey(0.2f), zoomFor(first->width, first->height)), caption);
    }
}

} // namespace

bool writeContactSheet(const std::string& path, const ImageSet& set)
{
    // The height is fixed and SheetLayout wraps only at the width, so a growing image set may need
    // more rows here.
    Raster sheet(1400, 9000);
    sheet.paint(art::shape::rect(0, 0, 1400, 9000), art::grey(0.16f));
    art::GlyphRenderer label(std::string(ORVEL_FONT_DIR) + "/DejaVuSans.ttf");
    label.setPixelSize(9);
    SheetLayout layout(sheet, label);

    std::map<std::string, int> firstId;
    // emplace keeps an existing entry, so an image used by several ids is captioned with the first
    // one in table order.
    for (const IdEntry& entry : set.idTable())
        for (const Pass& pass : entry.passes)
            firstId.emplace(pass.dataName, entry.id);

    std::string family;
    for (const ImageSpec& spec : set.images()) {
        // A heading is set whenever the family changes, so images of one family must be adjacent
        // to share one heading.
        if (spec.family != family) {
            family = spec.family;
            layout.heading(family);
        }
        // An image that no pass uses gets the id 0 here. Names are cut to 26 characters because
        // the caption can widen the block's place in the row.
        std::string caption = std::to_string(firstId[spec.name]) + " " + spec.name.substr(0, 26) + " " +
            std::to_string(spec.width) + "x" + std::to_string(spec.height);
        layout.place(onBothSchemes(spec), caption);
    }
    placeComposites(layout, set);
    return art::writePng(path, sheet.cropped(0, 0, sheet.width(), layout.bottom() + 8));
}

} // namespace imagegen
