/*
 * Checks the converter's action objects without running a conversion: their default settings, the
 * two functions that read an action list, and the references that actions hold. finalSaveAction()
 * yields the save action that ends a list, while pictureSteps() yields what remains once the save
 * actions are taken out. Both give bare pointers to the list's own actions, so each test releases
 * its list only after comparing.
 */
#include "batch/MBBatchMediaConverterAction.h"

#include "core/Dictionary.h"
#include "core/List.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvel;

namespace {

// A list holding new actions; the list owns them.
List* listOf(std::vector<MBBatchMediaConverterAction*> actions)
{
    // The list is returned with one reference, which the caller must release.
    auto* list = new List;
    list->retain();
    for (MBBatchMediaConverterAction* action : actions)
        list->add(action);
    return list;
}

} // namespace

TEST(MBBatchMediaConverterActionTest, NewActionsStartWithTheirDefaults)
{
    MBBatchMediaConverterSaveAsImage image;
    EXPECT_TRUE(image.newName.isEmpty());
    EXPECT_TRUE(image.folder.isEmpty());
    EXPECT_TRUE(image.format.isEmpty());
    EXPECT_FALSE(image.singleFrame);
    EXPECT_DOUBLE_EQ(image.singleFramePosition, 0.3);
    EXPECT_EQ(image.outputInfo(), nullptr);

    MBBatchMediaConverterScale scale;
    // With -1 the scaled picture gets no frame. In the converter's tests a 400 x 200 picture
    // limited to 100 x 100 comes out as 100 x 50 with -1, and as 100 x 100 with a frame of 100.
    EXPECT_EQ(scale.frameWidth, -1);
    EXPECT_EQ(scale.frameHeight, -1);
    MBBatchMediaConverterTransform transform;
    EXPECT_EQ(transform.function, 0);
}

TEST(MBBatchMediaConverterActionTest, TheLastActionDecidesWhatARunWrites)
{
    struct Case {
        const char* name;
        // A function and not a ready vector, so the actions are created only when their case runs
        // and a list takes them over at once.
        std::function<std::vector<MBBatchMediaConverterAction*>()> actions;
        // Index of the save action that decides, -1 for none.
        int decides;
    };
    const Case cases[] = {
        { "empty", [] { return std::vector<MBBatchMediaConverterAction*> { }; }, -1 },
        { "only a crop", [] { return std::vector<MBBatchMediaConverterAction*> { new MBBatchMediaConverterCrop }; }, -1 },
        { "two saves",
            [] {
                return std::vector<MBBatchMediaConverterAction*> { new MBBatchMediaConverterSaveAsImage,
                    new MBBatchMediaConverterSaveAsMergedMovie };
            },
            1 },
        { "save, then a step",
            [] {
                // The save action is not last here, so nothing decides and the result is null, as
                // for an empty list.
                return std::vector<MBBatchMediaConverterAction*> { new MBBatchMediaConverterSaveAsMovie,
                    new MBBatchMediaConverterScale };
            },
            -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List* list = listOf(c.actions());
        // The pointer comes without a reference of its own, so it is not released and is valid
        // only while the list lives.
        Object* expected = c.decides < 0 ? nullptr : list->objectAtPosNoRetain(c.decides);
        EXPECT_EQ(finalSaveAction(list), expected);
        list->release();
    }
    EXPECT_EQ(finalSaveAction(nullptr), nullptr);
}

TEST(MBBatchMediaConverterActionTest, PictureStepsKeepTheirOrderAndRepeatsWithoutSaveActions)
{
    auto* crop = new MBBatchMediaConverterCrop;
    auto* first = new MBBatchMediaConverterScale;
    auto* second = new MBBatchMediaConverterScale;
    auto* watermark = new MBBatchMediaConverterWatermark;
    List* list = listOf({ crop, new MBBatchMediaConverterSaveAsImage, first, second, watermark,
        new MBBatchMediaConverterSaveAsMovie });

    // Six actions go in and four come out: the save actions at index 1 and 5 are dropped, and both
    // scales stay as separate steps.
    EXPECT_EQ(pictureSteps(list),
        (std::vector<MBBatchMediaConverterAction*> { crop, first, second, watermark }));
    list->release();
}

TEST(MBBatchMediaConverterActionTest, ActionsHoldTheirPictureAndOutputRecordUntilTheyGo)
{
    auto* canvas = new Canvas;
    canvas->retain();
    auto* info = new Dictionary;
    info->retain();

    auto* watermark = new MBBatchMediaConverterWatermark;
    watermark->setImage(canvas);
    // Setting the same canvas again must not add a reference: the count is 1 from the test and 1
    // from the watermark, so 2 and not 3.
    watermark->setImage(canvas);
    auto* save = new MBBatchMediaConverterSaveAsImage;
    save->setOutputInfo(info);
    EXPECT_EQ(canvas->retainCount(), 2);
    EXPECT_EQ(info->retainCount(), 2);

    // Neither action was ever retained, so they are deleted directly and not released. Each gives
    // back its one reference, taking both counts from 2 to 1.
    deleteObject(watermark);
    deleteObject(save);
    EXPECT_EQ(canvas->retainCount(), 1);
    EXPECT_EQ(info->retainCount(), 1);
    canvas->release();
    info->release();
}
