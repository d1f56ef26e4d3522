/*
 * These tests follow objects from the program to the clipboard and back, through
 * CopyObjectToPasteboard and ObjectFromPasteboard and through the Clipboard calls built around a
 * current clip. The first group uses a clipboard in memory, where writes are recorded and reads
 * are answered from separate content set by the test. The second group uses the desktop's
 * clipboard through GTK and needs a display. A source note travels with each clip and tells
 * whether it came from the program, from system file names or from system text. Clipboard and
 * Pasteboard keep state beyond a single test, so tests that change the clip or install a
 * pasteboard put them back at the end.
 */
#include "core/Integer.h"
#include "core/List.h"
#include "core/String.h"
#include "catalog/MediaBrowserFile.h"
#include "platform/linux/GtkHost.h"
#include "platform/linux/Pasteboard.h"
#include "catalog/PasteboardBridge.h"
#include "render/Canvas.h"
#include "ui/Clipboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

// After the framework's headers: the X headers' macros would meet their names.
#include "platform/ClipboardPeers.h"

using namespace orvel;

namespace {

// A clipboard in memory: keeps every write, and answers reads with what a test puts in.
class MemoryPasteboard : public Pasteboard {
public:
    // A write does not change what the reads return: those come from `held` alone, so a test
    // cannot read back its own write by accident.
    void write(const PasteboardContent& content) override { writes.push_back(content); }
    std::optional<std::vector<String>> readFileNames() override { return held.fileNames; }
    std::optional<String> readText() override { return held.text; }

    std::vector<PasteboardContent> writes;
    PasteboardContent held;
};

MediaBrowserFile* fileItem(const char* path)
{
    auto* item = new MediaBrowserFile;
    item->setURL(String(path), false);
    return item;
}

// Floating objects handed to the bridge are owned by the test through this holder.
template<typename T> struct Held {
    // The object must not be null, as it is retained at once. Where a read is expected to give
    // nothing, the tests compare the bare pointer instead of holding it.
    explicit Held(T* object)
        : object(object)
    {
        object->retain();
    }
    ~Held() { object->release(); }
    T* operator->() const { return object; }
    T* object;
};

// The words are 0xAARRGGBB, row by row, and there must be no more than width times height of them,
// since they are copied without a check. The size is set first so that there are pixels to copy
// into.
Canvas* canvasOfPixels(int32_t width, int32_t height, std::vector<uint32_t> words)
{
    auto* canvas = new Canvas;
    canvas->setSize(width, height);
    uint32_t* pixels = canvas->lockPixels(false);
    std::copy(words.begin(), words.end(), pixels);
    canvas->unlockPixels();
    return canvas;
}

uint32_t pixelAt(Canvas& canvas, int index)
{
    uint32_t word = canvas.lockPixels(true)[index];
    canvas.unlockPixels();
    return word;
}

std::vector<String> strings(std::initializer_list<const char*> texts)
{
    std::vector<String> result;
    for (const char* text : texts)
        result.emplace_back(text);
    return result;
}

class PasteboardBridgeTest : public ::testing::Test {
protected:
    // The expectation is not fatal, so the method must still return something when nothing was
    // written; the static empty content avoids calling back() on an empty vector. The reference
    // points into `writes`, so take it only after the last write, as a further one may move the
    // elements.
    const PasteboardContent& onlyWrite()
    {
        EXPECT_EQ(pasteboard.writes.size(), 1u);
        static PasteboardContent none;
        return pasteboard.writes.empty() ? none : pasteboard.writes.back();
    }

    MemoryPasteboard pasteboard;
};

TEST_F(PasteboardBridgeTest, NothingOrAnEmptyListLeavesTheClipboardAlone)
{
    Held<List> empty(new List);
    CopyObjectToPasteboard(nullptr, pasteboard, ClipboardFromProgram);
    // An empty list is ignored even when its note says file names, so the note alone does not
    // cause a write.
    CopyObjectToPasteboard(empty.object, pasteboard, ClipboardFromSystemFileNames);
    EXPECT_TRUE(pasteboard.writes.empty());
}

TEST_F(PasteboardBridgeTest, CatalogueItemsGoAsFileNamesAndAsLinesOfText)
{
    Held<List> items(new List);
    items->add(fileItem("/p/one.jpg"));
    items->add(fileItem("/p/two.jpg"));
    // The last component stands for a whole sequence and is dropped on the way out: both the file
    // name and the line of text become the folder, "/p/shots".
    items->add(fileItem("/p/shots/(* IMAGE SEQUENCE)"));
    CopyObjectToPasteboard(items.object, pasteboard, ClipboardFromProgram);

    const PasteboardContent& content = onlyWrite();
    ASSERT_TRUE(content.fileNames);
    EXPECT_EQ(*content.fileNames, strings({ "/p/one.jpg", "/p/two.jpg", "/p/shots" }));
    EXPECT_EQ(content.text, String("/p/one.jpg\n/p/two.jpg\n/p/shots"));
    EXPECT_FALSE(content.image);
}

TEST_F(PasteboardBridgeTest, AListsFirstElementOrItsNoteDecidesBetweenFileNamesAndText)
{
    struct Case {
        bool firstIsItem;
        ClipboardSourceInfo info;
        bool fileNames;
    };
    // File names are written if either the first element is a catalogue item or the note says so.
    // The text is the same in all four cases, one line per element, and the Integer in second
    // place does not stop a list from going as file names.
    const Case cases[] = {
        { true, ClipboardFromProgram, true },
        { false, ClipboardFromSystemFileNames, true },
        { false, ClipboardFromProgram, false },
        { false, ClipboardFromSystemText, false },
    };
    for (const Case& c : cases) {
        // Each case has its own board, so the count of one write holds for every pass of the loop.
        MemoryPasteboard board;
        Held<List> list(new List);
        // The cast gives both branches the common type Object*, without which the two unrelated
        // pointer types would not compile in one conditional.
        list->add(c.firstIsItem ? static_cast<Object*>(fileItem("/a")) : new String("/a"));
        list->add(new Integer(42));
        CopyObjectToPasteboard(list.object, board, c.info);
        ASSERT_EQ(board.writes.size(), 1u);
        SCOPED_TRACE(c.info);
        EXPECT_EQ(board.writes[0].fileNames.has_value(), c.fileNames);
        EXPECT_EQ(board.writes[0].text, String("/a\n42"));
    }
}

TEST_F(PasteboardBridgeTest, SingleObjectsGoAsTheirOwnTypes)
{
    Held<MediaBrowserFile> item(fileItem("/m/seq/(* IMAGE SEQUENCE)"));
    Held<String> text(new String("plain words"));
    Held<Integer> number(new Integer(-7));
    CopyObjectToPasteboard(item.object, pasteboard, ClipboardFromProgram);
    CopyObjectToPasteboard(text.object, pasteboard, ClipboardFromProgram);
    CopyObjectToPasteboard(number.object, pasteboard, ClipboardFromProgram);
    // The writes are kept in the order of the calls, so index 0 is the catalogue item, 1 the text
    // and 2 the number.
    ASSERT_EQ(pasteboard.writes.size(), 3u);

    EXPECT_EQ(pasteboard.writes[0].fileNames, strings({ "/m/seq" }));
    EXPECT_EQ(pasteboard.writes[0].text, String("/m/seq"));
    EXPECT_EQ(pasteboard.writes[1].text, String("plain words"));
    EXPECT_FALSE(pasteboard.writes[1].fileNames);
    EXPECT_EQ(pasteboard.writes[2].text, String("-7"));
}

TEST_F(PasteboardBridgeTest, ACanvasGoesAsAnImageOnlyAndStaysUntouched)
{
    Held<Canvas> canvas(canvasOfPixels(2, 1, { 0xFF102030, 0x80FFFFFF }));
    CopyObjectToPasteboard(canvas.object, pasteboard, ClipboardFromProgram);

    const PasteboardContent& content = onlyWrite();
    ASSERT_TRUE(content.image);
    EXPECT_FALSE(content.text);
    EXPECT_FALSE(content.fileNames);
    EXPECT_EQ(content.image->width, 2);
    EXPECT_EQ(content.image->height, 1);
    // The image is in bytes of red, green, blue and alpha: the word 0x80FFFFFF becomes FF FF FF
    // 80.
    EXPECT_EQ(content.image->rgba, (std::vector<uint8_t> { 0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x80 }));
    // The word still reads as it was put in. generateNSImageFromCanvas reorders the pixels of the
    // canvas it is given, so the copy to the clipboard must not leave that change in the program's
    // own canvas.
    EXPECT_EQ(pixelAt(*canvas.object, 0), 0xFF102030u);
}

TEST_F(PasteboardBridgeTest, AnEmptyCanvasGoesAsATransparentSquare)
{
    Held<Canvas> canvas(new Canvas);
    CopyObjectToPasteboard(canvas.object, pasteboard, ClipboardFromProgram);
    const PasteboardContent& content = onlyWrite();
    ASSERT_TRUE(content.image);
    EXPECT_EQ(content.image->width, 32);
    EXPECT_EQ(content.image->height, 32);
    EXPECT_EQ(content.image->rgba, std::vector<uint8_t>(32 * 32 * 4, 0));
}

TEST_F(PasteboardBridgeTest, FileNamesWinOverTextWhenReading)
{
    pasteboard.held.fileNames = strings({ "/x/1.png", "/x/2.png" });
    pasteboard.held.text = String("/x/1.png\n/x/2.png");
    // Starts at a value the expectations never ask for, so a read that left the note unset would
    // be noticed.
    ClipboardSourceInfo info = -1;
    Held<Object> clip(ObjectFromPasteboard(pasteboard, info));
    EXPECT_EQ(info, ClipboardFromSystemFileNames);
    // The type is asserted before the cast, as static_cast does not check it and a wrong type
    // would make the following calls undefined.
    ASSERT_EQ(clip->typeAsID(), List::classTypeAsID());
    auto* list = static_cast<List*>(clip.object);
    ASSERT_EQ(list->length(), 2);
    for (int index = 0; index < 2; ++index) {
        // This pointer is borrowed from the list, so it is not released and is used only while the
        // clip is held.
        Object* item = list->objectAtPosNoRetain(index);
        EXPECT_EQ(item->typeAsID(), MediaBrowserFile::classTypeAsID());
        EXPECT_EQ(item->asString(), (*pasteboard.held.fileNames)[size_t(index)]);
    }
}

TEST_F(PasteboardBridgeTest, ReadingGivesTextOrAnEmptyFileListOrNothing)
{
    ClipboardSourceInfo info = -1;
    // With neither file names nor text there is no object, and the note is set to
    // ClipboardFromProgram rather than left at -1.
    EXPECT_EQ(ObjectFromPasteboard(pasteboard, info), nullptr);
    EXPECT_EQ(info, ClipboardFromProgram);

    pasteboard.held.text = String("some text");
    Held<Object> text(ObjectFromPasteboard(pasteboard, info));
    EXPECT_EQ(info, ClipboardFromSystemText);
    EXPECT_EQ(text->typeAsID(), String::classTypeAsID());
    EXPECT_EQ(text->asString(), String("some text"));

    // The text from the step above is still held. File names that are present but empty win over
    // it and give a list of length 0, so what decides is whether they are there, not how many
    // there are.
    pasteboard.held.fileNames = std::vector<String> {};
    Held<Object> files(ObjectFromPasteboard(pasteboard, info));
    EXPECT_EQ(info, ClipboardFromSystemFileNames);
    ASSERT_EQ(files->typeAsID(), List::classTypeAsID());
    EXPECT_EQ(static_cast<List*>(files.object)->length(), 0);
}

// What the system gave stays its own: only a clip made in the program is written back.
TEST_F(PasteboardBridgeTest, TheClipboardTakesTheSystemsClipAndGivesBackOnlyItsOwn)
{
    // From here on the Clipboard calls work on the board in memory instead of the desktop's.
    Pasteboard::install(&pasteboard);
    pasteboard.held.fileNames = strings({ "/f/a.tif", "/f/b.tif" });
    Clipboard::getFromSystemClipboard();
    ClipboardSourceInfo info = -1;
    Held<Object> clip(Clipboard::currentClip(&info));
    clip.object->release(); // currentClip's reference; the holder keeps its own
    EXPECT_EQ(info, ClipboardFromSystemFileNames);
    ASSERT_EQ(clip->typeAsID(), List::classTypeAsID());
    EXPECT_EQ(static_cast<List*>(clip.object)->length(), 2);
    // The current clip carries the note for system file names, so this sends nothing. The check
    // for that comes after the second send and covers both.
    Clipboard::sendToSystemClipboard();

    // The old file names have to go first, otherwise they would win over the text.
    pasteboard.held = PasteboardContent {};
    pasteboard.held.text = String("rich text, as plain text");
    Clipboard::getFromSystemClipboard();
    Clipboard::sendToSystemClipboard();
    EXPECT_TRUE(pasteboard.writes.empty()) << "file names and text read from the system are not written back";

    Held<String> own(new String("made here"));
    // The note ClipboardFromProgram marks the clip as the program's own, which is what lets the
    // next send write it.
    Clipboard::setClip(own.object, ClipboardFromProgram);
    Clipboard::sendToSystemClipboard();
    ASSERT_EQ(pasteboard.writes.size(), 1u);
    EXPECT_EQ(pasteboard.writes[0].text, String("made here"));

    // The clip is cleared and the board uninstalled because both settings are global, while the
    // board is a member of the fixture and ends with the test.
    Clipboard::setClip(nullptr, ClipboardFromProgram);
    Pasteboard::install(nullptr);
}

// The desktop's clipboard itself, through GTK on the test's X display.
class DesktopPasteboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a display the tests are skipped on a developer's machine but fail where CI is
        // exactly "true", so that a broken setup there cannot pass unseen. Both macros return from
        // SetUp, and the test body is then not run.
        if (GtkHost::start())
            return;
        const char* ci = std::getenv("CI");
        if (ci && std::strcmp(ci, "true") == 0)
            FAIL() << "GTK cannot reach a display, and CI must run the clipboard tests";
        GTEST_SKIP() << "no display for GTK: run under xvfb-run";
    }

    static Object* readBack(ClipboardSourceInfo& info) { return ObjectFromPasteboard(Pasteboard::general(), info); }
};

TEST_F(DesktopPasteboardTest, TextRoundTrips)
{
    // The text has characters of two and three bytes in UTF-8, so a conversion that counted
    // characters as bytes or went through a narrower encoding would show.
    Held<String> text(new String("Grüße, 0.5 – ✓"));
    CopyObjectToPasteboard(text.object, Pasteboard::general(), ClipboardFromProgram);
    ClipboardSourceInfo info = -1;
    Held<Object> back(readBack(info));
    EXPECT_EQ(info, ClipboardFromSystemText);
    EXPECT_EQ(back->typeAsID(), String::classTypeAsID());
    EXPECT_EQ(back->asString(), *text.object);
}

TEST_F(DesktopPasteboardTest, AFileListRoundTripsAndReadsAsTextToo)
{
    Held<List> items(new List);
    items->add(fileItem("/media/photos/a b.jpg"));
    // Spaces, accented letters and "#" need escaping in a file URI, so these names come back equal
    // only if any escaping is undone exactly.
    items->add(fileItem("/media/photos/été #1.png"));
    CopyObjectToPasteboard(items.object, Pasteboard::general(), ClipboardFromProgram);

    ClipboardSourceInfo info = -1;
    Held<Object> back(readBack(info));
    EXPECT_EQ(info, ClipboardFromSystemFileNames);
    ASSERT_EQ(back->typeAsID(), List::classTypeAsID());
    auto* list = static_cast<List*>(back.object);
    ASSERT_EQ(list->length(), 2);
    EXPECT_EQ(list->objectAtPosNoRetain(0)->asString(), String("/media/photos/a b.jpg"));
    EXPECT_EQ(list->objectAtPosNoRetain(1)->asString(), String("/media/photos/été #1.png"));

    // Programs that only take text get the paths, one per line.
    EXPECT_EQ(Pasteboard::general().readText(), String("/media/photos/a b.jpg\n/media/photos/été #1.png"));
}

TEST_F(DesktopPasteboardTest, ACanvasIsOfferedAsTiffAndPngButNeverReadBack)
{
    constexpr uint32_t blue = 0xFF336699;
    // Only the last of the six pixels differs, at column 2 of row 1, so a wrong row or column
    // order would be caught below. Its alpha of 0x40 shows whether transparency survives.
    Held<Canvas> canvas(canvasOfPixels(3, 2, { blue, blue, blue, blue, blue, 0x40FF0000 }));
    CopyObjectToPasteboard(canvas.object, Pasteboard::general(), ClipboardFromProgram);

    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GtkSelectionData* tiff = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern("image/tiff", FALSE));
    ASSERT_NE(tiff, nullptr) << "the image is offered as TIFF";
    const guchar* bytes = gtk_selection_data_get_data(tiff);
    ASSERT_GE(gtk_selection_data_get_length(tiff), 4);
    // A TIFF begins with its byte order, "II" or "MM", followed by the number 42 in that order;
    // "*" is the byte 42. Either order is accepted. The headers contain a zero byte, so they are
    // compared with memcmp and not as strings.
    EXPECT_TRUE(std::memcmp(bytes, "II*\0", 4) == 0 || std::memcmp(bytes, "MM\0*", 4) == 0);
    gtk_selection_data_free(tiff);

    GdkPixbuf* image = gtk_clipboard_wait_for_image(clipboard);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(image), 3);
    EXPECT_EQ(gdk_pixbuf_get_height(image), 2);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(image));
    const guchar* pixels = gdk_pixbuf_get_pixels(image);
    // Rows of a pixbuf may be padded, so the second row is found by its stride and not by 3 x 4
    // bytes. The offset 8 is then two pixels of four bytes, which leads to the last pixel.
    int stride = gdk_pixbuf_get_rowstride(image);
    EXPECT_EQ(std::vector<guchar>(pixels, pixels + 4), (std::vector<guchar> { 0x33, 0x66, 0x99, 0xFF }));
    EXPECT_EQ(std::vector<guchar>(pixels + stride + 8, pixels + stride + 12),
        (std::vector<guchar> { 0xFF, 0x00, 0x00, 0x40 }));
    g_object_unref(image);

    ClipboardSourceInfo info = -1;
    // An image alone on the clipboard reads the same as an empty clipboard: no object, and the
    // note ClipboardFromProgram.
    EXPECT_EQ(readBack(info), nullptr);
    EXPECT_EQ(info, ClipboardFromProgram);
}

// A deactivation writes the program's clip out; coming back, it stays the program's own as long as
// nothing else has copied since: another program, or a text field of the desktop's panels.
TEST_F(DesktopPasteboardTest, TheProgramsOwnClipOutlivesAFocusRoundTripUntilSomethingElseIsCopied)
{
    Held<Canvas> canvas(canvasOfPixels(1, 1, { 0xFF336699 }));
    // Plays one loss and return of focus: the clip is set and sent out, `meanwhile` runs while the
    // program is away, and then the system's clipboard is taken in. The picture is recognised by
    // its address, so an equal copy would not count as the program's own clip. The result also
    // names the source when the note is not ClipboardFromProgram.
    auto roundTrip = [&](const std::function<void()>& meanwhile) {
        Clipboard::setClip(canvas.object, ClipboardFromProgram);
        Clipboard::sendToSystemClipboard();
        meanwhile();
        Clipboard::getFromSystemClipboard();
        ClipboardSourceInfo info = -1;
        Object* clip = Clipboard::currentClip(&info);
        std::string seen = !clip ? "nothing" : clip == canvas.object ? "the picture" : clip->asString().asCString();
        // currentClip hands over a reference, which is given back only after the text has been
        // copied into `seen`.
        if (clip)
            clip->release();
        return seen + (info == ClipboardFromProgram ? "" : " from the system");
    };
    EXPECT_EQ(roundTrip([] {}), "the picture");
    // This copy is made by the test's own process, as a text field in a panel would do it. It must
    // still replace the program's clip, so it is not enough to ask whether this process owns the
    // clipboard.
    EXPECT_EQ(roundTrip([] { gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "a path", -1); }),
        "a path from the system");
    // Declared outside the lambda because the owner of an X selection supplies its content on
    // request. The peer has to live until getFromSystemClipboard has read the text, which happens
    // after `meanwhile` returns.
    std::unique_ptr<test::ClipboardOwnerPeer> other;
    EXPECT_EQ(roundTrip([&] {
        other = std::make_unique<test::ClipboardOwnerPeer>("copied elsewhere");
        ASSERT_TRUE(other->ownsTheSelection());
    }),
        "copied elsewhere from the system");
    other.reset();
    Clipboard::setClip(nullptr, ClipboardFromProgram);
}

TEST_F(DesktopPasteboardTest, AnEmptyListKeepsThePreviousContent)
{
    Held<String> text(new String("kept"));
    Held<List> empty(new List);
    CopyObjectToPasteboard(text.object, Pasteboard::general(), ClipboardFromProgram);
    // The empty list must cause no write at all; an empty write would replace the text copied just
    // before.
    CopyObjectToPasteboard(empty.object, Pasteboard::general(), ClipboardFromProgram);
    EXPECT_EQ(Pasteboard::general().readText(), String("kept"));
}

} // namespace
