/*
 * Checks that views survive being written to and read from a data stream, in binary and in XML,
 * and that damaged input is refused. One part writes a view tree, reads it back and compares field
 * by field; another writes payloads by hand to pin the field order of the stored form, an older
 * version and broken counts or types. The last part loads an XML template, whose outer view is a
 * mere container for the views wanted. In the stream a top-level view has its version first and
 * its sub-view count last, while a sub-view entry starts with its type code.
 */
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "render/Canvas.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace orvel;

namespace {

// A view with every serialised field set away from its default, and two levels below it.
View* makeTree()
{
    // Returned without a reference of its own: the callers retain it before use and release it at
    // the end, which covers the linked sub-views too.
    auto* top = new View;
    top->setFrame({ 20, 32, 990, 780 });
    top->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    top->setTabStop(true);
    top->setDragAndDropLocal(true);
    top->setTooltip("Hello", 0);
    top->setTooltip("Bonjour", 1);
    top->setTooltipTransparent(true);
    top->setTag(-42);
    top->setStringID("MBPanel");
    // Out of order on purpose, as the types are written sorted; the comparison needs the same set,
    // not the same order of input.
    top->setDropAcceptedTypes({ 0x7A7A7A7A, 0x11111111, 0x55555555 });
    top->setViewFlags(ViewFlagKeepHandler | ViewFlagFixedInLayout);

    auto* first = new View;
    // The fraction shows that frames are not cut to whole numbers on the way.
    first->setFrame({ 1.5f, 2, 30, 40 });
    first->setStringID("first");
    first->link(top);
    auto* hidden = new View;
    hidden->setFrame({ 3, 4, 5, 6 });
    hidden->setVisible(false);
    hidden->setStringID("hidden");
    hidden->setTag(3);
    // Linked to first and not to top, which gives the tree its second level.
    hidden->link(first);
    auto* second = new View;
    second->setFrame({ 100, 0, 200, 50 });
    second->setFrameFlags(FrameCenterHorizontally);
    second->setStringID("second");
    second->link(top);
    return top;
}

// Compares two views and then their sub-views in pairs, by calling itself. A failed ASSERT leaves
// just the current call, so other branches are still compared.
void expectSameFields(View* expected, View* actual)
{
    EXPECT_EQ(actual->typeAsID(), expected->typeAsID());
    EXPECT_EQ(actual->frame(), expected->frame());
    EXPECT_EQ(actual->frameFlags(), expected->frameFlags());
    EXPECT_EQ(actual->isVisible(), expected->isVisible());
    EXPECT_EQ(actual->tabStop(), expected->tabStop());
    EXPECT_EQ(actual->dragAndDropLocal(), expected->dragAndDropLocal());
    // The tree sets languages 0 and 1; 2 and 3 are compared as well, so that a text read into the
    // wrong slot is noticed.
    for (int language = 0; language < 4; ++language)
        EXPECT_EQ(actual->tooltip(language), expected->tooltip(language));
    EXPECT_EQ(actual->tooltipLocalized(), expected->tooltipLocalized());
    EXPECT_EQ(actual->tooltipTransparent(), expected->tooltipTransparent());
    EXPECT_EQ(actual->tag(), expected->tag());
    EXPECT_EQ(actual->stringID(), expected->stringID());
    EXPECT_EQ(actual->dropAcceptedTypes(), expected->dropAcceptedTypes());
    EXPECT_EQ(actual->viewFlags(), expected->viewFlags());
    // Must stop here on a difference, as the loop steps through the expected list without checking
    // for its end.
    ASSERT_EQ(actual->subViews().size(), expected->subViews().size());
    auto e = expected->subViews().begin();
    for (View* sub : actual->subViews())
        expectSameFields(*e++, sub);
}

// Writes and reads through the same stream, which has to be rewound in between. The mode is set
// before the first write, and the result is null if nothing or something other than a view was
// read.
View* roundTrip(View* view, StreamMode mode)
{
    Data data;
    data.mode = mode;
    data.writeObject(view);
    data.setPosition(0, StreamFromStart);
    return dynamic_cast<View*>(data.readObject());
}

std::string asText(Data& data)
{
    // The length is given, so the text does not depend on a terminating zero and keeps any zero
    // bytes of the binary form.
    return { reinterpret_cast<const char*>(data.bytes()), size_t(data.size()) };
}

// The parameter is the stream mode, so each TEST_P runs once in binary and once in XML.
class ViewSerializationTest : public ::testing::TestWithParam<StreamMode> { };

TEST_P(ViewSerializationTest, ATreeComesBackWithEveryField)
{
    View* tree = makeTree();
    tree->retain();
    View* copy = roundTrip(tree, GetParam());
    ASSERT_NE(copy, nullptr);
    copy->retain();
    expectSameFields(tree, copy);
    // Centring flags are stored, not applied, on reading.
    EXPECT_EQ(copy->subViews().back()->frame(), (Rectangle { 100, 0, 200, 50 }));
    copy->release();
    tree->release();
}

TEST_P(ViewSerializationTest, ReadingReplacesTheSubViewsAViewHad)
{
    View* tree = makeTree();
    tree->retain();
    Data data;
    data.mode = GetParam();
    data.writeObject(tree);

    // Starts with three sub-views while the stored tree has two. Were they kept, the count
    // compared at the end would be five.
    auto* target = new View;
    target->retain();
    (new View)->link(target);
    (new View)->link(target);
    (new View)->link(target);
    data.setPosition(0, StreamFromStart);
    // To the payload alone: past the magic and the type code, or the declaration and the root.
    if (GetParam() == StreamModeBinary) {
        // Four bytes of magic and four of type code, the same header that writeViewWithOneSubView
        // writes by hand.
        data.setPosition(8, StreamFromStart);
    } else {
        data.findNextXMLBlockType(true);
        data.findNextXMLBlockType(true);
    }
    // Fills an existing view and expects the stream to stand at the payload. readObject, used
    // elsewhere, reads the header itself and creates the object.
    target->deserialize(data);
    EXPECT_FALSE(data.hasFailed());
    expectSameFields(tree, target);
    target->release();
    tree->release();
}

INSTANTIATE_TEST_SUITE_P(BothForms, ViewSerializationTest, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });

TEST(ViewSerialization, AcceptedTypesAreWrittenInAscendingOrder)
{
    auto* view = new View;
    view->retain();
    // Neither sorted nor reversed, so writing them in the order given, or in the opposite one,
    // fails the comparison of positions below.
    view->setDropAcceptedTypes({ 300, 100, 200 });
    Data data;
    data.mode = StreamModeXML;
    data.writeObject(view);
    std::string text = asText(data);
    size_t a = text.find("<integer>100</integer>");
    size_t b = text.find("<integer>200</integer>");
    size_t c = text.find("<integer>300</integer>");
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    view->release();
}

TEST(ViewSerialization, VersionZeroHasOneTooltip)
{
    Data data;
    data.mode = StreamModeBinary;
    String tooltip("Old tip");
    String id("old");
    // The leading 0 is the version. Each value's C++ type selects how it is written, so the f and
    // u suffixes and the bool literals are part of the layout.
    data << 0 << 1.0f << 2.0f << 3.0f << 4.0f << 0;
    // Here a single tooltip and one flag stand where version 1 has four tooltips and two flags.
    // The rest up to the final sub-view count is the same in both.
    data << true << false << false << tooltip << false << 5 << id << 0 << 0u;
    data << 0;
    data.setPosition(0, StreamFromStart);

    auto* view = new View;
    view->retain();
    // The old form says nothing about language 2, so reading must clear what the view held there.
    view->setTooltip("stale", 2);
    view->deserialize(data);
    EXPECT_FALSE(data.hasFailed());
    EXPECT_EQ(view->frame(), (Rectangle { 1, 2, 3, 4 }));
    EXPECT_EQ(view->tooltip(0), String("Old tip"));
    EXPECT_EQ(view->tooltip(2), String());
    EXPECT_FALSE(view->tooltipLocalized());
    EXPECT_EQ(view->tag(), 5);
    EXPECT_EQ(view->stringID(), String("old"));
    view->release();
}

// The payload of a top-level view with no fields of note, then one sub-view entry of the
// given type code and nothing else.
void writeViewWithOneSubView(Data& data, unsigned int subType, int subCount)
{
    data.mode = StreamModeBinary;
    const unsigned char magic[4] = { 'O', 'B', 'H', 'E' };
    data.write(magic, 4);
    // The type code of the outer view belongs to the header; the payload starts with the version
    // on the next written line.
    data << static_cast<unsigned int>(View::classTypeAsID());
    String empty;
    data << 1 << 0.0f << 0.0f << 10.0f << 10.0f << 0;
    data << true << false << false << empty << empty << empty << empty << false << false << 0 << empty << 0 << 0u;
    data << subCount;
    // A sub-view entry has no version, and its own sub-view count follows the frame flags
    // directly, before the remaining fields. Nested entries would therefore stand in the middle of
    // their parent's.
    data << subType << 0.0f << 0.0f << 5.0f << 5.0f << 0 << 0;
    data << true << false << false << empty << empty << empty << empty << false << false << 0 << empty << 0 << 0u;
    data.setPosition(0, StreamFromStart);
}

TEST(ViewSerialization, DamagedTreesAreRefused)
{
    struct Case {
        const char* what;
        unsigned int type;
        int count;
    };
    // The first case is the control: it shows that the hand-written layout is readable, so the
    // others fail because of the one value changed in them.
    const Case cases[] = {
        { "a sound tree", View::classTypeAsID(), 1 },
        { "an unknown type code", fourCC("ZZZZ"), 1 },
        { "a class that is not a view", List::classTypeAsID(), 1 },
        { "more sub-views than bytes", View::classTypeAsID(), 1 << 30 },
        { "a negative count", View::classTypeAsID(), -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Data data;
        writeViewWithOneSubView(data, c.type, c.count);
        Object* object = data.readObject();
        // Compares addresses to pick out the first case, the only one that should give an object.
        if (&c == &cases[0]) {
            ASSERT_NE(object, nullptr);
            auto* view = dynamic_cast<View*>(object);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->subViews().size(), 1u);
            // No reference was taken on the object, so it is deleted directly and not released.
            deleteObject(object);
        } else {
            EXPECT_EQ(object, nullptr);
            EXPECT_TRUE(data.hasFailed());
        }
    }
}

// A template as the compiled ones are written: a container view whose three sub-views are
// the interface.
const char* const threeViewTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<OrvelStruct version="1.0">

<view>
	<integer>1</integer>
	<double>20.000000000000000</double>
	<double>32.000000000000000</double>
	<double>990.000000000000000</double>
	<double>780.000000000000000</double>
	<integer>0</integer>
	<integer>1</integer>
	<integer>0</integer>
	<integer>0</integer>
	<string></string>
	<string></string>
	<string></string>
	<string></string>
	<integer>0</integer>
	<integer>0</integer>
	<integer>0</integer>
	<string>MBTemplatePanel</string>
	<integer>0</integer>
	<integer>0</integer>
	<integer>3</integer>
		<integer>1447642455</integer>
		<double>0.000000000000000</double>
		<double>0.000000000000000</double>
		<double>10.000000000000000</double>
		<double>10.000000000000000</double>
		<integer>0</integer>
		<integer>0</integer>
		<integer>1</integer>
		<integer>0</integer>
		<integer>0</integer>
		<string>Tip</string>
		<string></string>
		<string></string>
		<string></string>
		<integer>0</integer>
		<integer>0</integer>
		<integer>11</integer>
		<string>one</string>
		<integer>0</integer>
		<integer>0</integer>
		<integer>1447642455</integer>
		<double>10.000000000000000</double>
		<double>0.000000000000000</double>
		<double>20.000000000000000</double>
		<double>10.000000000000000</double>
		<integer>8</integer>
		<integer>1</integer>
			<integer>1447642455</integer>
			<double>1.000000000000000</double>
			<double>1.000000000000000</double>
			<double>2.000000000000000</double>
			<double>2.000000000000000</double>
			<integer>0</integer>
			<integer>0</integer>
			<integer>1</integer>
			<integer>0</integer>
			<integer>0</integer>
			<string></string>
			<string></string>
			<string></string>
			<string></string>
			<integer>0</integer>
			<integer>0</integer>
			<integer>0</integer>
			<string>nested</string>
			<integer>0</integer>
			<integer>0</integer>
		<integer>1</integer>
		<integer>0</integer>
		<integer>0</integer>
		<string></string>
		<string></string>
		<string></string>
		<string></string>
		<integer>0</integer>
		<integer>0</integer>
		<integer>12</integer>
		<string>two</string>
		<integer>0</integer>
		<integer>0</integer>
		<integer>1447642455</integer>
		<double>20.000000000000000</double>
		<double>0.000000000000000</double>
		<double>30.000000000000000</double>
		<double>10.000000000000000</double>
		<integer>0</integer>
		<integer>0</integer>
		<integer>0</integer>
		<integer>0</integer>
		<integer>0</integer>
		<string></string>
		<string></string>
		<string></string>
		<string></string>
		<integer>0</integer>
		<integer>0</integer>
		<integer>13</integer>
		<string>three</string>
		<integer>0</integer>
		<integer>0</integer>
</view>

</OrvelStruct>
)";

// The outer view of the template is dropped and its three sub-views go to the panel in file order.
// The view named nested stays below two, so it is not counted among them.
TEST(ViewTemplates, LinkingATemplateLinksItsTopLevelViewsInOrder)
{
    auto* panel = new View;
    panel->retain();
    panel->linkViewsFromXMLString(threeViewTemplate);
    ASSERT_EQ(panel->subViews().size(), 3u);
    std::vector<String> ids;
    for (View* sub : panel->subViews())
        ids.push_back(sub->stringID());
    EXPECT_EQ(ids, (std::vector<String> { "one", "two", "three" }));

    View* one = panel->findSubViewWithStringID("one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->tooltip(0), String("Tip"));
    EXPECT_EQ(one->tag(), 11);
    EXPECT_TRUE(one->isVisible());
    // findSubViewWithStringID hands out a reference, which is given back here and for nested
    // below.
    one->release();
    // Two levels down, so this also shows that the search goes beyond the panel's direct
    // sub-views.
    View* nested = panel->findSubViewWithStringID("nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->superView()->stringID(), String("two"));
    EXPECT_EQ(nested->frame(), (Rectangle { 1, 1, 2, 2 }));
    nested->release();
    panel->release();
}

TEST(ViewTemplates, TemplatesRoundTripThroughTheXMLForm)
{
    Data source(threeViewTemplate, static_cast<long long>(std::strlen(threeViewTemplate)), false);
    auto* root = dynamic_cast<View*>(source.readObject());
    ASSERT_NE(root, nullptr);
    root->retain();
    Data written;
    written.mode = StreamModeXML;
    written.writeObject(root);
    // An exact comparison of text: indentation, blank lines and the fifteen decimals have to come
    // out as they went in, along with the order of the fields.
    EXPECT_EQ(asText(written), std::string(threeViewTemplate));
    root->release();
}

// A template builds views only, and a frame from it must be a real, bounded number.
TEST(ViewTemplates, ATemplateOfAnotherClassOrWithAnUnsoundFrameGivesNothing)
{
    // Writes any object as XML, which gives well-formed input whose outer object is not a view.
    auto xmlOf = [](const Object& object) {
        Data data;
        data.mode = StreamModeXML;
        data.writeObject(&object);
        return asText(data);
    };
    Canvas canvas;
    canvas.setSize(2, 2);
    Dictionary dictionary;
    // Cases 0 and 1 are of another class. Cases 2 to 4 start as copies of the sound template and
    // are spoiled in the loop below.
    std::string cases[] { xmlOf(canvas), xmlOf(dictionary), threeViewTemplate, threeViewTemplate, threeViewTemplate };
    const char* frames[] { "nan", "inf", "1e30" };
    for (int i = 0; i < 3; ++i) {
        std::string& text = cases[2 + i];
        // Finds the first number of the text, the outer view's left edge, and replaces its 18
        // characters 20.000000000000000. The tags around it stay, so the number is the sole thing
        // wrong.
        size_t at = text.find("<double>") + std::strlen("<double>");
        text.replace(at, text.find("</double>", at) - at, frames[i]);
    }
    for (const std::string& text : cases) {
        List out;
        View::viewsFromXMLString(text.c_str(), out);
        // The bad frame is that of the container, which would not be handed out anyway, and still
        // none of its three sub-views may appear.
        EXPECT_EQ(out.length(), 0) << text.substr(0, 200);
    }
}

TEST(ViewTemplates, ViewsFromXMLStringCollectsTheViewsUnlinked)
{
    List out;
    View::viewsFromXMLString(threeViewTemplate, out);
    ASSERT_EQ(out.length(), 3);
    // Borrowed from the list without a reference, so there is nothing to release; out must outlive
    // its use.
    auto* first = static_cast<View*>(out.objectAtPosNoRetain(0));
    EXPECT_EQ(first->stringID(), String("one"));
    EXPECT_EQ(first->superView(), nullptr);

    List nothing;
    // A document without any view and a text that is no XML both leave the list as it was, with no
    // entry added.
    View::viewsFromXMLString("<?xml version=\"1.0\"?><OrvelStruct version=\"1.0\"></OrvelStruct>", nothing);
    View::viewsFromXMLString("not a template", nothing);
    EXPECT_EQ(nothing.length(), 0);
}

} // namespace
