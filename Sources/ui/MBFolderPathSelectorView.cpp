/*
 * Paints the small icon in front of each name in the path bar. The base class reserves the width
 * that extraSpacePerComp answers, draws a box with its name, then calls didDrawObject. That maps
 * the object's group type to a list of image layers and draws them on the same spot, the first one
 * lowest.
 */
#include "ui/MBFolderPathSelectorView.h"

#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/FolderPathGroup.h"

#include <vector>

namespace orvel {

namespace {

constexpr Color noAdd { 0, 0, 0, 0 };

// One layer of an icon: the image and whether it takes the lit colour or a fixed one.
struct IconPass {
    int image;
    const Color* fixedTint;
};

// A null tint means the lit colour, which follows the selection. Each case must give at least one
// pass, because didDrawObject takes the first without checking.
std::vector<IconPass> iconPasses(int groupType)
{
    switch (groupType) {
    case FolderPathGroup::CatalogueRoot:
        return { { SmallLibraryIcon1Image, &UIShadowColor }, { SmallLibraryIcon1Image + 1, nullptr },
            { SmallLibraryIcon1Image + 2, nullptr } };
    case FolderPathGroup::DiskFolderGroup:
        return { { HieraAutoRefreshFolderImage, nullptr } };
    default:
        return { { SmallGroupIcon1Image, &UIShadowColor }, { SmallGroupIcon1Image + 1, nullptr },
            { SmallGroupIcon1Image + 2, nullptr }, { SmallGroupIcon1Image + 3, &UIDarkColor },
            { SmallGroupIcon1Image + 4, nullptr }, { SmallGroupIcon1Image + 5, &UIDarkColor } };
    }
}

// An object that is no FolderPathGroup, or null, counts as a plain group.
int groupTypeOf(Object* object)
{
    auto* group = dynamic_cast<FolderPathGroup*>(object);
    return group ? group->groupType() : FolderPathGroup::PlainGroup;
}

} // namespace

MBFolderPathSelectorView::MBFolderPathSelectorView()
{
    localizeRootName = true;
}

MBFolderPathSelectorView::~MBFolderPathSelectorView() = default;

int MBFolderPathSelectorView::extraSpacePerComp()
{
    return iconSpace;
}

void MBFolderPathSelectorView::didDrawObject(
    RenderContext* context, Object* object, int x, int, Rectangle bounds, bool selected)
{
    int type = groupTypeOf(object);
    std::vector<IconPass> passes = iconPasses(type);
    Canvas* first = GetDefaultImage(DefaultImage(passes.front().image));
    if (!first)
        return;
    // Every layer shares the first one's top, so that they line up. In a bar 24 high, a layer 15
    // high gives 12 - 7.5 = 4.5, cut to 4.
    auto top = int((bounds.bottom - bounds.top) * 0.5 - first->height() * 0.5);
    if (type == FolderPathGroup::CatalogueRoot || type == FolderPathGroup::DiskFolderGroup)
        top += 1;
    const Color& lit = selected ? UISelectColor : UILightColor;
    for (const IconPass& pass : passes) {
        Canvas* image = GetDefaultImage(DefaultImage(pass.image));
        if (image)
            context->drawCanvas(image, float(x + 8), float(top), 0, float(image->width()), float(image->height()),
                pass.fixedTint ? *pass.fixedTint : lit, noAdd, TransformNone, 0, 0, 0, false);
    }
}

} // namespace orvel
