#pragma once

#include <memory>
#include <vector>

namespace orvel {

class CatalogueSearchIndex;
class Dictionary;
class MediaBrowserFile;
struct MediaFileFindConditionBlock;

// A condition list made ready once for testing many items, as a search or a smart group does:
// each condition's field is chosen once, and a text the catalogue interns (user and record
// fields, the type name) is tested once per distinct value, not once per item. Answers exactly
// as MediaBrowserFile::testAgainstConditionList. The blocks and the keyword cache (may be
// null) must outlive the test, and the blocks stay unchanged meanwhile; one thread at a time.
// With a search index (may be null, else current and outliving the test), the conditions it
// answers are answered for all its items at once, and the items it holds take their answers.
class MediaFileConditionTest {
public:
    MediaFileConditionTest(const std::vector<MediaFileFindConditionBlock>& blocks, Dictionary* keywordCache,
        const CatalogueSearchIndex* index = nullptr);
    ~MediaFileConditionTest();
    MediaFileConditionTest(const MediaFileConditionTest&) = delete;
    MediaFileConditionTest& operator=(const MediaFileConditionTest&) = delete;

    // False when the item has no record. An item the index answers for whole is decided
    // without loading its record.
    bool test(MediaBrowserFile& item);

    // Whether the index answers every condition, so that `testIndexed` decides an item it holds
    // by its id alone, without reading the item or its record.
    bool answersByID() const;
    bool testIndexed(int urlID);

    struct Compiled;

private:
    std::unique_ptr<Compiled> m_compiled;
};

} // namespace orvel
