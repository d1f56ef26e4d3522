#pragma once

#include "core/MessageHandler.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel::test {

// A handler that keeps the kind of every control report it hears, with the value the
// control held at that moment.
class ControlMessageLog : public MessageHandler {
public:
    void handle(Message* message) override
    {
        auto* report = static_cast<ControlMessage*>(message);
        EXPECT_EQ(report->id(), ControlMessage::controlActionID);
        kinds.push_back(report->kind);
        values.push_back(report->control ? report->control->doubleValue(0) : -1);
    }

    void clear()
    {
        kinds.clear();
        values.clear();
    }

    std::vector<int> kinds;
    std::vector<double> values;
};

} // namespace orvel::test
