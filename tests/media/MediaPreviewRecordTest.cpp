/*
 * Checks the counts that preview records and change messages keep on what they hold, the copy of a
 * record's properties, and the making of options objects from a dictionary. New objects start with
 * a count of 0 here, so a test retains what it wants to watch and then compares counts before and
 * after the holder is destroyed. The options test relies on the two factories below, which tie a
 * four-character code to a class; the "classID" entry of a dictionary picks one of them.
 */
#include "core/Date.h"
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

// Being globals, both factories are constructed before a test runs, so their codes can already be
// looked up by then.
TestOptionsFactory testOptionsFactory;
PlainFactory plainFactory;

// The caller owns the dictionary it gets. Values are long long so that a four-character code and a
// small number fit the same list.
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
    // This count is the test's own and keeps the canvas alive past the record. setCanvas adds the
    // record's, which makes 2.
    canvas->retain();
    auto* record = new MediaPreview;
    record->setCanvas(canvas);
    EXPECT_EQ(canvas->retainCount(), 2);
    // The record was never retained, so it is destroyed outright instead of released. Its end must
    // bring the canvas from 2 to 1.
    deleteObject(record);
    EXPECT_EQ(canvas->retainCount(), 1);
    canvas->release();

    auto* announced = new MediaPreview;
    auto* message = new PreviewChangeMessage;
    message->setPreview(announced);
    // Without this count the record would go with the message, and the count could not be read
    // after the delete.
    announced->retain();
    EXPECT_EQ(announced->retainCount(), 2);
    delete message;
    EXPECT_EQ(announced->retainCount(), 1);
    announced->release();

    // Nothing held: nothing to give back.
    delete new PreviewChangeMessage;
    deleteObject(new MediaPreview);
}

TEST(MediaPreviewRecord, APropertiesCopyHoldsEverythingButThePicture)
{
    auto* canvas = new Canvas;
    canvas->retain();
    auto* record = new MediaPreview;
    record->setCanvas(canvas);
    record->mediaType = MediaTypeMovie;
    // The two codecs, the two sizes and the two dates get different values, so a copy that mixed
    // up a pair would fail.
    record->videoCodec = String("avc1");
    record->soundCodec = String("mp4a");
    record->duration = 12.5;
    record->fps = 25;
    record->width = 1920;
    record->height = 1080;
    record->pictureWidth = 128;
    record->pictureHeight = 72;
    record->cachingTime = 42;
    record->creationDate.assign(String("6.5.2024 7:8:9"));
    record->modifDate.assign(String("2.1.2025 3:4:5"));
    record->fileSize = 123456789;
    record->keywordsFromMetadata = true;
    record->flags = MediaPreview::loadOnMainThreadFlag;
    record->readStart = 17;

    // Unlike a new object, the copy arrives with a count of 1 for the caller, and one release ends
    // it. The canvas staying at 2 shows that the copy took no share in it.
    MediaPreview* copy = record->propertiesCopy();
    EXPECT_EQ(copy->retainCount(), 1);
    EXPECT_EQ(copy->canvas, nullptr);
    EXPECT_EQ(canvas->retainCount(), 2);
    EXPECT_EQ(copy->mediaType, MediaTypeMovie);
    EXPECT_EQ(copy->videoCodec, String("avc1"));
    EXPECT_EQ(copy->soundCodec, String("mp4a"));
    EXPECT_EQ(copy->duration, 12.5);
    EXPECT_EQ(copy->fps, 25);
    EXPECT_EQ(copy->width, 1920);
    EXPECT_EQ(copy->height, 1080);
    EXPECT_EQ(copy->pictureWidth, 128);
    EXPECT_EQ(copy->pictureHeight, 72);
    EXPECT_EQ(copy->cachingTime, 42);
    EXPECT_EQ(copy->creationDate.asString(), String("6.5.2024 7:8:9"));
    EXPECT_EQ(copy->modifDate.asString(), String("2.1.2025 3:4:5"));
    EXPECT_EQ(copy->fileSize, 123456789);
    EXPECT_TRUE(copy->keywordsFromMetadata);
    EXPECT_EQ(copy->flags, MediaPreview::loadOnMainThreadFlag);
    EXPECT_EQ(copy->readStart, 17u);
    copy->release();
    deleteObject(record);
    EXPECT_EQ(canvas->retainCount(), 1);
    canvas->release();
}

TEST(MediaAbstractOptions, SettingsAreRebuiltOnlyFromTheCodeOfAnOptionsClass)
{
    struct Case {
        Dictionary* dictionary;
        bool made;
    };
    // Only the first entry names an options class. The others lack a code, carry one that no
    // factory here registers, or name a class whose objects are not options.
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
            // The cast holds because the only case that yields an object is the one with the code
            // of TestOptions. The member starts at 0, so 7 proves that the dictionary was read.
            EXPECT_EQ(static_cast<TestOptions*>(options)->quality, 7);
            deleteObject(options);
        }
        // createFromDictionary leaves the dictionary to its caller, whether or not it made an
        // object.
        deleteObject(c.dictionary);
    }
    EXPECT_EQ(MediaAbstractOptions::createFromDictionary(nullptr), nullptr);
}
