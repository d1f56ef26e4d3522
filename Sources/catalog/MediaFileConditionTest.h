#pragma once

#include <memory>
#include <vector>

namespace orvel {

class Dictionary;
class MediaBrowserFile;
struct MediaFileFindConditionBlock;

// A condition list made ready once for testing many items, as a search or a smart group does:
// each condition's field is chosen once, and a text the catalogue interns (user and record
// fields, the type name) is tested once per distinct value, not once per item. Answers exactly
// as MediaBrowserFile::testAgainstConditionList. The blocks and the keyword cache (may be
// null) must outlive the test, and the blocks stay unchanged meanwhile; one thread at a time.
class MediaFileConditionTest {
public:
    MediaFileConditionTest(const std::vector<MediaFileFindConditionBlock>& blocks, Dictionary* keywordCache);
    ~MediaFileConditionTest();
    MediaFileConditionTest(const MediaFileConditionTest&) = delete;
    MediaFileConditionTest& operator=(const MediaFileConditionTest&) = delete;

    // False when the item has no record.
    bool test(MediaBrowserFile& item);

    struct Compiled;

private:
    std::unique_ptr<Compiled> m_compiled;
};

} // namespace orvel
