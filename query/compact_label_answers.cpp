// compact_label_answers.cpp: label answers of compact tree records, kept by
// label text and by the label numbers of the file being read.
#include "query/compact_label_answers.h"

#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/tree_label_cache.h"

namespace {

// The answers kept by label text are forgotten past this many texts.
constexpr std::size_t kMostLabelTexts = 1 << 14;

} // namespace

bool ScratchCompactLabel(const CachedLabel& entry, int shape, std::uint32_t cleared,
                         std::vector<NodeLabel>& scratch)
{
    if (entry.block.size() <= static_cast<std::size_t>(LabelFlagField) + 1)
        return false;
    scratch.assign(entry.block.begin(), entry.block.end());
    std::uint32_t flags = LabelFlagBits(scratch.data());
    if (shape != CompactLabelNoWord)
        flags |= LabelBitWord;
    if (shape == CompactLabelSeveralWords)
        flags |= LabelBitSeveralWords;
    scratch[LabelFlagField] = (flags & ~cleared) + 1;
    return true;
}

bool CompactLabelAnswers::Bind(CompactTreeFile* file)
{
    bool changed = false;
    if (!grammarKnown_ || grammar_ != GrammarGeneration) {
        grammarKnown_ = true;
        grammar_ = GrammarGeneration;
        fileSerial_ = 0;
        byText_.clear();
        changed = true;
    }
    const std::uint64_t serial = CompactTreeFileSerial(file);
    if (serial != fileSerial_) {
        fileSerial_ = serial;
        byNumber_.assign(CompactTreeLabelCount(file) * CompactLabelShapes, 0);
    }
    return changed;
}

std::array<std::uint64_t, CompactLabelShapes>& CompactLabelAnswers::by_text(std::string_view text)
{
    auto known = byText_.find(text);
    if (known != byText_.end())
        return known->second;
    if (byText_.size() >= kMostLabelTexts) {
        // Answers held by number stay sound: they are copies.
        byText_.clear();
    }
    return byText_.emplace(std::string(text), std::array<std::uint64_t, CompactLabelShapes>{}).first->second;
}
