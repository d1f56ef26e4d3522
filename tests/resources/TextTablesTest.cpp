/*
 * Checks the three translation tables against one another and against a handful of fixed texts.
 * The slot number is the only key, so English serves as the reference and the same slot in French
 * and German must match it in emptiness, placeholders, trailing space and product name. The
 * helpers reduce a text to something that can be compared, and the first test proves them on
 * hand-made input. Slots from usedSlotCount on hold null, so loops that turn a slot into a
 * string_view stop short of them.
 */
#include "resources/TextTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace orvel;

namespace {

struct Table {
    const char* name;
    const char* const* texts;
};

const Table tables[] = {
    { "English", englishTranslateTable },
    { "French", frenchTranslateTable },
    { "German", germanTranslateTable },
};

// Slots 0 to 604 hold a string, possibly empty; those from 605 up to textTableSlotCount hold null.
constexpr int usedSlotCount = 605;
// The other 605 - 558 = 47 used slots hold an empty string in every language.
constexpr int textCount = 558; // slots that something reads

// Placeholders are upper-case ASCII words in angle brackets; "<Multiple Values>" is an
// ordinary text.
std::vector<std::string> placeholdersOf(std::string_view text)
{
    std::vector<std::string> found;
    for (size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
        size_t end = open + 1;
        while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z')
            ++end;
        // At least one letter is needed, with the closing bracket right after the letters: "<>"
        // gives nothing, and in "<Multiple Values>" the scan stops at the 'u', which is not '>'.
        if (end > open + 1 && end < text.size() && text[end] == '>')
            found.emplace_back(text.substr(open, end - open + 1));
    }
    // Translations may order their words differently, so the list is sorted; duplicates stay, so a
    // placeholder used twice must be used twice everywhere.
    std::sort(found.begin(), found.end());
    return found;
}

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uint32_t codePoint = 0;
        // The lowest code point that needs this many bytes; a smaller result means an overlong
        // form.
        uint32_t smallest = 0;
        if ((byte & 0xE0) == 0xC0) {
            length = 2, codePoint = byte & 0x1F, smallest = 0x80;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3, codePoint = byte & 0x0F, smallest = 0x800;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4, codePoint = byte & 0x07, smallest = 0x10000;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // text never indexes past it.
        if (i + length > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 << 6 | 0x29 = 0xE9.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool endsWith(std::string_view text, char c)
{
    return !text.empty() && text.back() == c;
}

size_t countOf(std::string_view text, std::string_view word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(TextTablesTest, ValidatorsCatchBrokenInput)
{
    // The literal is split because a hex escape takes every hex digit after it, and the 'e' of
    // "es" is one.
    EXPECT_TRUE(isValidUTF8("M\xC3\xA9tadonn\xC3\xA9" "es"));
    // In turn: a lead byte without its continuation, 0x2F spelt in two bytes, the surrogate
    // U+D800, and a continuation byte with no lead.
    EXPECT_FALSE(isValidUTF8("\xC3"));
    EXPECT_FALSE(isValidUTF8("\xC0\xAF"));
    EXPECT_FALSE(isValidUTF8("\xED\xA0\x80"));
    EXPECT_FALSE(isValidUTF8("\xA9"));
    EXPECT_EQ(placeholdersOf("<X> frames of <TOTAL>"), (std::vector<std::string> { "<TOTAL>", "<X>" }));
    EXPECT_TRUE(placeholdersOf("<Multiple Values>").empty());
}

TEST(TextTablesTest, OnlyTheLastThreeSlotsAreNull)
{
    for (const Table& table : tables) {
        for (int slot = 0; slot < textTableSlotCount; ++slot) {
            if (slot < usedSlotCount)
                EXPECT_NE(table.texts[slot], nullptr) << table.name << " slot " << slot;
            else
                EXPECT_EQ(table.texts[slot], nullptr) << table.name << " slot " << slot;
        }
    }
}

TEST(TextTablesTest, EveryTextIsValidUTF8)
{
    for (const Table& table : tables) {
        // A string_view cannot be built from null, hence the bound of usedSlotCount rather than
        // textTableSlotCount.
        for (int slot = 0; slot < usedSlotCount; ++slot)
            EXPECT_TRUE(isValidUTF8(table.texts[slot])) << table.name << " slot " << slot;
    }
}

TEST(TextTablesTest, SlotsAgreeAcrossLanguages)
{
    int emptySlots = 0;
    for (int slot = 0; slot < usedSlotCount; ++slot) {
        std::string_view english = englishTranslateTable[slot];
        emptySlots += english.empty();
        for (const Table& table : tables) {
            std::string_view text = table.texts[slot];
            EXPECT_EQ(text.empty(), english.empty()) << table.name << " slot " << slot;
            EXPECT_EQ(placeholdersOf(text), placeholdersOf(english)) << table.name << " slot " << slot;
            EXPECT_EQ(endsWith(text, ' '), endsWith(english, ' ')) << table.name << " slot " << slot;
            EXPECT_EQ(countOf(text, "Quillframe"), countOf(english, "Quillframe")) << table.name << " slot " << slot;
            EXPECT_EQ(text.find("Quicktime"), std::string_view::npos) << table.name << " slot " << slot;
        }
    }
    // Counted in English only; the emptiness check above carries the figure over to the other
    // languages.
    EXPECT_EQ(emptySlots, usedSlotCount - textCount);
}

TEST(TextTablesTest, TrailingLineFeedsAgreeExceptTheTwoKnownRows)
{
    // German slot 5 drops the English line feed and French slot 450 adds one; both stand as
    // they always have.
    for (int slot = 0; slot < usedSlotCount; ++slot) {
        bool english = endsWith(englishTranslateTable[slot], '\n');
        bool french = endsWith(frenchTranslateTable[slot], '\n');
        bool german = endsWith(germanTranslateTable[slot], '\n');
        // The exceptions are asserted rather than skipped, so the test also fails if slot 450
        // loses its French line feed or slot 5 gains a German one.
        EXPECT_EQ(french, slot == 450 ? true : english) << "slot " << slot;
        EXPECT_EQ(german, slot == 5 ? false : english) << "slot " << slot;
    }
}

// Fixed points along the tables: an entry inserted or lost shifts the slots after it, which the
// checks between languages miss if all three tables shift alike.
TEST(TextTablesTest, KnownTexts)
{
    struct Row {
        int slot;
        const char* english;
        const char* french;
        const char* german;
    };
    const Row rows[] = {
        { 0, "Metadata", "Métadonnées", "Metadaten" },
        { 5, "Metadata Update Results\n", "Les résultats de la mise à jour des métadonnées\n",
            "Metadaten Resultate aktualisieren" },
        { 23, "About <APPNAME>", "A propos de <APPNAME>", "Über <APPNAME>" },
        { 76, "<Multiple Values>", "<Valeurs Multiples>", "<Mehrfache Werte>" },
        { 187, "English", "Anglais", "Englisch" },
        { 224, "French", "Français", "Französisch" },
        { 296, "German", "Allemand", "Deutsch" },
        { 290, "Language (*)", "Langage (*)", "Sprache (*)" },
        { 450, "Move Error", "Erreur de déplacement\n", "Fehler beim Verschieben" },
        { 457, "Undo <DESC>", "Annuler <DESC>", "Widerrufen <DESC>" },
        { 541, "The file \"<NAME>\" has been modified. Do you want to save changes ?",
            "Le fichier \"<NAME>\" a été modifié, voulez vous le sauver ?",
            "Die Datei \"<NAME>\" wurde modifiziert, möchten Sie die Änderungen sichern ?" },
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(englishTranslateTable[row.slot], row.english) << "slot " << row.slot;
        EXPECT_STREQ(frenchTranslateTable[row.slot], row.french) << "slot " << row.slot;
        EXPECT_STREQ(germanTranslateTable[row.slot], row.german) << "slot " << row.slot;
    }

    const std::pair<int, const char*> english[] = {
        { 1, "About Quillframe" },
        { 13, "The file <FILE> cannot be open." },
        { 15, "Import File Without Extension As Movie" },
        { 42, "When set, try to import file without extension as a movie" },
        { 245, "Cannot create directory: " },
        { 250, "Open With " },
        { 281, "The following files could not be copied :\n" },
        { 545, "Do you really want to delete the catalog \"<NAME>\" ?" },
        { 554, "<X> frames of <TOTAL>" },
        { 589, "Converting Calagog..." },
        { 604, "Online Video Tutorials..." },
    };
    for (const auto& [slot, text] : english)
        EXPECT_STREQ(englishTranslateTable[slot], text) << "slot " << slot;

    // EXPECT_STREQ tells null from an empty string, so these slots must hold a real "" and not
    // null.
    for (int slot : { 9, 14, 26, 95, 476, 477 })
        EXPECT_STREQ(englishTranslateTable[slot], "") << "slot " << slot;
}

TEST(TextTablesTest, CreditLinesNameTheLibraries)
{
    for (const Table& table : tables) {
        EXPECT_NE(std::string_view(table.texts[142]).find("LibRaw"), std::string_view::npos) << table.name;
        EXPECT_NE(std::string_view(table.texts[261]).find("FreeImage"), std::string_view::npos) << table.name;
    }
}
