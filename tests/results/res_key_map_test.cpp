#include "results/res_key_map.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Keys of pointers into one array, as the manager's keys point at its bitsets.
std::array<int, 64> Targets{};

std::vector<const void*> Key(std::initializer_list<int> at)
{
    std::vector<const void*> key;
    for (int k : at)
        key.push_back(k < 0 ? nullptr : &Targets[static_cast<std::size_t>(k)]);
    return key;
}

} // namespace

TEST(ResKeyMap, FindsEachKeyAndOnlyThatKey)
{
    TMURKeyMap<int> map;
    EXPECT_EQ(map.Find(Key({1})), nullptr);
    // Keys that share members, differ in order or length, or hold the null separator.
    const std::vector<std::vector<const void*>> keys = {
        Key({1}), Key({2}), Key({1, 2}), Key({2, 1}), Key({1, -1}), Key({1, -1, 2}),
        Key({-1}), Key({}), Key({1, 2, 3}),
    };
    for (std::size_t k = 0; k < keys.size(); ++k) {
        ASSERT_EQ(map.Find(keys[k]), nullptr) << k;
        map.Add(keys[k]).Value = static_cast<int>(k);
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const auto* found = map.Find(keys[k]);
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(found->Value, static_cast<int>(k));
    }
    EXPECT_EQ(map.Find(Key({3})), nullptr);
    EXPECT_EQ(map.Find(Key({1, 3})), nullptr);
    map.Clear();
    EXPECT_EQ(map.Find(Key({1})), nullptr);
}

TEST(ResKeyMap, ValuesStayInPlaceAsTheMapGrowsAndErasedKeysGo)
{
    TMURKeyMap<int> map;
    std::vector<std::vector<const void*>> keys;
    std::vector<TMURKeyMap<int>::TEntry*> places;
    // Enough keys for several growths of the table.
    for (int a = 0; a < 64; ++a)
        for (int b = a; b < 64; b += 7) {
            keys.push_back(Key({a, -1, b}));
            places.push_back(&map.Add(keys.back()));
            places.back()->Value = static_cast<int>(keys.size());
        }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        ASSERT_EQ(map.Find(keys[k]), places[k]) << k;
        EXPECT_EQ(places[k]->Value, static_cast<int>(k + 1));
    }
    // Every third entry erased: the others are found where they were; an erased key can be
    // added anew.
    for (std::size_t k = 0; k < keys.size(); k += 3)
        TMURKeyMap<int>::Erase(*places[k]);
    map.Prune();
    for (std::size_t k = 0; k < keys.size(); ++k)
        EXPECT_EQ(map.Find(keys[k]), k % 3 == 0 ? nullptr : places[k]) << k;
    auto& again = map.Add(keys[0]);
    EXPECT_NE(&again, places[0]);
    EXPECT_EQ(map.Find(keys[0]), &again);
}
