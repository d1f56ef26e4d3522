/*
 * Keeps a tree of keyword entries in which a parent owns its child list, two sets of child keys
 * and a cache of used numbers. linkTo and unlink change these together, so an entry's key may
 * change only while it is unlinked. Raw text goes through prepareWord, which settles word, kind
 * and key before linking; stored words bypass it. Linking may still number the word to keep
 * sibling keys unique, and testKeywordList then answers from the key sets alone.
 */
#include "thesaurus/MBThesaurusEntry.h"

#include "thesaurus/MBThesaurus.h"

#include <algorithm>
#include <string>

namespace orvel {

namespace {

class MBThesaurusEntryFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    // The entry handed out already holds its own reference, taken in the constructor.
    Object* newObject() override { return new MBThesaurusEntry; }
};

MBThesaurusEntryFactory thesaurusEntryFactory { "thesaurusEntry", MBThesaurusEntry::classTypeAsID() };

bool foldedEqual(const String& a, const String& b)
{
    // Folding works unit by unit, so texts of different length cannot match; the test also keeps
    // the loop inside b.
    if (a.length() != b.length())
        return false;
    for (int i = 0; i < a.length(); ++i) {
        if (String::foldedUnit(a.unitAt(i)) != String::foldedUnit(b.unitAt(i)))
            return false;
    }
    return true;
}

bool enclosedBy(const String& text, uint16_t open, uint16_t close)
{
    // The length test also covers prepareWord's second call, where "[]" has already become an
    // empty word.
    return text.length() >= 2 && text.unitAt(0) == open && text.unitAt(text.length() - 1) == close;
}

String numbered(const String& word, int number)
{
    return String(word, String((" - " + std::to_string(number)).c_str()));
}

} // namespace

MBThesaurusEntry::MBThesaurusEntry()
{
    // The entry's own reference, the one the tree keeps once it is linked: a floating
    // object would die at the first retain and release of anyone who looks at it.
    retain();
}

// During construction the virtual calls reach this class's prepareWord and linkTo, not a
// subclass's override.
MBThesaurusEntry::MBThesaurusEntry(const String& text, MBThesaurusEntry* parent)
    : MBThesaurusEntry()
{
    m_word = text;
    prepareWord();
    linkTo(parent);
}

// Does not remove the entry from a parent's child list, so a linked entry must be detached before
// its last reference goes.
MBThesaurusEntry::~MBThesaurusEntry()
{
    releaseChildren();
    if (m_formerParent)
        m_formerParent->release();
}

void MBThesaurusEntry::prepareWord()
{
    MBThesaurusEntry* linkedParent = m_parent;
    // unlink erases the parent's set entries by m_key, so it has to run while the old key is still
    // there.
    if (linkedParent)
        unlink();

    m_word.replace("/", "\\");
    m_word.replace(";", ",");
    m_flags = plainKeyword;
    // A lone "[" or "{" is a word; "[]" and "{}" are a category and a synonym with no word.
    if (m_word.length() > 1) {
        if (enclosedBy(m_word, '[', ']')) {
            m_flags = category;
            m_word = m_word.subString(1, m_word.length() - 1);
        }
        // Tests the word already stripped above, so "[{x}]" ends as a synonym with the word x.
        if (enclosedBy(m_word, '{', '}')) {
            m_flags = synonym;
            m_word = m_word.subString(1, m_word.length() - 1);
        }
    }
    m_key = MBThesaurus::stringToKey(m_word);

    if (linkedParent)
        linkTo(linkedParent);
}

void MBThesaurusEntry::setWord(const String& text, bool keepFlags)
{
    int formerFlags = m_flags;
    MBThesaurusEntry* linkedParent = m_parent;
    // Unlinking here leaves prepareWord no parent to link back to, so the entry is linked once,
    // after its kind is final.
    if (linkedParent)
        unlink();
    m_word = text;
    prepareWord();
    // Must precede linkTo, which files the key by kind: a synonym renamed to "[y]" stays a synonym
    // with the word y.
    if (keepFlags)
        m_flags = formerFlags;
    if (linkedParent)
        linkTo(linkedParent);
}

bool MBThesaurusEntry::linkTo(MBThesaurusEntry* newParent)
{
    if (newParent && contains(newParent))
        return false;
    // Done before the word is chosen: moved under its own parent, "Paris" would otherwise collide
    // with its own key and become "Paris - 2".
    unlink();
    if (newParent) {
        m_word = freeWordUnder(newParent, m_key);
        m_parent = newParent;
        newParent->m_children.push_back(this);
        newParent->m_childKeys.insert(m_key);
        if (!isSynonym())
            newParent->m_nonSynonymChildKeys.insert(m_key);
    }
    // The former parent is forgotten even when newParent is null, whereas a plain unlink remembers
    // it.
    if (m_formerParent) {
        m_formerParent->release();
        m_formerParent = nullptr;
    }
    return true;
}

// The entry's word if the parent has no child of that key, else the word numbered with the
// lowest number from 2 that is free, with the key of what it gives. Always numbered from the
// entry's own word, never from an earlier candidate.
String MBThesaurusEntry::freeWordUnder(MBThesaurusEntry* parent, int& key) const
{
    int wordKey = MBThesaurus::stringToKey(m_word);
    key = wordKey;
    if (!parent->m_childKeys.count(wordKey))
        return m_word;
    if (!parent->m_lastNumbers)
        parent->m_lastNumbers = std::make_unique<std::unordered_map<int, int>>();
    // A first repeat finds 0 here and starts at 2; after 2 is given, the next starts at 3.
    int& last = (*parent->m_lastNumbers)[wordKey];
    int number = std::max(last + 1, 2);
    String candidate = numbered(m_word, number);
    // The cached number is only a starting point: if "Paris - 2" was typed by hand, the first
    // repeat of "Paris" gets 3. The condition also leaves the key of the returned candidate in
    // `key`.
    while (parent->m_childKeys.count(key = MBThesaurus::stringToKey(candidate)))
        candidate = numbered(m_word, ++number);
    last = number;
    return candidate;
}

void MBThesaurusEntry::unlink()
{
    if (!m_parent)
        return;
    if (m_parent != m_formerParent) {
        if (m_formerParent)
            m_formerParent->release();
        m_formerParent = m_parent;
        m_formerParent->retain();
    }
    // Erasing by key is enough because linkTo gives no two siblings the same key.
    m_parent->m_childKeys.erase(m_key);
    m_parent->m_nonSynonymChildKeys.erase(m_key);
    // The leaving entry may free a low number, so the next repeat searches from 2 again.
    m_parent->m_lastNumbers.reset();
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    m_parent = nullptr;
}

void MBThesaurusEntry::sort()
{
    std::sort(m_children.begin(), m_children.end(), compareMBThesaurusEntry);
}

bool MBThesaurusEntry::compareMBThesaurusEntry(const MBThesaurusEntry* a, const MBThesaurusEntry* b)
{
    // True exactly when a is the non-synonym of the two, which puts it first.
    if (a->isSynonym() != b->isSynonym())
        return !a->isSynonym();
    return a->m_word.isSmallerAlphaNumeric(b->m_word);
}

MBThesaurusEntry* MBThesaurusEntry::findSubEntryByString(const String& text) const
{
    int index = findSubEntryIndexByString(text);
    return index < 0 ? nullptr : m_children[size_t(index)];
}

int MBThesaurusEntry::findSubEntryIndexByString(const String& text) const
{
    // Compares the words themselves, not keys. The index found goes stale once the children are
    // sorted or one is unlinked.
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (foldedEqual(m_children[i]->m_word, text))
            return int(i);
    }
    return -1;
}

MBThesaurusEntry* MBThesaurusEntry::clone() const
{
    auto* copy = new MBThesaurusEntry;
    // Copied directly, not through prepareWord, so brackets within a word are not read as markers
    // again.
    copy->m_word = m_word;
    copy->m_flags = m_flags;
    copy->m_key = m_key;
    for (const MBThesaurusEntry* child : m_children) {
        MBThesaurusEntry* childCopy = child->clone();
        // Sibling keys are unique in the source, so no copy is renumbered; linking rebuilds the
        // key sets in the same child order.
        childCopy->linkTo(copy);
        childCopy->release();
    }
    // The result has two references: its own, which passes to the tree on linking, and the
    // caller's, which the loop above drops for each child.
    copy->retain();
    return copy;
}

void MBThesaurusEntry::removeAll()
{
    releaseChildren();
}

// Avoids unlink, which would make each child retain this entry as its former parent, even while it
// is being destroyed.
void MBThesaurusEntry::releaseChildren()
{
    std::vector<MBThesaurusEntry*> children;
    children.swap(m_children);
    m_childKeys.clear();
    m_nonSynonymChildKeys.clear();
    m_lastNumbers.reset();
    for (MBThesaurusEntry* child : children) {
        // A child referenced elsewhere outlives this call and must not point to a parent that may
        // be gone.
        child->m_parent = nullptr;
        child->release();
    }
}

bool MBThesaurusEntry::childMatches(const std::set<int>& keys, const std::set<int>& childKeys) const
{
    return std::any_of(keys.begin(), keys.end(), [&](int key) { return childKeys.count(key) != 0; });
}

// Each level checks its children's keys through its own sets, so the recursion passes testSelf as
// false.
bool MBThesaurusEntry::testKeywordList(const std::set<int>& keys, bool testSelf, int mode) const
{
    if (keys.empty())
        return false;
    bool withoutSynonyms = mode & (hierarchy | singleLevel);
    if (testSelf) {
        if (keys.count(m_key) && (!withoutSynonyms || !isSynonym()))
            return true;
        // Only synonym children count here: for "Car" with the synonym "Auto" and the keyword
        // "Truck" below it, an item with "Auto" matches and one with only "Truck" does not.
        if (mode & singleLevelAndSynonyms) {
            return std::any_of(keys.begin(), keys.end(),
                [&](int key) { return m_childKeys.count(key) && !m_nonSynonymChildKeys.count(key); });
        }
        if (mode & singleLevel)
            return false;
    }
    if (childMatches(keys, withoutSynonyms ? m_nonSynonymChildKeys : m_childKeys))
        return true;
    // Single-level modes stay on the level they were asked about.
    if (mode & (singleLevelAndSynonyms | singleLevel))
        return false;
    // Synonym children are entered too: in hierarchy mode their own keywords still match.
    return std::any_of(m_children.begin(), m_children.end(),
        [&](const MBThesaurusEntry* child) { return child->testKeywordList(keys, false, mode); });
}

bool MBThesaurusEntry::setStoredWord(const String& storedWord, int kind)
{
    if (kind != plainKeyword && kind != category && kind != synonym)
        return false;
    // No parent's key sets are updated here, hence the need for an unlinked entry. A rejected kind
    // leaves the entry unchanged.
    m_word = storedWord;
    m_flags = kind;
    m_key = MBThesaurus::stringToKey(m_word);
    return true;
}

bool MBThesaurusEntry::contains(const MBThesaurusEntry* other) const
{
    // Climbs from `other` to the root, so the cost is its depth, not the subtree's size; null
    // gives false.
    for (const MBThesaurusEntry* entry = other; entry; entry = entry->m_parent) {
        if (entry == this)
            return true;
    }
    return false;
}

// prepareWord reads the markers back: "[Places]" becomes the category Places again.
String MBThesaurusEntry::markedWord() const
{
    if (isCategory())
        return String(String("["), String(m_word, String("]")));
    if (isSynonym())
        return String(String("{"), String(m_word, String("}")));
    return m_word;
}

String MBThesaurusEntry::asString() const
{
    return m_word;
}

String MBThesaurusEntry::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID MBThesaurusEntry::typeAsID() const
{
    return classTypeAsID();
}

String MBThesaurusEntry::classTypeAsString()
{
    return "thesaurusEntry";
}

} // namespace orvel
