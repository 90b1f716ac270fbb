// Tests of the entry orders and the key order list.
#include "core/sort_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the comparison functions that order entries and keys, and the shared list of positions
// that the key comparison walks. The fixture installs a small grammar so that the list has a known
// room, then frees the list and puts the earlier hook back. Its tests call ResetKeyOrder before
// BuildKeyOrder, because the reset empties the list and takes its room from the hook then in
// force; the comparisons come last and follow the entries in the order they were added.
class KeyOrder : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetKeyOrderGrammarHook(grammar); }
    void TearDown() override
    {
        FreeKeyOrder();
        SetKeyOrderGrammarHook(previous_);
    }
    // Five pseudo-features and at most two class slots: room for 10 entries.
    static KeyOrderGrammar grammar() { return {5, 2}; }
    KeyOrderGrammarHook previous_ = nullptr;
};

TEST(EntryOrder, TotalsAndCountsDescending)
{
    EXPECT_LT(CompareTotalsDescending(5, 5, 3, 3), 0); // larger sum first
    EXPECT_GT(CompareTotalsDescending(1, 1, 3, 0), 0);
    // Both sums are 4, so the list-0 totals decide: 4 against 1 puts the first entry ahead.
    EXPECT_LT(CompareTotalsDescending(4, 0, 1, 3), 0); // tie: larger list-0 total first
    EXPECT_EQ(CompareTotalsDescending(2, 2, 2, 2), 0);
    EXPECT_LT(CompareCountsDescending(9, 3), 0);
    EXPECT_GT(CompareCountsDescending(3, 9), 0);
    EXPECT_EQ(CompareCountsDescending(3, 3), 0);
}

TEST_F(KeyOrder, ListIsSizedByTheGrammarAndSkipsRepeatsAndExclusions)
{
    ResetKeyOrder();
    // 5 pseudo-features + 2 class slots + the 3 entries that stand even without a grammar = 10.
    EXPECT_EQ(KeyOrderCapacity, 10u);
    EXPECT_EQ(KeyOrderLength, 0u);
    // No count is passed with the exclusions, so the 0 ends them.
    const std::uint32_t exclusions[] = {132, 0};
    BuildKeyOrder(128, 2, nullptr);
    BuildKeyOrder(131, 2, exclusions);
    BuildKeyOrder(128, 3, nullptr);     // 128 and 129 already there
    BuildKeyOrder(128 - 5, 5, nullptr); // the pseudo-features
    std::vector<std::uint32_t> list(KeyOrderList, KeyOrderList + KeyOrderLength);
    EXPECT_EQ(list, (std::vector<std::uint32_t>{128, 129, 131, 130, 123, 124, 125, 126, 127}));
    // Nine of the ten places are taken, so one of these twenty entries fits.
    BuildKeyOrder(200, 20, nullptr); // beyond the room: cut, never overrun
    EXPECT_EQ(KeyOrderLength, KeyOrderCapacity);
    ResetKeyOrder();
    EXPECT_EQ(KeyOrderLength, 0u);
}

TEST_F(KeyOrder, BytesCompareAsSignedValuesInListOrder)
{
    ResetKeyOrder();
    // Entry 128 + n stands for byte n of the key.
    BuildKeyOrder(129, 1, nullptr); // byte 1 decides first
    BuildKeyOrder(128, 1, nullptr);
    EXPECT_EQ(CompareByKeyOrder("ab", "ba"), 'b' - 'a'); // byte 1 before byte 0
    EXPECT_EQ(CompareByKeyOrder("ba", "ab"), 'a' - 'b');
    EXPECT_EQ(CompareByKeyOrder("xa", "ya"), 'x' - 'y');
    // A byte with its top bit set is negative.
    std::string high = std::string("a") + static_cast<char>(0xE9);
    // 0xE9 is -23 as a signed byte, so it sorts before 'z'.
    EXPECT_LT(CompareByKeyOrder(high.c_str(), "az"), 0);
}

TEST_F(KeyOrder, PseudoFeatureBitsOrderKeysWithTheBitLater)
{
    ResetKeyOrder();
    BuildKeyOrder(128 - 5 + 2, 1, nullptr); // pseudo-feature 2: bit 2 of byte 2 less one
    // The stored byte is 5; less one it is 4, which is bit 2. The added one keeps the byte
    // nonzero, so it cannot end the key early.
    std::string with = std::string("NP") + static_cast<char>((1 << 2) + 1);
    std::string without = std::string("NP") + static_cast<char>(1);
    EXPECT_EQ(CompareByKeyOrder(with.c_str(), without.c_str()), 1);
    EXPECT_EQ(CompareByKeyOrder(without.c_str(), with.c_str()), -1);
}

TEST_F(KeyOrder, EqualKeysAreOrderedByAddressAndShortKeysAreSafe)
{
    ResetKeyOrder(); // empty list
    // Both keys lie in one array, so the first surely has the lower address.
    char keys[2][4] = {"NP", "NP"};
    EXPECT_EQ(CompareByKeyOrder(keys[0], keys[1]), -1);
    EXPECT_EQ(CompareByKeyOrder(keys[1], keys[0]), 1);
    EXPECT_EQ(CompareByKeyOrder(keys[0], keys[0]), 0);

    // Positions past the shorter key are passed over, both ways alike.
    BuildKeyOrder(128 + 3, 1, nullptr);
    BuildKeyOrder(128 - 5, 1, nullptr);
    char shorter[2] = "a";
    char longer[6] = "abcde";
    EXPECT_EQ(CompareByKeyOrder(shorter, longer), -CompareByKeyOrder(longer, shorter));
}

TEST_F(KeyOrder, RecordsSortByTheKeyFourBytesIn)
{
    ResetKeyOrder();
    BuildKeyOrder(128, 3, nullptr);
    std::vector<std::string> storage = {"0001CAT", "0002ADV", "0003BAT", "0004ADJ"};
    std::vector<const char*> records;
    for (const std::string& s : storage)
        records.push_back(s.c_str());
    // qsort hands the comparison pointers to the array's elements, which are themselves pointers
    // to records.
    std::qsort(records.data(), records.size(), sizeof(const char*), CompareByKeyOrderSkip4);
    std::vector<std::string> sorted(records.begin(), records.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"0004ADJ", "0002ADV", "0003BAT", "0001CAT"}));
}

TEST_F(KeyOrder, WithoutAGrammarTheListStillHasItsThreeFixedEntries)
{
    // Must come before the reset, which sets the capacity.
    SetKeyOrderGrammarHook(nullptr);
    ResetKeyOrder();
    EXPECT_EQ(KeyOrderCapacity, 3u);
    BuildKeyOrder(128, 5, nullptr);
    EXPECT_EQ(KeyOrderLength, 3u);
}

} // namespace
