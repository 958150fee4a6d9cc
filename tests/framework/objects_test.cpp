/*
 * Tests object lists, copying through a base class pointer, and the class registry. A counter of
 * live objects shows whether owning lists free each item once and whether a failed copy leaves
 * anything behind. Copying relies on each class overriding CreateCopy: a derived class that merely
 * inherits it is refused with an exception, because the result would be of another class.
 */
#include "framework/objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

// Counts live instances so that tests can see each object freed exactly once.
struct Counted : TQORObject {
    // Shared by all tests in the file, so each has to leave it at 0 for the next one's counts to
    // hold.
    static int Alive;
    int Value;
    explicit Counted(int v = 0) : Value(v) { ++Alive; }
    ~Counted() override { --Alive; }
    std::unique_ptr<TQORObject> CreateCopy() const override { return std::make_unique<Counted>(Value); }
};
int Counted::Alive = 0;

// An object whose class does not copy itself.
struct Plain : TQORObject {};

TEST(ObjectList, OwningCopyClonesItemsThroughTheirClass)
{
    {
        TQORObjectList list;
        list.Add(std::make_unique<Counted>(5));
        auto inner = std::make_unique<TQORObjectList>();
        inner->Add(std::make_unique<Counted>(6));
        list.Add(std::move(inner));
        auto copy = CopyObject(list);
        ASSERT_EQ(copy->Count(), 2);
        EXPECT_TRUE(copy->OwnsObjects());
        auto* c0 = dynamic_cast<Counted*>(copy->Item(0));
        ASSERT_NE(c0, nullptr);
        EXPECT_NE(c0, list.Item(0));
        EXPECT_EQ(c0->Value, 5);
        auto* innerCopy = dynamic_cast<TQORObjectList*>(copy->Item(1));
        ASSERT_NE(innerCopy, nullptr);
        EXPECT_EQ(dynamic_cast<Counted*>(innerCopy->Item(0))->Value, 6);
        // Two originals and two clones, counting those in the inner lists. The enclosing block
        // frees both lists before the count is checked for 0.
        EXPECT_EQ(Counted::Alive, 4);
    }
    EXPECT_EQ(Counted::Alive, 0);
}

TEST(ObjectList, NonOwningCopySharesItems)
{
    // These objects live on the stack, so the list must not own them.
    Counted a(1), b(2);
    TQORObjectList list(false);
    list.AddRef(&a);
    list.AddRef(&b);
    auto copy = CopyObject(list);
    EXPECT_FALSE(copy->OwnsObjects());
    EXPECT_TRUE(SameObjectLists(&list, copy.get()));
}

TEST(ObjectList, RemoveAndFreeFreesOnce)
{
    TQORObjectList list;
    auto* item = new Counted(1);
    // AddRef on an owning list hands the raw pointer over to it. The item is added twice on
    // purpose: removal must drop both entries, from three to one, but free the object once.
    list.AddRef(item);
    list.Add(std::make_unique<Counted>(2));
    list.AddRef(item);
    EXPECT_EQ(Counted::Alive, 2);
    list.RemoveAndFree(item);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Counted::Alive, 1);
    // This object lives on the stack, so freeing it here would be an error; only a pointer the
    // list holds may be freed.
    Counted stranger(9);
    list.RemoveAndFree(&stranger); // not held: left alone
    EXPECT_EQ(list.Count(), 1);
}

TEST(ObjectList, DeleteExtractAndPutRespectOwnership)
{
    TQORObjectList list;
    list.Add(std::make_unique<Counted>(1));
    list.Add(std::make_unique<Counted>(2));
    list.Add(std::make_unique<Counted>(3));
    // Extract passes ownership to the caller, so all three stay alive. Delete then frees the item
    // with value 2, and Put frees the one with value 3 as it stores the new one, which leaves the
    // count at 2.
    std::unique_ptr<TQORObject> taken = list.Extract(0);
    EXPECT_EQ(Counted::Alive, 3);
    list.Delete(0);
    EXPECT_EQ(Counted::Alive, 2);
    list.Put(0, std::make_unique<Counted>(4));
    EXPECT_EQ(Counted::Alive, 2);
    list.Move(0, 0);
    EXPECT_EQ(static_cast<Counted*>(list.Item(0))->Value, 4);
    EXPECT_THROW(list.Item(5), std::out_of_range);
}

TEST(ObjectList, SameObjectLists)
{
    TQORObjectList empty1, empty2;
    EXPECT_FALSE(SameObjectLists(&empty1, nullptr));
    EXPECT_TRUE(SameObjectLists(nullptr, nullptr));
    EXPECT_TRUE(SameObjectLists(&empty1, &empty2));
    Counted a, b;
    TQORObjectList x(false), y(false);
    x.AddRef(&a);
    x.AddRef(&b);
    y.AddRef(&b);
    y.AddRef(&a);
    // The same two items in another order do not count as the same list.
    EXPECT_FALSE(SameObjectLists(&x, &y));
}

// Classes without a copy of their own: copying them would change their class.
struct PlainPersistent : TQORPersistent {};
struct PlainList : TQORObjectList {};
struct PlainTypedList : TQORTypedList<Counted> {};
// A derived list with its own copy.
struct CopiedTypedList : TQORTypedList<Counted> {
    // State that the list's inherited copy knows nothing about; the override below has to carry it
    // over.
    int Tag = 0;
    std::unique_ptr<TQORObject> CreateCopy() const override
    {
        auto copy = std::make_unique<CopiedTypedList>();
        // Clones the items into the new list, so the two lists own separate objects.
        copy->CopyItemsFrom(*this);
        copy->Tag = Tag;
        return copy;
    }
};

TEST(ObjectCopy, RefusesAClassWithoutItsOwnCopyAndNamesIt)
{
    struct Case {
        const char* className;
        std::function<std::unique_ptr<TQORObject>()> make;
    } cases[] = {
        {"Plain", [] { return std::make_unique<Plain>(); }},
        {"PlainPersistent", [] { return std::make_unique<PlainPersistent>(); }},
        {"PlainList", [] { return std::make_unique<PlainList>(); }},
        {"PlainTypedList", [] {
             auto list = std::make_unique<PlainTypedList>();
             list->Add(std::make_unique<Counted>(1));
             return list;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // The object itself.
        std::unique_ptr<TQORObject> object = c.make();
        try {
            object->CreateCopy();
            ADD_FAILURE() << "copied";
        } catch (const EQORCopyOfDerivedClass& e) {
            // The blank after the name matters: without it "Plain" would also be found in a
            // message about "PlainList".
            EXPECT_NE(e.Message().find(std::string(c.className) + " "), std::string::npos)
                << e.Message();
        }
        // The object inside an owning list, after an item that copies well.
        TQORObjectList owner;
        // This item is cloned before the next one throws, so the half-built copy has to free it.
        // The count of 0 at the end of the test would show a leak.
        owner.Add(std::make_unique<Counted>(2));
        owner.Add(c.make());
        EXPECT_THROW(owner.CreateCopy(), EQORCopyOfDerivedClass);
        TQORTypedList<TQORObject> typedOwner;
        typedOwner.Add(c.make());
        EXPECT_THROW(typedOwner.CreateCopy(), EQORCopyOfDerivedClass);
        // A list that does not own its items shares them instead of copying them.
        TQORObjectList shared(false);
        // The list only borrows the object, so the copy succeeds even for a class that cannot be
        // copied.
        shared.AddRef(object.get());
        EXPECT_EQ(CopyObject(shared)->Item(0), object.get());
    }
    EXPECT_EQ(Counted::Alive, 0);
}

TEST(ObjectCopy, ClassesWithTheirOwnCopyCopyAsThemselves)
{
    {
        auto derived = std::make_unique<CopiedTypedList>();
        derived->Tag = 9;
        derived->Add(std::make_unique<Counted>(3));
        auto typed = std::make_unique<TQORTypedList<Counted>>();
        typed->Add(std::make_unique<Counted>(4));
        TQORObjectList list;
        list.Add(std::make_unique<TQORObject>());
        list.Add(std::make_unique<TQORPersistent>());
        list.Add(std::make_unique<TQORObjectList>());
        list.Add(std::move(typed));
        list.Add(std::move(derived));
        auto copy = CopyObject(list);
        ASSERT_EQ(copy->Count(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NE(copy->Item(i), list.Item(i));
            // typeid on a dereferenced pointer gives the real class, so a copy that had turned
            // into its base class would show up here.
            EXPECT_EQ(typeid(*copy->Item(i)), typeid(*list.Item(i))) << i;
        }
        EXPECT_EQ(static_cast<CopiedTypedList*>(copy->Item(4))->Tag, 9);
        EXPECT_EQ(static_cast<CopiedTypedList*>(copy->Item(4))->Item(0)->Value, 3);
        EXPECT_EQ(static_cast<TQORTypedList<Counted>*>(copy->Item(3))->Item(0)->Value, 4);
    }
    EXPECT_EQ(Counted::Alive, 0);
}

TEST(ClassRegistry, FindsIgnoringCaseAndFollowsParents)
{
    // The factory gets the owner and passes it to the new object. The derived entry below reuses
    // this factory, so it too creates a plain TQORPersistent.
    TQORClass base("TQORPersistent", nullptr, [](TQORPersistent* o) { return std::make_unique<TQORPersistent>(o); });
    TQORClass derived("TMyThing", &base, base.Factory);
    TQORClassRegistry reg;
    // The registry is given addresses and returns those same pointers, so the two class entries
    // are declared before it and outlive it.
    reg.Register(&base);
    reg.Register(&derived);
    EXPECT_EQ(reg.Find("tmything"), &derived);
    EXPECT_EQ(reg.Find("TMYTHING"), &derived);
    EXPECT_EQ(reg.Find("other"), nullptr);
    EXPECT_TRUE(derived.InheritsFrom(&base));
    EXPECT_FALSE(base.InheritsFrom(&derived));
    TQORPersistent owner;
    auto obj = reg.Find("TMyThing")->Create(&owner);
    EXPECT_EQ(obj->Owner(), &owner);
}

} // namespace
