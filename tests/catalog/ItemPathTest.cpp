#include "catalog/ItemPath.h"
#include "core/UnitArena.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace orvel;

namespace {

enum class Form { heap, lent, shared };

// A path read into a scratch and kept past it, on the heap, from the scratch or the server's
// arena: each form reads its units, copies to a path of its own where it is not shared, and
// lets go of a scratch once kept.
TEST(ItemPathTest, EveryFormReadsItsPathAndNoneNeedsTheScratchOnceKept)
{
    const char* paths[] = { "/Photos/IMG_0001.JPG", "/Photos/\xC3\xA9t\xC3\xA9.jpg", "/Photos/\xE5\x86\x99.jpg", "" };
    UnitArena server;
    for (Form form : { Form::heap, Form::lent, Form::shared }) {
        for (const char* text : paths) {
            String path(text);
            auto scratch = std::make_unique<PathScratch>();
            // Copies made while the scratch is there, then the scratch goes.
            std::optional<ItemPath> item(std::in_place);
            auto fill = [&](uint16_t* out) { std::copy_n(path.units(), path.length(), out); };
            if (form == Form::heap)
                item->own(path.length(), fill);
            else if (form == Form::lent)
                item->lend(*scratch, path.length(), fill);
            else
                item->share(path.isEmpty() ? nullptr : server.copyCounted(UnitSpan::of(path)));
            EXPECT_EQ(item->text(), path) << text;
            EXPECT_EQ(item->isOwn(), form != Form::shared && !path.isEmpty()) << text;
            EXPECT_EQ(item->ownUnits() == UnitSpan::of(path), form != Form::shared || path.isEmpty()) << text;
            ItemPath copy(*item);
            item->keepOwn();
            scratch.reset();
            EXPECT_EQ(item->text(), path) << text;
            EXPECT_EQ(copy.text(), path) << text;
            if (form == Form::shared)
                EXPECT_EQ(copy.units().data, item->units().data) << "a shared copy is the server's, not another";
            item.reset();
            EXPECT_EQ(copy.text(), path) << text;
        }
    }
}

} // namespace
