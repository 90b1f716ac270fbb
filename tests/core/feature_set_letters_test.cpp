// Character sets: folded letters cleared, letter-match sets added, and a set
// closed over letter folding, with case and accents not mattering.
#include "core/charset_compare.h"
#include "core/feature_set.h"
#include "core/letter_classes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets are released through FeatureSet::Delete, so the smart pointer needs this in place of its
// default delete.
struct SetDeleter {
    void operator()(FeatureSet* set) const { FeatureSet::Delete(set); }
};
using SetPtr = std::unique_ptr<FeatureSet, SetDeleter>;

class LetterSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = ComparisonOptions;
        // Cleared before the classes are built, so that building and testing run under the same
        // options whatever was set earlier.
        ComparisonOptions = 0;
        BuildLetterClasses();
    }
    void TearDown() override
    {
        FreeLetterClasses();
        ComparisonOptions = saved_;
    }
    // 512 codes take 64 bytes and leave room for the highest code used in these tests, 509.
    static SetPtr codes() { return SetPtr(FeatureSet::New(false, 512)); }

private:
    std::uint8_t saved_ = 0;
};

constexpr std::uint32_t kEAcute = 233;        // é
constexpr std::uint32_t kCapitalEAcute = 201; // É
constexpr std::uint32_t kLigatureMark = 508;

} // namespace

TEST_F(LetterSets, AddLetterCodesAddsTheWholeMatchSet)
{
    SetPtr set = codes();
    set->AddLetterCodes('e', false);
    for (std::uint32_t code :
         {std::uint32_t{'e'}, std::uint32_t{'E'}, kEAcute, kCapitalEAcute, kLigatureMark})
        EXPECT_TRUE(set->HasBit(code)) << code;
    EXPECT_FALSE(set->HasBit('a'));
}

TEST_F(LetterSets, AddLetterCodesOnlyIfLinkedNeedsAMemberAndTwoCodes)
{
    SetPtr set = codes();
    set->AddLetterCodes('e', true);
    // The set is empty, so no member of the match set of 'e' is present and nothing is added.
    EXPECT_EQ(set->CountBits(), 0);
    // 'E' belongs to the match set of 'e', which is enough for the next call to bring in the other
    // forms.
    set->SetBit('E');
    set->AddLetterCodes('e', true);
    EXPECT_TRUE(set->HasBit(kEAcute));
    set->SetBit('1');
    set->AddLetterCodes('1', true); // a match set of one code
    EXPECT_TRUE(set->HasBit('1'));
}

TEST_F(LetterSets, ClearFoldedLettersLeavesLettersWithoutClassesAndOtherCodes)
{
    SetPtr set(FeatureSet::New(true, 512));
    set->ClearFoldedLetters();
    for (std::uint32_t code : {std::uint32_t{'A'}, std::uint32_t{'Z'}, std::uint32_t{'B'}, std::uint32_t{'e'},
                               kEAcute, kCapitalEAcute, kLigatureMark})
        EXPECT_FALSE(set->HasBit(code)) << code;
    // 'b' and 'z' stay although 'B' and 'Z' were cleared: losing one case of a letter does not
    // imply losing the other.
    for (std::uint32_t code :
         {std::uint32_t{'b'}, std::uint32_t{'1'}, std::uint32_t{'z'}, std::uint32_t{509}})
        EXPECT_TRUE(set->HasBit(code)) << code;
}

TEST_F(LetterSets, CloseOverLetterFoldingAddsEveryFormOfAMemberLetter)
{
    SetPtr set = codes();
    // The accented letter is the only letter put in, so the plain, capital and ligature codes
    // found below must come from the closing step.
    set->SetBit(kEAcute);
    set->SetBit('7');
    set->CloseOverLetterFolding();
    for (std::uint32_t code : {std::uint32_t{'e'}, std::uint32_t{'E'}, kCapitalEAcute, kLigatureMark})
        EXPECT_TRUE(set->HasBit(code)) << code;
    EXPECT_FALSE(set->HasBit('a'));
    EXPECT_FALSE(set->HasBit('8'));
}

TEST_F(LetterSets, SmallSetsKeepEveryCodeOutside)
{
    SetPtr set(FeatureSet::New(false, 9)); // codes 0 to 15 only
    // 'e' is code 101 and its other forms lie higher still, all beyond code 15. They are dropped,
    // and the set does not grow to take them.
    set->AddLetterCodes('e', false);
    set->CloseOverLetterFolding();
    set->ClearFoldedLetters();
    EXPECT_EQ(set->CountBits(), 0);
    EXPECT_EQ(set->byteCount, 2u);
}
