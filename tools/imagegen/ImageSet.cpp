/*
 * Collects image descriptions and the ids that refer to them by name, and turns a description into
 * pixels on request. Names are matched late, so images and ids can be registered in any order, and
 * problems() has to come back empty before the id table is used for output. Drawing functions run
 * in render(), each time on a fresh raster.
 */
#include "ImageSet.h"

#include <algorithm>
#include <set>

namespace imagegen {

void ImageSet::add(std::string name, Form form, int width, int height, std::function<void(art::Raster&)> draw,
    Ink ink)
{
    m_images.push_back({ std::move(name), form, ink, width, height, std::move(draw), m_family });
}

void ImageSet::assign(int id, std::vector<Pass> passes) { m_ids.push_back({ id, std::move(passes) }); }

const ImageSpec* ImageSet::find(const std::string& name) const
{
    auto it = std::find_if(m_images.begin(), m_images.end(), [&](const ImageSpec& s) { return s.name == name; });
    // The pointer leads into m_images, so a later add() can invalidate it.
    return it == m_images.end() ? nullptr : &*it;
}

std::vector<IdEntry> ImageSet::idTable() const
{
    std::vector<IdEntry> table(imageIdCount);
    for (int id = 0; id < imageIdCount; ++id)
        table[static_cast<size_t>(id)].id = id;
    // Ids without an entry keep an empty pass list. Of two entries for one id the later wins, and
    // ids out of range are left out.
    for (const IdEntry& entry : m_ids)
        if (entry.id >= 0 && entry.id < imageIdCount)
            table[static_cast<size_t>(entry.id)] = entry;
    return table;
}

std::vector<std::string> ImageSet::problems() const
{
    std::vector<std::string> out;
    std::set<std::string> names, used;
    for (const ImageSpec& spec : m_images) {
        if (!names.insert(spec.name).second)
            out.push_back("image data defined twice: " + spec.name);
        if (spec.width <= 0 || spec.height <= 0)
            out.push_back("image without size: " + spec.name);
    }
    std::set<int> ids;
    for (const IdEntry& entry : m_ids) {
        // The range is tested first, so a bad id is never put into the set.
        if (entry.id < 0 || entry.id >= imageIdCount || !ids.insert(entry.id).second)
            out.push_back("id assigned twice or out of range: " + std::to_string(entry.id));
        for (const Pass& pass : entry.passes) {
            if (!names.count(pass.dataName))
                out.push_back("id " + std::to_string(entry.id) + " names unknown data " + pass.dataName);
            used.insert(pass.dataName);
        }
    }
    for (const std::string& name : names)
        if (!used.count(name))
            out.push_back("image data used by no id: " + name);
    return out;
}

art::Raster render(const ImageSpec& spec)
{
    art::Raster raster(spec.width, spec.height);
    // The function may replace the raster altogether, as the shadow images do with a cropped
    // picture.
    spec.draw(raster);
    return raster;
}

std::vector<uint32_t> pixelWords(const ImageSpec& spec, const art::Raster& raster)
{
    switch (spec.ink) {
    case Ink::WhiteMask: return raster.whiteMaskWords();
    case Ink::BlackMask: return raster.blackMaskWords();
    case Ink::Colour: break;
    }
    return raster.words();
}

ImageSet builtinImageSet()
{
    ImageSet set;
    addControlImages(set);
    addShadowImages(set);
    addFolderImages(set);
    addIconImages(set);
    addSplashImages(set);
    return set;
}

} // namespace imagegen
