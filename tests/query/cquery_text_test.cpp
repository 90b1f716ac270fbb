// The one-line text of a logical query: connectives, negation, brackets, the
// length limit and the buffer's end.
#include "cquery_test_support.h"

#include <cstring>
#include <string>

namespace {

// Renders small queries through AppendExpressionText and compares the result with strings built
// from the same glyph constants. The writer works on the globals ExpressionBuffer,
// ExpressionBufferSize and ExpressionLengthLimit, so the cases go through Text, which sets them,
// makes the call, checks the bytes behind the buffer and clears the pointer and size again. Limit
// and size are varied separately: passing the limit leaves an ellipsis, while a full buffer just
// cuts the text off. result_ holds the return value of the latest Text call only.
class CQueryText : public CQueryTest {
protected:
    std::string Text(const CQUERY* query, std::size_t limit, std::size_t size = 256)
    {
        // Eight guard bytes follow the size the writer is told: with size 5 the string has 13
        // bytes, and 5 to 12 must still be '#' afterwards. The leading NUL gives the writer an
        // empty string to append to.
        buffer_.assign(size + 8, '#');
        buffer_[0] = '\0';
        ExpressionBuffer = buffer_.data();
        ExpressionBufferSize = size;
        ExpressionLengthLimit = limit;
        result_ = query->AppendExpressionText(1);
        for (std::size_t i = size; i < buffer_.size(); ++i)
            EXPECT_EQ(buffer_[i], '#') << "written past the buffer at " << i;
        std::string text = buffer_.data();
        ExpressionBuffer = nullptr;
        ExpressionBufferSize = 0;
        return text;
    }
    // alpha or not beta or gamma
    QueryPtr ThreeLeafOr()
    {
        QueryPtr query = Group(false, {Leaf(QueryMarkup, "alpha", nullptr, 0).release(),
                                       Leaf(QueryMarkup, "beta", nullptr, 0).release(),
                                       Leaf(QueryMarkup, "gamma", nullptr, 0).release()});
        static_cast<CQUERY*>(query->firstChild->nextSibling)->flags |= PropNegated;
        return query;
    }
    std::string buffer_;
    int result_ = -1;
};

const std::string kOr = ExpressionOrGlyph;
const std::string kAnd = ExpressionAndGlyph;
const std::string kNot = ExpressionNotGlyph;

TEST_F(CQueryText, WholeQueryUnderAWideLimit)
{
    QueryPtr query = ThreeLeafOr();
    EXPECT_EQ(Text(query.get(), 100), "(alpha" + kOr + kNot + "beta" + kOr + "gamma)");
    EXPECT_EQ(result_, 1);

    QueryPtr both = Group(true, {Leaf(QueryMarkup, "a", nullptr, 0).release(), ThreeLeafOr().release()});
    both->flags |= PropNegated;
    EXPECT_EQ(Text(both.get(), 100), kNot + "(a" + kAnd + "(alpha" + kOr + kNot + "beta" + kOr + "gamma))");
}

TEST_F(CQueryText, LimitEndsTheTextWithEllipsisAndClosingBracket)
{
    QueryPtr query = ThreeLeafOr();
    const std::string text = Text(query.get(), 10);
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "...)");
    EXPECT_EQ(text.find("gamma"), std::string::npos);
    EXPECT_EQ(result_, 1);
    // A connective past the limit ends the text with "..."; a group whose
    // opening bracket passes it shows "(...)".
    QueryPtr outer =
        Group(true, {Leaf(QueryMarkup, "a long first label", nullptr, 0).release(), ThreeLeafOr().release()});
    // The bracket and first label take 19 characters, so a limit of 18 is already passed when the
    // connective comes, yet label and glyph still appear whole. A limit of 22 lets the text get as
    // far as the inner group.
    const std::string cut = Text(outer.get(), 18);
    EXPECT_EQ(cut, "(a long first label" + kAnd + "...)");
    EXPECT_EQ(Text(outer.get(), 22), "(a long first label" + kAnd + "(...))");
}

TEST_F(CQueryText, LeafWithoutLabelShowsThePlaceholder)
{
    QueryPtr leaf = Leaf(QueryMarkup, "x", nullptr, 0);
    FreeBlock(leaf->label);
    leaf->label = nullptr;
    EXPECT_EQ(Text(leaf.get(), 40), std::string(ExpressionEmptyLabelGlyph));
}

TEST_F(CQueryText, NarrowBufferIsNeverOverrun)
{
    QueryPtr query = ThreeLeafOr();
    // The size includes the terminating NUL: size 1 leaves an empty text and size 5 leaves "(alp".
    // The limit of 100 is out of reach, so only the buffer ends the text and no ellipsis is
    // expected.
    for (std::size_t size : {1u, 2u, 5u, 12u}) {
        SCOPED_TRACE(size);
        const std::string text = Text(query.get(), 100, size);
        EXPECT_LT(text.size(), size);
        EXPECT_EQ(text, ("(alpha" + kOr + kNot + "beta").substr(0, size - 1));
    }
}

} // namespace
