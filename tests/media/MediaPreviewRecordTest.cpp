#include "core/Dictionary.h"
#include "core/Integer.h"
#include "media/MediaAbstractOptions.h"
#include "media/MediaPreview.h"
#include "media/PreviewChangeMessage.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Settings of a pretend movie export, registered under 'TSTO'.
class TestOptions : public MediaAbstractOptions {
public:
    void assignFromDictionary(Dictionary* dictionary) override { quality = dictionary->objectAsInt("quality", -1); }
    Dictionary* asDictionary() override { return new Dictionary; }
    int quality { 0 };
};

class TestOptionsFactory : public ObjectTypeFactory {
public:
    TestOptionsFactory()
        : ObjectTypeFactory("TestOptions", fourCC("TSTO"))
    {
    }
    Object* newObject() override { return new TestOptions; }
};

// A registered class that is no options object.
class PlainFactory : public ObjectTypeFactory {
public:
    PlainFactory()
        : ObjectTypeFactory("PlainTestObject", fourCC("TSPL"))
    {
    }
    Object* newObject() override { return new Object; }
};

TestOptionsFactory testOptionsFactory;
PlainFactory plainFactory;

Dictionary* dictionaryWith(std::initializer_list<std::pair<const char*, long long>> entries)
{
    auto* dictionary = new Dictionary;
    for (auto [key, value] : entries)
        dictionary->setObject(key, new Integer(value));
    return dictionary;
}

} // namespace

TEST(MediaPreviewRecord, TheRecordAndTheMessageEachGiveBackWhatTheyHoldOnce)
{
    auto* canvas = new Canvas;
    canvas->retain();
    auto* record = new MediaPreview;
    record->setCanvas(canvas);
    EXPECT_EQ(canvas->retainCount(), 2);
    deleteObject(record);
    EXPECT_EQ(canvas->retainCount(), 1);
    canvas->release();

    auto* announced = new MediaPreview;
    auto* message = new PreviewChangeMessage;
    message->setPreview(announced);
    announced->retain();
    EXPECT_EQ(announced->retainCount(), 2);
    delete message;
    EXPECT_EQ(announced->retainCount(), 1);
    announced->release();

    // Nothing held: nothing to give back.
    delete new PreviewChangeMessage;
    deleteObject(new MediaPreview);
}

TEST(MediaAbstractOptions, SettingsAreRebuiltOnlyFromTheCodeOfAnOptionsClass)
{
    struct Case {
        Dictionary* dictionary;
        bool made;
    };
    const Case cases[] = {
        { dictionaryWith({ { "classID", fourCC("TSTO") }, { "quality", 7 } }), true },
        { dictionaryWith({ { "quality", 7 } }), false },
        { dictionaryWith({ { "classID", fourCC("NONE") } }), false },
        { dictionaryWith({ { "classID", fourCC("TSPL") } }), false },
    };
    for (const Case& c : cases) {
        MediaAbstractOptions* options = MediaAbstractOptions::createFromDictionary(c.dictionary);
        EXPECT_EQ(options != nullptr, c.made);
        if (options) {
            EXPECT_EQ(static_cast<TestOptions*>(options)->quality, 7);
            deleteObject(options);
        }
        deleteObject(c.dictionary);
    }
    EXPECT_EQ(MediaAbstractOptions::createFromDictionary(nullptr), nullptr);
}
