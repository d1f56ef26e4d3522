/*
 * Keeps the references that conversion actions hold on their image and output record, and reads a
 * run's action list in two ways. One reading takes the last element as the save action, the other
 * gathers the picture steps before or between save actions, and both hand out pointers that live
 * only as long as the list.
 */
#include "batch/MBBatchMediaConverterAction.h"

#include "core/Dictionary.h"
#include "core/List.h"
#include "render/Canvas.h"

namespace orvel {

namespace {

// Retains the new object before it lets the old one go, so that setting the same one twice
// keeps it.
template<typename T>
void replaceRetained(T*& field, T* value)
{
    // With the same object on both sides and a count of 1, this goes to 2 and back to 1; releasing
    // first would reach 0.
    if (value)
        value->retain();
    if (field)
        field->release();
    field = value;
}

} // namespace

MBBatchMediaConverterWatermark::~MBBatchMediaConverterWatermark()
{
    if (m_image)
        m_image->release();
}

void MBBatchMediaConverterWatermark::setImage(Canvas* image) { replaceRetained(m_image, image); }

MBBatchMediaConverterSaveAction::~MBBatchMediaConverterSaveAction()
{
    if (m_outputInfo)
        m_outputInfo->release();
}

void MBBatchMediaConverterSaveAction::setOutputInfo(Dictionary* info) { replaceRetained(m_outputInfo, info); }

MBBatchMediaConverterSaveAction* finalSaveAction(List* actions)
{
    if (!actions)
        return nullptr;
    int count = actions->length();
    if (count == 0)
        return nullptr;
    return dynamic_cast<MBBatchMediaConverterSaveAction*>(actions->objectAtPosNoRetain(count - 1));
}

std::vector<MBBatchMediaConverterAction*> pictureSteps(List* actions)
{
    std::vector<MBBatchMediaConverterAction*> steps;
    if (!actions)
        return steps;
    for (int i = 0; i < actions->length(); ++i) {
        auto* action = dynamic_cast<MBBatchMediaConverterAction*>(actions->objectAtPosNoRetain(i));
        // Save actions share the base class, so the first cast alone would let them through.
        if (action && !dynamic_cast<MBBatchMediaConverterSaveAction*>(action))
            steps.push_back(action);
    }
    return steps;
}

} // namespace orvel
