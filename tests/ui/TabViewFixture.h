#pragma once

#include "core/Message.h"
#include "core/MessageHandler.h"
#include "platform/linux/Event.h"
#include "ui/Button.h"
#include "ui/TabView.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel::test {

// Every current-tab change a tab view reports, as the tab that was current when it arrived.
class TabChangeLog : public MessageHandler {
public:
    void handle(Message* message) override
    {
        EXPECT_EQ(message->id(), TabView::currentTabChangedMessageID);
        auto* tabs = dynamic_cast<TabView*>(message->sender());
        ASSERT_NE(tabs, nullptr);
        tabs->retain();
        currents.push_back(tabs->currentTabIndex());
        tabs->release();
    }

    std::vector<int> currents;
};

// A retained tab view of the given size with n tabs, reporting to log when it is given.
inline TabView* newTabView(float width, float height, int n, MessageHandler* log = nullptr)
{
    auto* tabs = new TabView;
    tabs->retain();
    tabs->setFrame({ 0, 0, width, height });
    tabs->messageHandler = log;
    tabs->setNTabs(n);
    return tabs;
}

// The visible content views, by index.
inline std::vector<int> shownContents(TabView* tabs)
{
    std::vector<int> shown;
    for (int i = 0; i < tabs->numberOfTabs(); ++i) {
        View* content = tabs->contentView(i);
        if (content->isVisible())
            shown.push_back(i);
        content->release();
    }
    return shown;
}

// The buttons that are down, by index.
inline std::vector<int> downButtons(TabView* tabs)
{
    std::vector<int> down;
    std::vector<Button*> buttons = tabs->buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isDown())
            down.push_back(int(i));
    }
    return down;
}

// A press on a tab's button, as the window hands it on.
inline void clickTab(TabView* tabs, int index)
{
    Button* button = tabs->buttons().at(size_t(index));
    Event press;
    press.type = LeftMouseDown;
    press.localX = 40;
    press.localY = 10;
    button->leftMouseDown(press);
    press.type = LeftMouseUp;
    button->leftMouseUp(press);
}

} // namespace orvel::test
