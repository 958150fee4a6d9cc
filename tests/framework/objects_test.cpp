#include "framework/objects.h"

#include <gtest/gtest.h>

namespace {

// Counts live instances so that tests can see each object freed exactly once.
struct Counted : TQORObject {
    static int Alive;
    int Value;
    explicit Counted(int v = 0) : Value(v) { ++Alive; }
    ~Counted() override { --Alive; }
    std::unique_ptr<TQORObject> CreateCopy() const override { return std::make_unique<Counted>(Value); }
};
int Counted::Alive = 0;

// An object whose class does not copy itself: copies come back as plain TQORObject.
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
        EXPECT_EQ(Counted::Alive, 4);
    }
    EXPECT_EQ(Counted::Alive, 0);
}

TEST(ObjectList, NonOwningCopySharesItems)
{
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
    list.AddRef(item);
    list.Add(std::make_unique<Counted>(2));
    list.AddRef(item);
    EXPECT_EQ(Counted::Alive, 2);
    list.RemoveAndFree(item);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Counted::Alive, 1);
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
    EXPECT_FALSE(SameObjectLists(&x, &y));
}

TEST(ObjectList, PlainItemsCopyAsTheirOwnClass)
{
    TQORObjectList list;
    list.Add(std::make_unique<Plain>());
    auto copy = CopyObject(list);
    ASSERT_EQ(copy->Count(), 1);
    EXPECT_EQ(dynamic_cast<Plain*>(copy->Item(0)), nullptr); // Plain does not override CreateCopy
}

TEST(ClassRegistry, FindsIgnoringCaseAndFollowsParents)
{
    TQORClass base("TQORPersistent", nullptr, [](TQORPersistent* o) { return std::make_unique<TQORPersistent>(o); });
    TQORClass derived("TMyThing", &base, base.Factory);
    TQORClassRegistry reg;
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
