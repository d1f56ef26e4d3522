/*
 * Checks how a canvas keeps its size, pixels, representations and stored form consistent. Helpers
 * write a canvas into a memory stream, rewind it and read it back, in binary or XML, and some
 * tests alter the stream in between to declare sizes that its pixels do not match. Representations
 * report through a flag whether they still exist, because the canvas deletes them itself. One
 * context starts a second thread from its lock, so a wrong order of locks shows up as a hang.
 */
#include "CanvasTestSupport.h"
#include "core/Data.h"
#include "render/Representation.h"
#include "render/RepresentationContext.h"
#include "render/RepresentationSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

using namespace orvel;
using orvel::test::numberedPixels;
using orvel::test::pixelAt;
using orvel::test::pixelsOf;
using orvel::test::setPixels;

namespace {

// Passing the canvas's representation source to the base class ties the form to the canvas, which
// deletes it on a change of size. The test cannot ask a deleted object, so life and death are
// recorded in a flag of the test.
struct Form : Representation {
    Form(RepresentationContext* context, Canvas& canvas, bool& alive)
        : Representation(context, canvas.representationSource())
        , alive(alive)
    {
        // The name means the parameter here, but the member refers to the same variable, so the
        // test's flag is set either way.
        alive = true;
    }
    ~Form() override { alive = false; }
    bool& alive;
};

// Locking this context takes the canvas's pixels on another thread, as a texture upload does
// inside the drawing locks. Should the canvas hold its pixel lock while it deletes its
// representations, that thread could never finish: the test would hang.
struct UploadingContext : RepresentationContext {
    // While this is null, locking does nothing extra. Tests set it only after creating a form, so
    // that no upload starts during construction.
    Canvas* canvas { nullptr };
    int uploads { 0 };
    void lock() override
    {
        // The context is locked first, so the upload runs while it is held, as in real drawing.
        RepresentationContext::lock();
        if (!canvas)
            return;
        // A thread of its own is needed because one thread may nest pixel locks: the same call
        // made here directly would succeed even with the lock held.
        std::thread upload([this] {
            canvas->lockPixels(true);
            canvas->unlockPixels();
        });
        // Waits for the upload, and the count rises only afterwards, so a count above 0 shows that
        // the pixels really were free.
        upload.join();
        ++uploads;
    }
};

std::unique_ptr<Data> binaryStream()
{
    auto stream = std::make_unique<Data>();
    stream->mode = StreamModeBinary;
    return stream;
}

// Writing leaves the position at the end, so the stream is rewound first. The result is null if
// the object read is not a canvas; the callers take ownership of it.
Canvas* readBack(Data& stream)
{
    stream.setPosition(0, StreamFromStart);
    return dynamic_cast<Canvas*>(stream.readObject());
}

// The length is passed explicitly, since the stream's bytes need not end in a zero.
std::string textOf(const Data& data)
{
    return std::string(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
}

Canvas* readXMLText(const std::string& text)
{
    Data stream(text.data(), (long long)text.size(), false);
    return readBack(stream);
}

// The assertion leaves only this helper, not the calling test. It catches a pattern that no longer
// occurs, which would otherwise let a test run on unaltered text.
void replaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

} // namespace

TEST(Canvas, SetSizeNeverLeavesOneSideZero)
{
    Canvas canvas;
    // A zero or negative side makes both sides 0. Locking then returns null but still has to be
    // paired with an unlock.
    for (auto [w, h] : { std::pair { 0, 5 }, { -1, 10 }, { 5, 0 } }) {
        canvas.setSize(w, h);
        EXPECT_EQ(canvas.width(), 0);
        EXPECT_EQ(canvas.height(), 0);
        EXPECT_EQ(canvas.lockPixels(true), nullptr);
        canvas.unlockPixels();
    }
    canvas.setSize(3, 2);
    EXPECT_EQ(canvas.asString().asCString(), "Canvas (3x2)");
}

TEST(Canvas, ResizingKeepsOrDeletesRepresentations)
{
    RepresentationContext context;
    Canvas canvas;
    setPixels(canvas, 2, 2, { 1, 2, 3, 4 });
    bool alive = false;
    // The pointer is not kept: the form belongs to the canvas from here on.
    new Form(&context, canvas, alive);

    // Setting the size it already has must keep both the pixels and the form; only a different
    // size drops them.
    canvas.setSize(2, 2);
    EXPECT_TRUE(alive);
    EXPECT_EQ(pixelsOf(canvas), (std::vector<uint32_t> { 1, 2, 3, 4 }));
    canvas.setSize(3, 2);
    EXPECT_FALSE(alive);
}

TEST(Canvas, ResizingDeletesRepresentationsWithThePixelsUnlocked)
{
    UploadingContext context;
    Canvas canvas;
    canvas.setSize(4, 4);
    bool alive = false;
    new Form(&context, canvas, alive);
    context.canvas = &canvas;
    canvas.setSize(8, 8);
    EXPECT_FALSE(alive);
    // Without this check the test would also pass if deleting a form never locked its context.
    EXPECT_GT(context.uploads, 0);

    // Reading a canvas resizes it as well.
    Canvas stored;
    setPixels(stored, 2, 3, numberedPixels(2, 3));
    for (int mode : { int(StreamModeBinary), int(StreamModeXML) }) {
        // Switched off while the new form is created, then on again for the read that should
        // delete it.
        context.canvas = nullptr;
        new Form(&context, canvas, alive);
        context.canvas = &canvas;
        Data stream;
        stream.mode = mode;
        stream << stored;
        stream.setPosition(0, StreamFromStart);
        stream >> canvas;
        EXPECT_FALSE(alive);
        EXPECT_EQ(pixelsOf(canvas), numberedPixels(2, 3));
        context.canvas = nullptr;
        // Brings the canvas to another size than the stored 2 x 3. Otherwise the second round
        // would read into a canvas of equal size, which keeps its form.
        canvas.setSize(1, 1);
    }
}

TEST(Canvas, OutermostWriteUnlockMarksRepresentationsOnce)
{
    RepresentationContext context;
    Canvas canvas;
    canvas.setSize(2, 2);
    bool alive = false;
    auto* form = new Form(&context, canvas, alive);

    // The argument false asks for writing, true for reading only. Three nested locks need three
    // unlocks, and the form is marked at the last one, although the innermost lock was only for
    // reading.
    canvas.lockPixels(false);
    canvas.lockPixels(false);
    canvas.lockPixels(true);
    canvas.unlockPixels();
    canvas.unlockPixels();
    EXPECT_FALSE(form->needsUpdate);
    canvas.unlockPixels();
    EXPECT_TRUE(form->needsUpdate);

    // The flag is cleared by hand to show that a lock for reading alone does not mark the form.
    form->needsUpdate = false;
    canvas.lockPixels(true);
    canvas.unlockPixels();
    EXPECT_FALSE(form->needsUpdate);

    // A write outside the canvas changes no pixel but still counts as a change.
    setPixels(canvas, 2, 2, { 1, 2, 3, 4 });
    // setPixels has itself marked the form, so the flag is cleared before the writes under test.
    form->needsUpdate = false;
    canvas.writeColor(-1, 0, Color::white);
    // Column 2 of a canvas 2 wide would be the first pixel of the next row if only the index were
    // checked, so an unchanged 3 shows that the column is checked.
    canvas.writeColor(2, 0, Color::white);
    EXPECT_TRUE(form->needsUpdate);
    EXPECT_EQ(pixelsOf(canvas), (std::vector<uint32_t> { 1, 2, 3, 4 }));
}

TEST(Canvas, ColourConversion)
{
    Canvas canvas;
    canvas.setSize(1, 1);
    canvas.writeColor(0, 0, Color { 1.0f, 0.5f, 0.5f, 0.5f });
    EXPECT_EQ(pixelAt(canvas, 0, 0), 0xFF7F7F7Fu);

    // Reading divides each byte by 255 and leaves red at 1.0 although alpha is about a half:
    // colours are not multiplied by alpha.
    setPixels(canvas, 1, 1, { 0x80FF0000u });
    Color color = canvas.readColor(0, 0);
    EXPECT_FLOAT_EQ(color.alpha, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.red, 1.0f);
    EXPECT_EQ(color.green, 0.0f);
    EXPECT_EQ(color.blue, 0.0f);
    // A negative component gives 0 and does not spill into the other bytes.
    EXPECT_EQ((Color { -0.5f, 0, 0, 0 }).pixelWord(), 0u);
}

TEST(Canvas, HasAlphaAndFlipEndian)
{
    Canvas canvas;
    // An empty canvas has no pixel below full alpha, so the answer is false. Further down a single
    // 0xFE among opaque pixels is enough for true.
    EXPECT_FALSE(canvas.hasAlpha());
    setPixels(canvas, 3, 1, { 0xFF000000u, 0xFF123456u, 0xFFFFFFFFu });
    EXPECT_FALSE(canvas.hasAlpha());
    setPixels(canvas, 3, 1, { 0xFF000000u, 0xFE123456u, 0xFFFFFFFFu });
    EXPECT_TRUE(canvas.hasAlpha());

    setPixels(canvas, 2, 1, { 0x11223344u, 0xA0B0C0D0u });
    // The four bytes of each word are reversed, so a second call restores the original.
    canvas.flipEndian();
    EXPECT_EQ(pixelsOf(canvas), (std::vector<uint32_t> { 0x44332211u, 0xD0C0B0A0u }));
    canvas.flipEndian();
    EXPECT_EQ(pixelsOf(canvas), (std::vector<uint32_t> { 0x11223344u, 0xA0B0C0D0u }));
}

TEST(Canvas, CopiesCarryPixelsButNoChain)
{
    Canvas canvas;
    setPixels(canvas, 3, 2, numberedPixels(3, 2));
    auto* next = new Canvas;
    // The canvas takes over the reference made by new and adds none, which is why the count is
    // still 1 below.
    canvas.setNextPassCanvas(next);
    canvas.passColor = &Color::white;

    std::unique_ptr<Canvas> cloned(static_cast<Canvas*>(canvas.clone()));
    Canvas copied(&canvas);
    for (Canvas* copy : { cloned.get(), &copied }) {
        EXPECT_EQ(copy->width(), 3);
        EXPECT_EQ(copy->height(), 2);
        EXPECT_EQ(pixelsOf(*copy), numberedPixels(3, 2));
        EXPECT_EQ(copy->nextPassCanvas(), nullptr);
        EXPECT_EQ(copy->passColor, nullptr);
    }

    EXPECT_EQ(next->retainCount(), 1);
    // The getter retains what it returns, raising the count to 2, and the caller must release it.
    Canvas* handedOut = canvas.nextPassCanvas();
    EXPECT_EQ(handedOut, next);
    EXPECT_EQ(next->retainCount(), 2);
    handedOut->release();
    // Replacing the next canvas gives up the canvas's own reference, the last one left.
    canvas.setNextPassCanvas(nullptr);
    EXPECT_EQ(next->retainCount(), 0);
}

TEST(CanvasSerialization, RoundTripsInBothForms)
{
    Canvas canvas;
    setPixels(canvas, 4, 8, numberedPixels(4, 8));
    // A value other than 0 shows that the hint is really stored; the unequal sides would likewise
    // reveal a swap of width and height.
    canvas.repHint = 3;
    for (int mode : { int(StreamModeBinary), int(StreamModeXML) }) {
        Data stream;
        stream.mode = mode;
        stream.writeObject(&canvas);
        std::unique_ptr<Canvas> read(readBack(stream));
        ASSERT_NE(read, nullptr) << mode;
        EXPECT_EQ(read->width(), 4);
        EXPECT_EQ(read->height(), 8);
        EXPECT_EQ(read->repHint, 3);
        EXPECT_EQ(pixelsOf(*read), numberedPixels(4, 8));
    }
}

TEST(CanvasSerialization, XMLFormListsItsKeysInOrder)
{
    Canvas canvas;
    setPixels(canvas, 4, 8, numberedPixels(4, 8));
    Data stream;
    stream.mode = StreamModeXML;
    stream.writeObject(&canvas);
    std::string text = textOf(stream);
    size_t position = 0;
    for (const char* part : { "<canvas>", "<dictionary>", "<key>data</key>", "<data>", "ZIP.", "</data>",
             "<key>height</key>", "<integer>8</integer>", "<key>repHint</key>", "<integer>0</integer>",
             "<key>width</key>", "<integer>4</integer>", "</dictionary>", "</canvas>" }) {
        // Each search starts where the previous part was found, so a key that is present but out
        // of order fails as well.
        size_t found = text.find(part, position);
        ASSERT_NE(found, std::string::npos) << part << "\n" << text;
        position = found;
    }
}

TEST(CanvasSerialization, XMLReadKeepsWhatItFoundBeforeTheEnd)
{
    Canvas canvas;
    setPixels(canvas, 4, 8, numberedPixels(4, 8));
    Data stream;
    stream.mode = StreamModeXML;
    stream.writeObject(&canvas);
    std::string text = textOf(stream);
    // Only the outer closing tag is cut off. The dictionary with size and pixels is complete, and
    // that is enough for the canvas.
    text.resize(text.find("</canvas>"));

    std::unique_ptr<Canvas> read(readXMLText(text));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(pixelsOf(*read), numberedPixels(4, 8));
}

TEST(CanvasSerialization, XMLCopiesOnlyAnExactPixelBlock)
{
    Canvas canvas;
    setPixels(canvas, 4, 8, numberedPixels(4, 8));
    Data stream;
    stream.mode = StreamModeXML;
    stream.writeObject(&canvas);
    std::string text = textOf(stream);
    // 4 x 9 pixels need 144 bytes, but the block holds the 128 of 4 x 8.
    replaceFirst(text, "<integer>8</integer>", "<integer>9</integer>");

    // A size the block does not fill is not allocated.
    std::unique_ptr<Canvas> read(readXMLText(text));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isEmpty());
}

// A few bytes declaring a large canvas: the size is trusted only once its pixels are read.
TEST(CanvasSerialization, ADeclaredSizeWithoutItsPixelsIsNotAllocated)
{
    std::string zeros(4 * 1000, '\0');
    struct Case {
        int32_t width, height;
        bool compressed;
    };
    // The first two sizes would need 1,024,000,000 bytes. The last needs 4000 and gets 3996, so a
    // block just one pixel short is refused too.
    for (Case c : { Case { 16000, 16000, true }, Case { 16000, 16000, false }, Case { 1000, 1, true } }) {
        auto stream = binaryStream();
        // The object is written by hand, header first, because a real canvas could not declare a
        // size that differs from its pixels.
        stream->write("OBHE", 4);
        *stream << uint32_t(Canvas::classTypeAsID()) << int32_t(0) << c.width << c.height << int32_t(0);
        Data block(zeros.data(), static_cast<long long>(zeros.size()) - 4, false);
        block.compressOnSerialize = c.compressed;
        *stream << block;
        std::unique_ptr<Canvas> read(readBack(*stream));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->isEmpty()) << c.width << "x" << c.height;
    }
}

TEST(CanvasSerialization, AbsurdStoredSizesGiveAnEmptyCanvas)
{
    struct Size {
        int32_t width, height;
    };
    // Two cases have a single very long side, the third has moderate sides but 400 million pixels,
    // or 1.6 billion bytes.
    for (Size size : { Size { 65536, 1 }, Size { 1, 70000 }, Size { 20000, 20000 } }) {
        auto stream = binaryStream();
        stream->write("OBHE", 4);
        *stream << uint32_t(Canvas::classTypeAsID()) << int32_t(0) << size.width << size.height << int32_t(0);
        Data empty;
        empty.compressOnSerialize = false;
        *stream << empty;
        std::unique_ptr<Canvas> read(readBack(*stream));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->isEmpty()) << size.width << "x" << size.height;
    }

    Canvas canvas;
    setPixels(canvas, 4, 8, numberedPixels(4, 8));
    Data xml;
    xml.mode = StreamModeXML;
    xml.writeObject(&canvas);
    // The last number is 2 to the power of 32 plus 4. Cut to 32 bits it would be 4, the true
    // width, and the canvas would load as if nothing were wrong.
    for (const char* absurd :
        { "<integer>65536</integer>", "<integer>-4</integer>", "<integer>4294967300</integer>" }) {
        // Starts from the unaltered text each time, so only one width is replaced.
        std::string text = textOf(xml);
        replaceFirst(text, "<integer>4</integer>", absurd);
        std::unique_ptr<Canvas> read(readXMLText(text));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->isEmpty()) << absurd;
    }
}
