// The edits journal's folder as a start after a kill reads it: one command file and, beside it,
// the note of the edits that reached their files (the first part of the input). Each command
// read back has its edits' texts taken as the store takes them and is recorded again as the
// replay records it; what was recorded must read back as the same command.
#include "FuzzInputParts.h"

#include "metadata/EditsJournal.h"
#include "metadata/JournalBytes.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/RatingEdit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

const char* const commandName = "0000000000000001-00000000.edits";

bool sameCommand(const EditsJournal::Command& a, const EditsJournal::Command& b)
{
    if (a.madeAt != b.madeAt || a.edits.size() != b.edits.size())
        return false;
    for (size_t index = 0; index < a.edits.size(); ++index)
        if (a.edits[index].path != b.edits[index].path || a.edits[index].values != b.edits[index].values)
            return false;
    return true;
}

// The texts the store takes: a keyword list edit goes onto the words a record holds.
void takeTexts(const EditsJournal::Command& command)
{
    const std::vector<String> held = KeywordListEdit::wordsOf(String("sea;boats"));
    for (const EditsJournal::Edit& edit : command.edits)
        for (const auto& [field, value] : edit.values) {
            if (!value)
                continue;
            if (field == RatingEdit::editField)
                RatingEdit::ofText(*value);
            else if (KeywordListEdit::listFieldOf(field))
                KeywordListEdit::ofText(*value).appliedTo(held);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const fs::path root = newFuzzFolder();
    if (root.empty())
        return 0;
    auto parts = splitInput(bytes, size, 2);
    const fs::path folder = root / "Commands";
    const std::string name(commandName);
    if (!holdFolder(folder, { { name + ".written", parts[0], false }, { name, parts[1], true } }))
        return 0;
    EditsJournal::open(String(folder.c_str()));
    for (EditsJournal::Command& left : EditsJournal::takeLeft()) {
        takeTexts(left);
        EditsJournal::Command again = left;
        again.file = String();
        if (!EditsJournal::record(again))
            continue;
        EditsJournal::forget(left);
        std::string recorded;
        std::optional<EditsJournal::Command> read = JournalBytes::readWhole(again.file, 1LL << 30, recorded)
            ? EditsJournal::decode(recorded)
            : std::nullopt;
        if (!read || !sameCommand(*read, left)) {
            std::fprintf(stderr, "==fuzz== a command recorded again reads back otherwise\n");
            std::abort();
        }
    }
    // The command recorded again is done with, as once its files hold it: the journal keeps
    // nothing from one input to the next.
    EditsJournal::overtaken(0);
    return 0;
}
