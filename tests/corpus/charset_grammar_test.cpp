// The character set over the grammar store's own entity list: the sample
// grammar read by the grammar reader, every entity decoded through it.
#include "core/charset.h"
#include "core/charset_entities.h"
#include "core/charset_test_support.h" // the character-set tests' helpers (tests/core)
#include "core/pool.h"
#include "corpus/entities.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_terms.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using charset_test::Bytes;

namespace {

// Loads the sample grammar before each test and frees it afterwards, because the entity tables the
// tests read are global data filled by the grammar reader.
class CharsetOverSampleGrammar : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a grammar that
    // reported an error.
    void SetUp() override
    {
        const std::string folder = std::string(VORLAN_SOURCE_DIR) + "/sample/kavdata";
        ReadGrammarFiles(folder.c_str(), folder.c_str());
        ASSERT_TRUE(errors_.texts().empty()) << errors_.texts().front();
    }
    void TearDown() override { FreeGrammarData(); }

    // A null output becomes "(none)", which keeps it apart from an empty result. The text is
    // copied before the block goes back to the pool.
    static std::string decode(const std::string& text, int mode = 0)
    {
        char* out = nullptr;
        DecodeEntities(text.c_str(), &out, mode);
        std::string result = out ? out : "(none)";
        FreeBlock(out);
        return result;
    }
    ErrorServiceDouble errors_;
};

TEST_F(CharsetOverSampleGrammar, EveryExtendedEntityDecodesToAnUnreservedCodeOfItsNumber)
{
    // Pins the size first, since the loop below would pass without checking anything on an empty
    // list.
    ASSERT_EQ(EntityCount, 125);
    for (int k = 0; k < EntityCount; ++k) {
        const char* name = EntityArray[k]->longName;
        SCOPED_TRACE(name);
        std::string decoded = decode("&" + std::string(name) + ";");
        ASSERT_EQ(decoded.size(), 2u);
        EXPECT_EQ(decoded[0], 27);
        // Plain char may be signed: byte 244 would otherwise read as -12.
        auto code_byte = static_cast<unsigned char>(decoded[1]);
        EXPECT_FALSE(IsReservedCodeByte(code_byte));
        EXPECT_EQ(EntityNumberOfCodeByte(code_byte), k);
    }
    // Fixed bytes, because the loop above would also accept a consistent renumbering.
    EXPECT_EQ(decode("&Gamma;"), Bytes({27, 244}));
    EXPECT_EQ(decode("&Delta;"), Bytes({27, 5}));
}

TEST_F(CharsetOverSampleGrammar, ByteEntitiesDecodeToTheirBytes)
{
    EXPECT_EQ(decode("caf&eacute;"), Bytes({'c', 'a', 'f', 233}));
    // A ligature gives its own byte and then the pair 27, 253, so &oelig; alone takes three bytes.
    EXPECT_EQ(decode("&oelig;uvre"), Bytes({156, 27, 253, 'u', 'v', 'r', 'e'}));
    EXPECT_EQ(decode("&AElig;"), Bytes({198, 27, 253}));
    EXPECT_EQ(decode("&amp;"), "&");
    EXPECT_EQ(decode("&nosuch;"), "(none)");
}

TEST_F(CharsetOverSampleGrammar, AccentEntitiesReduceToTheirLetters)
{
    bool changed = false;
    EXPECT_STREQ(ResolveAccentEntities("caf&eacute; &oelig;uvre &AElig;on", &changed), "cafe oeuvre AEon");
    EXPECT_TRUE(changed);
    // Eth, thorn and sharp s are letters of their own; Greek and symbols stay.
    EXPECT_STREQ(ResolveAccentEntities("&eth;&szlig;&Gamma;&euro;", &changed), "&eth;&szlig;&Gamma;&euro;");
    // The flag was still true from the first call, so this also shows that it is cleared when
    // nothing is replaced.
    EXPECT_FALSE(changed);
}

TEST_F(CharsetOverSampleGrammar, GreekCaseFollowsTheLoadedRanges)
{
    auto code = [](const char* name) {
        // The number starts after the value's first character. EXPECT_NE does not stop the lambda,
        // so a missing name must return 0 before the pointer is used.
        const char* value = FindEntityValue(name, false);
        EXPECT_NE(value, nullptr) << name;
        return value ? static_cast<int>(EntityCode(std::atoi(value + 1))) : 0;
    };
    EXPECT_EQ(ToLowerOwn(code("Gamma")), code("gamma"));
    EXPECT_EQ(ToUpperOwn(code("omega")), code("Omega"));
    EXPECT_TRUE(IsLetterOwn(code("psi")));
    EXPECT_FALSE(IsLetterOwn(code("thetasym")));
}

} // namespace
