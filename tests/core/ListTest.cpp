/*
 * Checks List mainly through the retain counts of its elements: each position that holds an object
 * accounts for one retain, and taking it out gives that retain back. Tests that read a count after
 * a removal first take a retain of their own, which keeps the object alive, and release it at the
 * end. Further tests cover order, indices out of range, text form, use from several threads and
 * creation by type.
 */
#include "core/Integer.h"
#include "core/List.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace orvel;

namespace {

// A list of new Integers 0..count-1, each held only by the list.
List* makeNumbers(int count)
{
    // The list is handed over without a retain, so the caller's single release() ends it.
    auto* list = new List;
    for (int i = 0; i < count; ++i)
        list->add(new Integer(i));
    return list;
}

long long valueAt(const List& list, int index)
{
    // The cast is unchecked, so the list must hold Integers. Reading without a retain leaves the
    // counts under test as they were.
    return static_cast<Integer*>(list.objectAtPosNoRetain(index))->value();
}

std::vector<long long> values(const List& list)
{
    std::vector<long long> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(valueAt(list, i));
    return out;
}

} // namespace

TEST(List, AddedObjectsAreRetainedOnceAndReleasedOnRemoval)
{
    List list;
    auto* element = new Integer(7);
    list.add(element);
    EXPECT_EQ(element->retainCount(), 1);

    // objectAtPos hands out a retain that the caller must release, unlike objectAtPosNoRetain
    // below.
    Object* handedOut = list.objectAtPos(0);
    EXPECT_EQ(handedOut, element);
    EXPECT_EQ(element->retainCount(), 2);
    handedOut->release();

    EXPECT_EQ(list.objectAtPosNoRetain(0), element);
    EXPECT_EQ(element->retainCount(), 1);

    element->retain();
    list.remove(0);
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(element->retainCount(), 1);
    element->release();
}

TEST(List, IndicesOutsideTheRangeChangeNothing)
{
    List& list = *makeNumbers(3);
    auto* spare = new Integer(99);
    spare->retain();

    EXPECT_EQ(list.objectAtPos(-1), nullptr);
    EXPECT_EQ(list.objectAtPos(3), nullptr);
    list.remove(3);
    list.remove(-1);
    list.replace(3, spare);
    // With three elements, 4 is out of range but 3 is not: inserting at the length appends, as
    // shown below.
    list.insert(4, spare);
    list.insert(-1, spare);
    EXPECT_EQ(values(list), (std::vector<long long> { 0, 1, 2 }));
    EXPECT_EQ(spare->retainCount(), 1);

    list.insert(3, spare);
    EXPECT_EQ(values(list), (std::vector<long long> { 0, 1, 2, 99 }));
    list.insert(0, spare);
    EXPECT_EQ(values(list), (std::vector<long long> { 99, 0, 1, 2, 99 }));
    // One retain is the test's own and two belong to the positions 0 and 4.
    EXPECT_EQ(spare->retainCount(), 3);

    list.release();
    spare->release();
}

TEST(List, ReplaceSwapsTheRetains)
{
    List list;
    auto* first = new Integer(1);
    auto* second = new Integer(2);
    first->retain();
    list.add(first);
    // Replacing an element with itself must leave the count at 2, the test's retain and the
    // list's.
    list.replace(0, first);
    EXPECT_EQ(first->retainCount(), 2);

    list.replace(0, second);
    EXPECT_EQ(list.objectAtPosNoRetain(0), second);
    EXPECT_EQ(first->retainCount(), 1);
    EXPECT_EQ(second->retainCount(), 1);

    // The lock was left on every path: another thread can still use the list.
    std::thread([&] { list.add(new Integer(3)); }).join();
    EXPECT_EQ(list.length(), 2);
    first->release();
}

TEST(List, RemoveByPointerTakesEveryOccurrence)
{
    List& list = *makeNumbers(2);
    auto* repeated = new Integer(5);
    repeated->retain();
    list.insert(1, repeated);
    list.add(repeated);
    list.add(repeated);
    // The list is now 0, 5, 1, 5, 5, so the first match is at 1, and three positions plus the
    // test's retain make 4.
    EXPECT_EQ(list.indexOf(repeated), 1);
    EXPECT_EQ(repeated->retainCount(), 4);

    list.remove(repeated);
    EXPECT_EQ(values(list), (std::vector<long long> { 0, 1 }));
    EXPECT_EQ(repeated->retainCount(), 1);
    EXPECT_EQ(list.indexOf(repeated), -1);
    list.release();
    repeated->release();
}

TEST(List, RemoveObjectsKeepsTheOthersInOrder)
{
    List& list = *makeNumbers(5);
    List shared;
    shared.add(list.objectAtPosNoRetain(1));
    shared.add(list.objectAtPosNoRetain(3));
    list.removeObjects(shared);
    EXPECT_EQ(values(list), (std::vector<long long> { 0, 2, 4 }));

    // The list is its own argument here, so the removal must cope with its source shrinking.
    list.removeObjects(list);
    EXPECT_EQ(list.length(), 0);
    list.release();
}

TEST(List, AddListAndCloneShareTheElements)
{
    List& list = *makeNumbers(2);
    // Only the elements present at the start may be added; a loop up to the growing length would
    // not end.
    list.addList(&list);
    EXPECT_EQ(values(list), (std::vector<long long> { 0, 1, 0, 1 }));
    EXPECT_EQ(list.objectAtPosNoRetain(0)->retainCount(), 2);

    auto* copy = static_cast<List*>(list.clone());
    EXPECT_TRUE(copy->isFloating());
    EXPECT_EQ(copy->objectAtPosNoRetain(2), list.objectAtPosNoRetain(2));
    // Two positions in each of the two lists hold this object, which makes 4.
    EXPECT_EQ(list.objectAtPosNoRetain(0)->retainCount(), 4);
    static_cast<Integer*>(copy->objectAtPosNoRetain(1))->setValue(8);
    EXPECT_EQ(valueAt(list, 1), 8);
    copy->release();
    list.release();
}

TEST(List, RemoveAllReleasesEveryElement)
{
    List list;
    auto* element = new Integer(1);
    element->retain();
    list.add(element);
    list.add(element);
    list.removeAll();
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(element->retainCount(), 1);
    element->release();
}

TEST(List, AsStringJoinsTheElements)
{
    List list;
    EXPECT_EQ(list.asString(), "[]");
    list.add(new Integer(-5));
    list.add(new String("é"));
    EXPECT_EQ(list.asString(), "[-5, é]");
    EXPECT_EQ(list.typeAsString(), "list");
    EXPECT_EQ(list.typeAsID(), 0x4C495354u);
}

TEST(List, ThreadsAddAndRemoveConcurrently)
{
    List list;
    constexpr int perThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                list.add(new Integer(i));
                // Each thread has added more than it has removed when it gets here, so position 0
                // exists and every removal counts. Each leaves 2000 - 1000 elements, 4000 in all.
                if (i % 2)
                    list.remove(0);
                // The retain is needed here: another thread may remove the object before this one
                // is done with it.
                if (Object* first = list.objectAtPos(0))
                    first->release();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(list.length(), 4 * perThread / 2);
}

TEST(List, RegisteredUnderItsNameAndCode)
{
    for (Object* created : { Object::newByType("list"), Object::newByType(List::classTypeAsID()) }) {
        // The cast gives null both for an unknown type and for an object of another class.
        ASSERT_NE(dynamic_cast<List*>(created), nullptr);
        deleteObject(created);
    }
}
