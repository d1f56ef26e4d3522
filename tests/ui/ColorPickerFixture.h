#pragma once

#include "core/Preferences.h"
#include "core/MessageHandler.h"
#include "platform/linux/Event.h"
#include "render/ShapeCache.h"
#include "ui/ColorPicker.h"
#include "ui/ColorPickerView.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "ui/UILanguageScope.h"

#include <gtest/gtest.h>

namespace orvel::test {

// Counts the reports the picker's owner hears.
class PickerReports : public MessageHandler {
public:
    void handle(Message* message) override
    {
        if (message->id() == ControlMessage::controlActionID)
            ++count;
    }
    int count { 0 };
};

// A window of 800 x 600 with a swatch at (100, 100) whose panel is open, holding `start`.
class ColorPickerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitShapeToCanvasCache();
        Preferences::setIntegerValue(ColorPickerView::currentModeKey, 0);
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 800, 600 });
        picker = new ColorPicker;
        picker->setFrame({ 100, 100, 160, 120 });
        picker->link(root);
        picker->messageHandler = &reports;
    }

    void TearDown() override
    {
        picker->messageHandler = nullptr;
        root->release();
        PurgeShapeToCanvasCache();
    }

    ColorPickerView* open(Color start)
    {
        picker->setDoubleValue(start.red, 0, false);
        picker->setDoubleValue(start.green, 1, false);
        picker->setDoubleValue(start.blue, 2, false);
        picker->setDown(true);
        reports.count = 0;
        return picker->pickerView();
    }

    // Text typed into a field and confirmed, as the field reports it.
    static void type(TextField* field, const char* text)
    {
        field->setStringValue(text, 0, false);
        field->sendValueChangedMsg();
    }

    static Event pointer(int type, double x, double y)
    {
        Event event;
        event.type = type;
        event.localX = x;
        event.localY = y;
        event.x = x;
        event.y = y;
        return event;
    }

    // The mode preference lives in a store of a temporary home.
    UILanguageScope preferences;
    RootView* root { nullptr };
    ColorPicker* picker { nullptr };
    PickerReports reports;
};

} // namespace orvel::test
