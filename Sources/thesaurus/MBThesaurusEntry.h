#pragma once

#include "core/Object.h"
#include "core/String.h"

#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace orvel {

// One node of the keyword thesaurus: a plain keyword, a category grouping keywords, or a
// synonym standing beside the keyword it belongs to. Each entry knows the key of its word
// (MBThesaurus::stringToKey) and the keys of its direct children, so that matching an item's
// keywords is a matter of set lookups, never of comparing texts.
//
// No operation locks: callers that change entries hold the thesaurus's tree lock for writing,
// callers that only read hold it for reading.
//
// References: a new entry holds one reference on itself, which the tree keeps once the entry
// is linked. `linkTo` takes none and `unlink` drops none: whoever unlinks an entry (an undo
// step, a drag, the clipboard) owns that reference until the next `linkTo` gives it back.
class MBThesaurusEntry : public Object {
public:
    enum Kind : int {
        plainKeyword = 0,
        category = 1,
        synonym = 2,
    };

    // Search modes of `testKeywordList`; 0 acts as hierarchyAndSynonyms.
    enum MatchMode : int {
        hierarchyAndSynonyms = 1,
        hierarchy = 2,
        singleLevelAndSynonyms = 4,
        singleLevel = 8,
    };

    // The deepest an entry may lie below the root: the readers of the file and text forms
    // refuse to build deeper trees, whose recursive walks would exhaust the stack.
    static constexpr int maxDepth = 1024;

    // An empty word (key 0 until one is set), a plain keyword, unlinked.
    MBThesaurusEntry();
    // Prepares the text as a word (markers, "/" and ";") and links the entry under `parent`;
    // a null parent leaves it unlinked.
    MBThesaurusEntry(const String& text, MBThesaurusEntry* parent);
    ~MBThesaurusEntry() override;

    MBThesaurusEntry(const MBThesaurusEntry&) = delete;
    MBThesaurusEntry& operator=(const MBThesaurusEntry&) = delete;

    // Turns the raw text in `word` into a word: "/" becomes "\" and ";" becomes "," (paths use
    // them), "[x]" makes a category and "{x}" a synonym of the word x, then the key follows.
    // A linked entry is taken out and put back, so that its parent's key sets stay right.
    virtual void prepareWord();
    // Renames; with `keepFlags` the markers of the text are stripped but the kind stays. A
    // linked entry ends last among its siblings, numbered when one of them has the new word.
    virtual void setWord(const String& text, bool keepFlags);
    // Appends the entry to the children of `newParent` (null only unlinks). A word that a new
    // sibling has already is numbered: "Paris", "Paris - 2", "Paris - 3". False, with nothing
    // changed, when `newParent` is the entry itself or lies inside its subtree.
    virtual bool linkTo(MBThesaurusEntry* newParent);
    // Detaches the entry from its parent and remembers the parent in `formerParent`.
    virtual void unlink();
    // Orders the direct children by `compareMBThesaurusEntry`; equal ones in no set order.
    virtual void sort();
    // Words and categories before synonyms, then the natural order of the words.
    static bool compareMBThesaurusEntry(const MBThesaurusEntry* a, const MBThesaurusEntry* b);

    // The first child whose word matches the text with case and lower-case Latin-1 accents
    // folded; no reference is taken. Null, or -1, when none does.
    virtual MBThesaurusEntry* findSubEntryByString(const String& text) const;
    virtual int findSubEntryIndexByString(const String& text) const;

    // An unlinked copy of the entry and its subtree, with a reference for the caller.
    MBThesaurusEntry* clone() const override;
    // Detaches and releases every child.
    virtual void removeAll();

    // Whether an item carrying these keyword keys matches the entry in the mode (MatchMode).
    virtual bool testKeywordList(const std::set<int>& keys, bool testSelf, int mode) const;

    // For the readers of the stored forms: the word exactly as stored, with its kind, on an
    // unlinked entry. False for a kind that is none of the three.
    bool setStoredWord(const String& storedWord, int kind);

    const String& word() const { return m_word; }
    int key() const { return m_key; }
    int flags() const { return m_flags; }
    bool isCategory() const { return m_flags == category; }
    bool isSynonym() const { return m_flags == synonym; }
    MBThesaurusEntry* parent() const { return m_parent; }
    MBThesaurusEntry* formerParent() const { return m_formerParent; }
    const std::vector<MBThesaurusEntry*>& children() const { return m_children; }
    const std::set<int>& childKeys() const { return m_childKeys; }
    const std::set<int>& nonSynonymChildKeys() const { return m_nonSynonymChildKeys; }
    // Whether `other` is this entry or lies below it.
    bool contains(const MBThesaurusEntry* other) const;
    // The word with its marker: "[word]" for a category, "{word}" for a synonym.
    String markedWord() const;

    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("THET"); }

private:
    bool childMatches(const std::set<int>& keys, const std::set<int>& childKeys) const;
    void releaseChildren();
    String freeWordUnder(MBThesaurusEntry* parent, int& key) const;

    String m_word;
    int m_key { 0 };
    int m_flags { plainKeyword };
    MBThesaurusEntry* m_parent { nullptr };
    // Counted, so that a parent taken out of the tree lives while a child may go back under it.
    MBThesaurusEntry* m_formerParent { nullptr };
    std::vector<MBThesaurusEntry*> m_children;
    std::set<int> m_childKeys;
    std::set<int> m_nonSynonymChildKeys;
    // By a repeated word's key, the last number a child of that word was given: every number
    // from 2 up to it is taken until a child leaves, so a long run of the same word is not
    // numbered from 2 each time. Made at the first repeat.
    std::unique_ptr<std::unordered_map<int, int>> m_lastNumbers;
};

} // namespace orvel
