#pragma once

#include "platform/TemporaryFolder.h"

#include "core/List.h"
#include "core/MessageHandler.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "platform/linux/ApplicationNames.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvel::test {

// A loaded, empty preference store in a data folder of the test's own, and a pane view in a
// root view of the preferences panel's size.
class PreferencePaneFixture : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 740, 577 });
        pane = new View;
        pane->setFrame({ 0, 0, 690, 505 });
        pane->link(root);
    }
    void TearDown() override
    {
        leaveButtonGroups(root);
        root->release();
        Preferences::cleanup();
    }

    // Button groups are process-wide by name, and the views of a test are deleted later by
    // the deletion thread: the next test's panes must not reach these buttons.
    static void leaveButtonGroups(View* view)
    {
        if (auto* button = dynamic_cast<Button*>(view))
            button->unlinkMutualExclusionGroup();
        std::vector<View*> subViews;
        {
            ReadLockHold hold(View::structLock());
            subViews.assign(view->subViews().begin(), view->subViews().end());
        }
        for (View* sub : subViews)
            leaveButtonGroups(sub);
    }

    // A click on a push button, as the button reports it.
    static void click(Control* control)
    {
        ControlMessage report(ControlValueChanged, control);
        control->messageHandler->handle(&report);
    }

    static std::vector<std::string> storedStrings(const char* key)
    {
        std::vector<std::string> texts;
        Object* stored = Preferences::object(key);
        if (auto* list = dynamic_cast<List*>(stored)) {
            for (int i = 0; i < list->length(); ++i)
                texts.push_back(list->objectAtPosNoRetain(i)->asString().asCString());
        }
        if (stored)
            stored->release();
        return texts;
    }

    static void storeStrings(const char* key, const std::vector<std::string>& texts)
    {
        auto* list = new List;
        for (const std::string& text : texts)
            list->add(new String(text.c_str()));
        Preferences::setObject(key, list);
        list->release();
    }

    TemporaryFolder home;
    RootView* root { nullptr };
    View* pane { nullptr };
};

} // namespace orvel::test
