/*
 * Checks how the clipboard counts references to its clip and which source note it keeps with it.
 * The clipboard is reached through static calls, so its content would carry over from one test to
 * the next if the fixture did not empty it.
 */
#include "core/String.h"
#include "ui/Clipboard.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    void TearDown() override { Clipboard::setClip(nullptr, ClipboardFromProgram); }
};

TEST_F(ClipboardTest, TheCurrentClipComesWithAReferenceForTheCaller)
{
    auto* text = new String("copied");
    text->retain();
    Clipboard::setClip(text, ClipboardFromProgram);
    // One reference belongs to the test and one to the clipboard. Asking for the clip adds a
    // third, which the caller must release.
    EXPECT_EQ(text->retainCount(), 2);

    // The starting value -1 shows that the call really fills in the note.
    ClipboardSourceInfo info = -1;
    Object* clip = Clipboard::currentClip(&info);
    EXPECT_EQ(clip, text);
    EXPECT_EQ(info, ClipboardFromProgram);
    EXPECT_EQ(text->retainCount(), 3);
    clip->release();

    Clipboard::setClip(nullptr, ClipboardFromProgram);
    EXPECT_EQ(text->retainCount(), 1) << "replacing the clip gives its reference back";
    text->release();
}

TEST_F(ClipboardTest, SettingTheSameClipAgainKeepsItsNote)
{
    auto* text = new String("same");
    Clipboard::setClip(text, ClipboardFromProgram);
    // The pointer is already the current clip, so the call changes nothing and the new note is
    // dropped.
    Clipboard::setClip(text, ClipboardFromSystemText);
    ClipboardSourceInfo info = -1;
    Object* clip = Clipboard::currentClip(&info);
    EXPECT_EQ(info, ClipboardFromProgram);
    clip->release();
}

TEST_F(ClipboardTest, NullEmptiesTheClipboardWithTheGivenNote)
{
    Clipboard::setClip(new String("gone"), ClipboardFromProgram);
    Clipboard::setClip(nullptr, ClipboardFromSystemFileNames);
    ClipboardSourceInfo info = -1;
    EXPECT_EQ(Clipboard::currentClip(&info), nullptr);
    EXPECT_EQ(info, ClipboardFromSystemFileNames);
    // The note is optional: a caller that does not need it may pass null.
    EXPECT_EQ(Clipboard::currentClip(nullptr), nullptr);
}

} // namespace
