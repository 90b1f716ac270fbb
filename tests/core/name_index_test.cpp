// Tests of the name indexes, their hashes and comparators, and text numbers
// from text codes.
#include "core/name_index.h"
#include "core/section_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A term as the grammar store lays it out: a table of operations, then the
// name, then the rest, with a link to the next term of its list.
class Term : public NamedRecord {
public:
    explicit Term(const char* name) { std::snprintf(identifier, sizeof identifier, "%s", name); }
    virtual ~Term() = default;
    virtual int Kind() const { return 1; }
    int number = 0;
    Term* next = nullptr;
};

std::vector<Term> make_terms(const std::vector<const char*>& names)
{
    std::vector<Term> terms;
    terms.reserve(names.size());
    for (const char* name : names)
        terms.emplace_back(name);
    for (std::size_t i = 0; i + 1 < terms.size(); ++i)
        terms[i].next = &terms[i + 1];
    for (std::size_t i = 0; i < terms.size(); ++i)
        terms[i].number = static_cast<int>(i);
    return terms;
}

} // namespace

TEST(NameIndex, HashNameOfOneLetterAndEmptyTexts)
{
    EXPECT_EQ(HashName("A"), 0u);
    EXPECT_EQ(HashName("B"), 1u);
    EXPECT_EQ(HashName(""), 0u);
    EXPECT_EQ(HashName("AB"), 1u); // 0 × 11 + 1
    EXPECT_EQ(HashName("a"), (97u - 65u) & 63u);
    // Bytes from 128 up count as negative: 0xE9 is −23, so h = −88 & 63.
    EXPECT_EQ(HashName("\xE9"), static_cast<unsigned>(-23 - 65) & 63u);
}

TEST(NameIndex, TermNamesAreFoundExactlyAndInsertedOnce)
{
    std::vector<const char*> names = {"NP", "VP", "PP", "np", "ADJ", "N", "NADJ", "0", "CJ", "COOR"};
    std::vector<std::string> extra; // enough names for long bucket lists
    for (int i = 0; i < 200; ++i)
        extra.push_back("T" + std::to_string(i * 37));
    for (const std::string& name : extra)
        names.push_back(name.c_str());
    std::vector<Term> terms = make_terms(names);
    NameIndex* index = BuildTermNameIndex(&terms[0]);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->bucketCount, 64);
    for (const Term& t : terms)
        EXPECT_EQ(FindTerm<Term>(index, t.identifier), &t) << t.identifier;
    EXPECT_EQ(FindTerm<Term>(index, "Np"), nullptr);
    EXPECT_EQ(FindTerm<Term>(index, "NPX"), nullptr);
    EXPECT_EQ(FindTerm<Term>(index, ""), nullptr);

    // Inserting an equal name: 1 the first time, then 0, one entry kept.
    NameIndex* fresh = NameIndex::Create(64, HashTermName, CompareTermNames);
    Term a("same"), b("same");
    EXPECT_EQ(NameIndex::Insert(fresh, static_cast<NamedRecord*>(&a)), 1);
    EXPECT_EQ(NameIndex::Insert(fresh, static_cast<NamedRecord*>(&b)), 0);
    DLLIST* bucket = fresh->buckets[HashName("same")];
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(DLLIST::TotalCount(bucket), 1);
    NameIndex::Delete(fresh);

    // Every bucket list is kept in name order.
    for (int i = 0; i < index->bucketCount; ++i)
        for (DLLIST* block = index->buckets[i]; block; block = block->next)
            for (int k = 1; k < block->count; ++k)
                EXPECT_LT(CompareTermNames(block->Element(k - 1), block->Element(k)), 0);
    NameIndex::Delete(index);
}

TEST(NameIndex, SectionNamesIgnoreCaseHyphensAndLeadingZeros)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"SCV-007", "scv7", 0},
        {"SCV-007", "SCV007", 0},
        {"scv-0070", "SCV-70", 0},
        {"SCV-10", "SCV-9", 1}, // numbers, not characters
        {"SCV-9", "SCV-10", -1},
        {"AB", "A", -1}, // a name sorts before its own prefixes
        {"A", "AB", 1},
        {"", "A", 1},
        {"", "", 0},
        {"A-", "A", 0},
        {"A", "A-", 0},
        {"ab", "AC", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        int result = CompareSectionNames(c.a, c.b, 999);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        if (c.sign == 0) {
            EXPECT_EQ(HashSectionName(c.a), HashSectionName(c.b));
        }
    }
    // A limited length compares only that much of b.
    EXPECT_EQ(CompareSectionNames("SCV-%03d", "SCV-123", 4), 0);
    EXPECT_EQ(CompareSectionNames("SCW-%03d", "SCV-123", 4), 1);
    EXPECT_EQ(HashSectionName(""), 0u);
    EXPECT_EQ(HashSectionName("100"), HashName("100")); // zeros after a digit count
    EXPECT_EQ(HashSectionName("A-0"), HashName("A"));

    // An alias index finds a text by any spelling of its name.
    std::vector<Term> aliases = make_terms({"WNW-001", "WNW-002", "SIV-045", "SCM-100", "WLT-010"});
    NameIndex* index = BuildMappingNameIndex(&aliases[0]);
    EXPECT_EQ(FindTerm<Term>(index, "wnw2"), &aliases[1]);
    EXPECT_EQ(FindTerm<Term>(index, "SIV-0045"), &aliases[2]);
    EXPECT_EQ(FindTerm<Term>(index, "wlt-10"), &aliases[4]);
    EXPECT_EQ(FindTerm<Term>(index, "WNW-003"), nullptr);
    NameIndex::Delete(index);
}

TEST(TextNames, TrailingDigitsAndTextNumbersFromCodes)
{
    const char* code = "SCV-007";
    EXPECT_EQ(FindTrailingDigits(code), code + 4);
    const char* plain = "abc";
    EXPECT_EQ(FindTrailingDigits(plain), plain + 3);
    EXPECT_EQ(FindTrailingDigits(""), nullptr);
    EXPECT_EQ(FindTrailingDigits("123"), nullptr);
    EXPECT_EQ(FindTrailingDigits(nullptr), nullptr);

    const TextCodePattern patterns[] = {{"A-%03d", 100}, {"B-%03d", 100}, {"C-%02d", 5}};
    struct Case {
        const char* code;
        int number;
    } cases[] = {
        {"B-007", 106},                                 // the 7th text of the second pattern
        {"b7", 106},    {"B-000", 100}, {"B-250", 199}, // beyond the pattern's count: its last text
        {"A-001", 0},   {"C-", 200},                    // no number: the counts before the pattern
        {"D-001", -1},  {"123", -1},    {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TextNumberFromName(c.code, patterns), c.number);
    }
    EXPECT_EQ(TextNumberFromName(nullptr, patterns), -1);
}
