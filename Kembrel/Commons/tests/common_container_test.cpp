/*
 * Checks CommonContainer in three ways. A table of reorderings runs on a non-owning list of three
 * stack objects and compares each result and final order. Further tests cover what an owning
 * container deletes and which pointers it refuses, and how its iterator handles bounds. Tracked
 * counts live instances, so deletions show up as changes in Tracked::alive. names renders a
 * container as one letter per entry, with '-' for an empty slot.
 */
#include "Kembrel/Commons/common_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kembrel::CommonContainer;

namespace {

// alive is a shared static and is never reset, so each test has to leave it balanced for the later
// counts to hold.
struct Tracked {
    explicit Tracked(char n) : name(n) { ++alive; }
    ~Tracked() { --alive; }
    char name;
    static int alive;
};
int Tracked::alive = 0;

// The count is read on each pass, so the text always matches the container's current size.
// Example: after ClearSlot(1) on A,B,C the text is "A-C".
std::string names(const CommonContainer<Tracked>& c) {
    std::string text;
    for (int i = 0; i < c.getCount(); ++i)
        text += c.getItem(i) ? c.getItem(i)->name : '-';
    return text;
}

// Three objects that outlive the non-owning container under test.
struct Abc {
    // These members are declared before list, so they are built first and destroyed after it,
    // which lets them outlive the non-owning container.
    Tracked a{'A'}, b{'B'}, c{'C'};
    CommonContainer<Tracked> list;
    Abc() {
        // Ownership is switched off before any Add, so the container never deletes these stack
        // members.
        list.setOwnsObjects(false);
        list.Add(&a);
        list.Add(&b);
        list.Add(&c);
    }
};

} // namespace

TEST(CommonContainer, ReordersAsDocumented) {
    struct Case {
        const char* what;
        bool (*op)(Abc&);
        bool result;
        const char* order;
    };
    // Non-owning lists accept the same pointer twice, as the Insert and Remove rows show. Example:
    // MoveBefore(0,2) takes A and puts it before C, giving BAC. MoveBefore(2,0) puts C before A,
    // giving CAB.
    const Case cases[] = {
        {"Insert past the end appends", [](Abc& s) { return s.list.Insert(&s.a, 5); }, true,
         "ABCA"},
        {"Insert at -1 appends", [](Abc& s) { return s.list.Insert(&s.b, -1); }, true, "ABCB"},
        {"Insert at 1", [](Abc& s) { return s.list.Insert(&s.c, 1); }, true, "ACBC"},
        {"MoveTo -1 is the last", [](Abc& s) { return s.list.MoveTo(&s.a, -1); }, true, "BCA"},
        {"MoveTo 0", [](Abc& s) { return s.list.MoveTo(&s.c, 0); }, true, "CAB"},
        {"MoveBefore(0,2)", [](Abc& s) { return s.list.MoveBefore(0, 2); }, true, "BAC"},
        {"MoveBefore(2,0)", [](Abc& s) { return s.list.MoveBefore(2, 0); }, true, "CAB"},
        {"MoveBefore(item,item)", [](Abc& s) { return s.list.MoveBefore(&s.c, &s.b); }, true,
         "ACB"},
        {"MoveBefore equal", [](Abc& s) { return s.list.MoveBefore(1, 1); }, false, "ABC"},
        {"MoveBefore negative", [](Abc& s) { return s.list.MoveBefore(-1, 0); }, false, "ABC"},
        {"MoveBefore past end", [](Abc& s) { return s.list.MoveBefore(0, 3); }, false, "ABC"},
        {"MoveBefore onto none",
         [](Abc& s) {
             // Slot 2 becomes a null entry, and a move onto an empty slot is refused, so the list
             // stays A,B,-.
             s.list.ClearSlot(2);
             return s.list.MoveBefore(0, 2);
         },
         false, "AB-"},
        {"Exchange", [](Abc& s) { return s.list.Exchange(&s.a, &s.c); }, true, "CBA"},
        {"Delete -1", [](Abc& s) { return s.list.Delete(-1); }, false, "ABC"},
        {"ExtractAt -1", [](Abc& s) { return s.list.ExtractAt(-1); }, false, "ABC"},
        {"ClearSlot -1", [](Abc& s) { return s.list.ClearSlot(-1); }, false, "ABC"},
        {"ClearSlot 1", [](Abc& s) { return s.list.ClearSlot(1); }, true, "A-C"},
        {"Remove a duplicate removes the first",
         [](Abc& s) {
             s.list.Add(&s.a);
             return s.list.Remove(&s.a);
         },
         true, "BCA"},
        {"AddAll of itself doubles once",
         [](Abc& s) {
             // Only the three entries present at the start are appended, not the ones being added,
             // so the list doubles once instead of growing without end.
             s.list.AddAll(s.list);
             return true;
         },
         true, "ABCABC"},
    };
    // Each row gets a new Abc, so no case sees the moves made by another.
    for (const Case& c : cases) {
        Abc setup;
        EXPECT_EQ(c.op(setup), c.result) << c.what;
        EXPECT_EQ(names(setup.list), c.order) << c.what;
    }
}

TEST(CommonContainer, OwningDeletesOnlyWhatItRemovesOrClears) {
    {
        CommonContainer<Tracked> owning;
        auto* a = new Tracked('A');
        auto* b = new Tracked('B');
        auto* c = new Tracked('C');
        owning.Add(a);
        owning.Add(b);
        owning.Add(c);
        EXPECT_TRUE(owning.Extract(b)); // never deletes
        EXPECT_EQ(Tracked::alive, 3);
        owning.Add(b);
        // After B is extracted and re-added the order is A,C,B, so slot 1 holds C.
        EXPECT_TRUE(owning.ClearSlot(1)); // C's slot; C is no longer held
        EXPECT_EQ(names(owning), "A-B");
        // ClearSlot does not delete even when the container owns its objects, so C is freed here
        // to keep alive balanced.
        delete c;
        // An owning Delete frees B at index 2 and leaves only A alive. The later Remove of that
        // pointer finds nothing.
        EXPECT_TRUE(owning.Delete(2));
        EXPECT_EQ(Tracked::alive, 1);
        EXPECT_FALSE(owning.Remove(b));
    }
    EXPECT_EQ(Tracked::alive, 0); // the destructor deleted A and skipped the empty slot

    Tracked kept('K');
    CommonContainer<Tracked> borrowing;
    borrowing.setOwnsObjects(false);
    borrowing.Add(&kept);
    // A non-owning Delete reports success for removing the entry but leaves the object alive.
    EXPECT_TRUE(borrowing.Delete(0));
    EXPECT_EQ(Tracked::alive, 1);
}

TEST(CommonContainer, OwningRefusesAPointerItHolds) {
    {
        CommonContainer<Tracked> owning;
        auto* a = new Tracked('A');
        // A pointer the owning container already holds gets -1 from Add and false from Insert, and
        // AddAll of the container itself adds nothing. The object is therefore held only once.
        // Null pointers are appended freely.
        EXPECT_EQ(owning.Add(a), 0);
        EXPECT_EQ(owning.Add(a), -1);
        EXPECT_FALSE(owning.Insert(a, 0));
        owning.AddAll(owning);
        EXPECT_EQ(owning.getCount(), 1);
        EXPECT_EQ(owning.Add(nullptr), 1); // empty entries are no ownership
        EXPECT_EQ(owning.Add(nullptr), 2);
    } // one delete, or ASan reports the second
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(CommonIterator, WalksAndChecks) {
    CommonContainer<Tracked> empty;
    // On an empty container Last sits at index -1. Get gives null there, while Current throws
    // out_of_range.
    auto last = empty.Last();
    EXPECT_EQ(last.GetIndex(), -1);
    EXPECT_EQ(last.Get(), nullptr);
    EXPECT_FALSE(last.Next());
    EXPECT_THROW(last.Current(), std::out_of_range);

    Abc s;
    auto it = s.list.First();
    EXPECT_TRUE(it.IsFirst());
    EXPECT_EQ(it.Current(), &s.a);
    EXPECT_TRUE(it.Next());
    EXPECT_TRUE(it.Next());
    EXPECT_TRUE(it.IsLast());
    EXPECT_FALSE(it.Next());
    // Iterators compare by position, so one at the last index is greater than a new First.
    EXPECT_TRUE(it > s.list.First());
    // Set replaces the entry at the iterator's position, which here puts A in slot 2.
    it.Set(&s.a);
    EXPECT_EQ(names(s.list), "ABA");
    EXPECT_TRUE(it.Prev());
    s.list.ExtractAt(2);
    s.list.ExtractAt(1);
    // The iterator keeps its index after the container shrinks, and IsLast checks that index
    // against the count.
    EXPECT_THROW(it.IsLast(), std::out_of_range); // index 1 of a one-entry container
}
