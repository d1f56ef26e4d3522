/*
 * Checks that edits to an XMP packet change only the bytes they must. Each test loads a packet or
 * makes a new one, edits it through names built by the helpers below, and then searches the
 * resulting text for exact pieces instead of parsing it into values, because layout, prefixes and
 * foreign properties have to survive as well. Property sources, keyed by namespace and name, are
 * compared before and after to show what an edit left alone. A load comes before any edit, and a
 * load that fails has to give a reason.
 */
#include "metadata/XMPPacketEditor.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

const char* const dcNS = "http://purl.org/dc/elements/1.1/";
const char* const xmpNS = "http://ns.adobe.com/xap/1.0/";
const char* const coreNS = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";

// Names a top-level property. The struct part keeps its defaults, and that is what sets it apart
// from a field made by contactField().
XMPPropertyName property(const char* ns, const char* prefix, const char* local)
{
    XMPPropertyName name;
    name.namespaceURI = ns;
    name.prefix = prefix;
    name.localName = local;
    return name;
}

// Names a field inside the CreatorContactInfo struct. Field and struct share one namespace here,
// but the name carries both, since an edit has to find or make the struct first and then the field
// in it.
XMPPropertyName contactField(const char* local)
{
    XMPPropertyName name = property(coreNS, "Iptc4xmpCore", local);
    name.structNamespaceURI = coreNS;
    name.structPrefix = "Iptc4xmpCore";
    name.structLocalName = "CreatorContactInfo";
    return name;
}

// What other programs write: an XML declaration, two descriptions without rdf:about, one property
// given twice, their own namespaces and a layout of their own.
const std::string otherProgramsPacket = R"(<?xml version="1.0" encoding="UTF-8"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="Other 1.0">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
	<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:lr="http://ns.adobe.com/lightroom/1.0/">
		<dc:subject><rdf:Bag><rdf:li>Gärten</rdf:li><rdf:li>Rosen</rdf:li></rdf:Bag></dc:subject>
		<lr:hierarchicalSubject><rdf:Bag><rdf:li>Orte|Gärten</rdf:li></rdf:Bag></lr:hierarchicalSubject>
	</rdf:Description>
	<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:exif="http://ns.adobe.com/exif/1.0/"
	   exif:GPSLatitude="52,31.0N">
		<dc:subject><rdf:Bag><rdf:li>Gärten</rdf:li></rdf:Bag></dc:subject>
		<dc:rights><rdf:Alt><rdf:li xml:lang="x-default">© Anna</rdf:li><rdf:li xml:lang="de-DE">© Anna D</rdf:li></rdf:Alt></dc:rights>
	</rdf:Description>
</rdf:RDF>
</x:xmpmeta>)";

// Takes out the first occurrence only. A piece that is not there leaves the text as it was, so a
// comparison made with the result fails and shows the text instead of throwing.
std::string withoutSpan(const std::string& text, const std::string& piece)
{
    std::string copy = text;
    size_t at = copy.find(piece);
    if (at != std::string::npos)
        copy.erase(at, piece.size());
    return copy;
}

} // namespace

// The insertion is proved by subtraction: with the new element and its namespace declaration taken
// out again, the text must equal the loaded packet byte for byte, tabs, line breaks and doubled
// property included.
TEST(XMPPacketEditorTest, NewPropertyLeavesEveryOtherByteOfAPacketOtherProgramsWrote)
{
    XMPPacketEditor editor;
    std::string reason;
    ASSERT_TRUE(editor.load(otherProgramsPacket, reason)) << reason;
    auto before = editor.propertySources();
    ASSERT_TRUE(editor.setSimple(property(xmpNS, "xmp", "Rating"), "3"));

    const std::string& text = editor.text();
    // The line break and two tabs are those the packet puts before its own properties, so the new
    // element has to follow the layout it finds.
    std::string added = "\n\t\t<xmp:Rating>3</xmp:Rating>";
    ASSERT_NE(text.find(added), std::string::npos) << text;
    std::string declaration = " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"";
    EXPECT_EQ(withoutSpan(withoutSpan(text, added), declaration), otherProgramsPacket);
    auto after = editor.propertySources();
    // The key is the namespace, a space and the local name. The packet gives dc:subject in both
    // descriptions, and the sources keep both entries instead of folding them into one.
    EXPECT_EQ(after.count(dcNS + std::string(" subject")), 2u);
    EXPECT_EQ(after.size(), before.size() + 1);
}

TEST(XMPPacketEditorTest, EditsKeepTheFormTheyFind)
{
    // One edit on one small packet. An empty absentPiece means that nothing is checked for
    // absence; without the test for empty further down, find("") would match at 0 and fail the
    // case.
    struct Case {
        const char* name;
        std::string packet;
        std::function<bool(XMPPacketEditor&)> edit;
        std::string expectedPiece;
        std::string absentPiece;
    };
    // Head and tail hold no white space between elements, so a line break in an expected piece, as
    // between CiAdrCity and CiEmailWork, is one the editor put there.
    const std::string head = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)";
    const std::string tail = "</rdf:RDF></x:xmpmeta>";
    // Where the request and the packet disagree, the packet wins: dc:creator is stored as a Seq,
    // so asking for a Bag must leave no "<rdf:Bag>". A prefix is different, because its meaning is
    // fixed by its binding: dc stands for "urn:other" in one packet, so the subject has to come in
    // under a new prefix, dc1. The removal case stores the rating once as an attribute and once as
    // an element, and the bare word "Rating" must be gone in both forms.
    std::vector<Case> cases = {
        { "attribute replaced in place",
            head + R"(<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="1" xmp:Label="Red"/>)" + tail,
            [](XMPPacketEditor& e) { return e.setSimple(property(xmpNS, "xmp", "Rating"), "4"); },
            R"(xmp:Rating="4" xmp:Label="Red"/>)", "xmp:Rating=\"1\"" },
        { "ordered array keeps its kind",
            head + R"(<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator><rdf:Seq><rdf:li>A</rdf:li></rdf:Seq></dc:creator></rdf:Description>)" + tail,
            [](XMPPacketEditor& e) { return e.setArray(property(dcNS, "dc", "creator"), { "B", "C & D" }, XMPPacketEditor::ArrayKind::Bag); },
            "<rdf:li>B</rdf:li>", "<rdf:Bag>" },
        { "other languages stay",
            head + R"(<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt><rdf:li xml:lang="x-default">Old</rdf:li><rdf:li xml:lang="fr">Vieux</rdf:li></rdf:Alt></dc:title></rdf:Description>)" + tail,
            [](XMPPacketEditor& e) { return e.setDefaultLanguageText(property(dcNS, "dc", "title"), "New <1>"); },
            R"(<rdf:li xml:lang="x-default">New &lt;1&gt;</rdf:li><rdf:li xml:lang="fr">Vieux</rdf:li>)", ">Old<" },
        { "a field goes into its struct beside the others",
            head + R"(<rdf:Description rdf:about="" xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"><Iptc4xmpCore:CreatorContactInfo rdf:parseType="Resource"><Iptc4xmpCore:CiAdrCity>Bonn</Iptc4xmpCore:CiAdrCity></Iptc4xmpCore:CreatorContactInfo></rdf:Description>)" + tail,
            [](XMPPacketEditor& e) { return e.setSimple(contactField("CiEmailWork"), "a@b.c"); },
            "<Iptc4xmpCore:CiAdrCity>Bonn</Iptc4xmpCore:CiAdrCity>\n<Iptc4xmpCore:CiEmailWork>a@b.c</Iptc4xmpCore:CiEmailWork>", "" },
        { "a struct written as attributes takes its field as one",
            head + R"(<rdf:Description rdf:about="" xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"><Iptc4xmpCore:CreatorContactInfo Iptc4xmpCore:CiAdrCity="Bonn"/></rdf:Description>)" + tail,
            [](XMPPacketEditor& e) { return e.setSimple(contactField("CiAdrCtry"), "DE"); },
            R"(Iptc4xmpCore:CiAdrCity="Bonn" Iptc4xmpCore:CiAdrCtry="DE"/>)", "" },
        { "a missing struct is made",
            head + R"(<rdf:Description rdf:about=""/>)" + tail,
            [](XMPPacketEditor& e) { return e.setSimple(contactField("CiAdrCity"), "Köln"); },
            "<Iptc4xmpCore:CiAdrCity>Köln</Iptc4xmpCore:CiAdrCity>", "" },
        { "a prefix bound elsewhere is not taken",
            head + R"(<rdf:Description rdf:about="" xmlns:dc="urn:other"><dc:title>Theirs</dc:title></rdf:Description>)" + tail,
            [](XMPPacketEditor& e) { return e.setArray(property(dcNS, "dc", "subject"), { "x" }, XMPPacketEditor::ArrayKind::Bag); },
            R"(xmlns:dc1="http://purl.org/dc/elements/1.1/")", "" },
        { "every copy of a removed property goes",
            head + R"(<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="2"/><rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/"><xmp:Rating>2</xmp:Rating><xmp:Label>Blue</xmp:Label></rdf:Description>)" + tail,
            [](XMPPacketEditor& e) { return e.remove(property(xmpNS, "xmp", "Rating")); },
            "<xmp:Label>Blue</xmp:Label>", "Rating" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        XMPPacketEditor editor;
        std::string reason;
        ASSERT_TRUE(editor.load(each.packet, reason)) << reason;
        ASSERT_TRUE(each.edit(editor));
        EXPECT_NE(editor.text().find(each.expectedPiece), std::string::npos) << editor.text();
        if (!each.absentPiece.empty())
            EXPECT_EQ(editor.text().find(each.absentPiece), std::string::npos) << editor.text();
        // The edited text must load again in a fresh editor, which catches a broken tag or an
        // undeclared prefix that the search for pieces would miss.
        XMPPacketEditor reread;
        EXPECT_TRUE(reread.load(editor.text(), reason)) << reason;
        // Nothing but white space may stand between the elements of the RDF.
        size_t end = editor.text().find("</rdf:Description>");
        // The end tag is 18 characters long, so the search starts just behind it. A packet whose
        // descriptions are all self-closed has no end tag and skips the check. Otherwise the tail
        // always follows, so a next character exists.
        if (end != std::string::npos) {
            size_t next = editor.text().find_first_not_of(" \t\r\n", end + 18);
            EXPECT_EQ(editor.text()[next], '<') << editor.text();
        }
    }
}

// A packet inside a file can be overwritten in place only while its length stays the same, so what
// an edit adds has to come out of the padding and what it removes has to go back into it.
TEST(XMPPacketEditorTest, APacketInAFileKeepsItsSizeWhileItsPaddingLasts)
{
    XMPPacketEditor editor;
    editor.loadNew(true);
    // Taken before the first edit. Both additions together must leave this size, and so must the
    // removal after them.
    size_t size = editor.text().size();
    ASSERT_TRUE(editor.setSimple(property(xmpNS, "xmp", "Rating"), "5"));
    ASSERT_TRUE(editor.setArray(property(dcNS, "dc", "subject"), { "a", "b" }, XMPPacketEditor::ArrayKind::Bag));
    EXPECT_EQ(editor.text().size(), size);
    ASSERT_TRUE(editor.remove(property(dcNS, "dc", "subject")));
    EXPECT_EQ(editor.text().size(), size);
    // The closing instruction stands behind the padding, so an edit that took too much would
    // damage it.
    EXPECT_NE(editor.text().find("<?xpacket end=\"w\"?>"), std::string::npos);
}

// Each packet must be turned away at load, before an edit could write into something the editor
// does not fully understand.
TEST(XMPPacketEditorTest, PacketsThatCannotBeEditedSafelyAreRefused)
{
    // The UTF-16 bytes are given with their length, 12, because the literal holds zero bytes:
    // without it the string would end at the first one and be a lone "<", which tests something
    // else. The two undeclared prefixes differ in depth: dc stands on a top-level property, q
    // inside a list item, where a reading of the top level alone would not meet it.
    const std::vector<std::pair<const char*, std::string>> refused = {
        { "not well-formed", "<x:xmpmeta><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description></rdf:RDF>" },
        { "UTF-16", std::string("<\0x\0:\0x\0m\0p\0", 12) },
        { "no RDF", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>" },
        { "a document type", "<!DOCTYPE x [<!ENTITY a \"b\">]><x/>" },
        { "an unknown entity", "<x:xmpmeta>&nope;</x:xmpmeta>" },
        { "a prefix not declared",
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description><dc:subject/></rdf:Description></rdf:RDF>" },
        { "a prefix not declared deep in a property",
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description xmlns:h=\"urn:h\"><h:steps>"
            "<rdf:Seq><rdf:li><q:operation/></rdf:li></rdf:Seq></h:steps></rdf:Description></rdf:RDF>" },
    };
    for (const auto& [name, packet] : refused) {
        XMPPacketEditor editor;
        std::string reason;
        EXPECT_FALSE(editor.load(packet, reason)) << name;
        // A refusal without a reason would leave the caller nothing to tell the user.
        EXPECT_FALSE(reason.empty()) << name;
    }
}

// A packet is read to its top-level properties, and below one only when an edit reaches into
// it: edits of every form into such properties land where they would in a whole read, a large
// property none names keeps its bytes, and the sources of what was not edited read alike in
// the packet before and after.
TEST(XMPPacketEditorTest, EditsReachIntoPropertiesReadOnlyWhenNamedAndKeepTheRest)
{
    // Three hundred struct items make a property much larger than the rest. No edit below names
    // it, so it stands for the content that must pass through untouched.
    std::string history = "<hist:steps><rdf:Seq>";
    for (int step = 0; step < 300; ++step)
        history += "<rdf:li rdf:parseType=\"Resource\"><hist:operation>exposure</hist:operation><hist:number>"
            + std::to_string(step) + "</hist:number></rdf:li>";
    history += "</rdf:Seq></hist:steps>";
    // Each edited property has another form: the rating is an attribute, the rights a language
    // alternative whose default stands second, the subject a bag, and the contact info a struct
    // with two fields of which one is edited.
    const std::string packet = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                               R"(<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/")"
                               R"( xmlns:hist="urn:history" xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/" xmp:Rating="2">)"
        + history
        + R"(<dc:rights><rdf:Alt><rdf:li xml:lang="fr">Droits</rdf:li><rdf:li xml:lang="x-default">Old</rdf:li></rdf:Alt></dc:rights>)"
          R"(<dc:subject><rdf:Bag><rdf:li>sea</rdf:li></rdf:Bag></dc:subject>)"
          R"(<Iptc4xmpCore:CreatorContactInfo rdf:parseType="Resource"><Iptc4xmpCore:CiAdrCity>Oslo</Iptc4xmpCore:CiAdrCity>)"
          R"(<Iptc4xmpCore:CiEmailWork>old@example.org</Iptc4xmpCore:CiEmailWork></Iptc4xmpCore:CreatorContactInfo>)"
          R"(</rdf:Description></rdf:RDF></x:xmpmeta>)";
    XMPPacketEditor editor;
    std::string reason;
    ASSERT_TRUE(editor.load(packet, reason)) << reason;
    // The four edits run on one editor without a reload, so each has to find its place in a text
    // whose offsets the earlier ones have moved.
    ASSERT_TRUE(editor.setSimple(property(xmpNS, "xmp", "Rating"), "5"));
    ASSERT_TRUE(editor.setDefaultLanguageText(property(dcNS, "dc", "rights"), "New"));
    ASSERT_TRUE(editor.setArray(property(dcNS, "dc", "subject"), { "sea", "boat" }, XMPPacketEditor::ArrayKind::Bag));
    ASSERT_TRUE(editor.setSimple(contactField("CiEmailWork"), "new@example.org"));

    const std::string& text = editor.text();
    EXPECT_NE(text.find(history), std::string::npos) << "the history keeps its bytes";
    for (const char* piece : { "xmp:Rating=\"5\"", "<rdf:li xml:lang=\"fr\">Droits</rdf:li><rdf:li xml:lang=\"x-default\">New</rdf:li>",
             "<rdf:li>boat</rdf:li>", "<Iptc4xmpCore:CiAdrCity>Oslo</Iptc4xmpCore:CiAdrCity>",
             "<Iptc4xmpCore:CiEmailWork>new@example.org</Iptc4xmpCore:CiEmailWork>" })
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in\n" << text;
    EXPECT_EQ(text.find("Old"), std::string::npos);
    EXPECT_EQ(text.find("old@example.org"), std::string::npos);

    // The struct's fields are listed, the one not written alike before and after.
    XMPPacketEditor::Sources before = editor.propertySourcesOf(editor.original());
    // Read from the edited text, while the line before reads the packet as it was loaded. Both go
    // through the same editor, so the two sets of keys can be compared directly.
    XMPPacketEditor::Sources after = editor.propertySources();
    // A struct field's key is the struct's key, a slash and the field's key, each with its
    // namespace. The city is the field next to the edited one, so its source must be the same in
    // both.
    std::string city = std::string(coreNS) + " CreatorContactInfo/" + coreNS + " CiAdrCity";
    ASSERT_EQ(before.count(city), 1u);
    ASSERT_EQ(after.count(city), 1u);
    EXPECT_EQ(before.find(city)->second, after.find(city)->second);
    std::string steps = "urn:history steps";
    ASSERT_EQ(after.count(steps), 1u);
    // A property's source is its whole element, from start tag to end tag, not only its value.
    EXPECT_EQ(after.find(steps)->second, history);
    // The original stays the loaded packet after all four edits. If it followed them, the
    // comparison of sources above would compare the new text with itself.
    EXPECT_EQ(editor.original(), packet);
}
