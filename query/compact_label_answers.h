// compact_label_answers.h: what a fragment's label tests answer for the
// labels of compact tree records (compact_tree_file.h), worked out once per
// label text and word shape and then found by the record's label number.
//
// An answer is whatever bits its owner works out from the label cache's entry
// of the text (the label as loading puts it on a node). The same text gives
// the same entry under one grammar, in any file, so answers are kept by text
// under the grammar generation; they are also kept by the label numbers of
// the file being read, under the file's serial number, so that a freed and
// reopened file object never reuses another file's numbers.
#pragma once

#include "corpus/compact_tree_file.h"
#include "corpus/node_label.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct CachedLabel;

// The word shapes of a label: how loading finishes its flag bits.
inline constexpr int CompactLabelNoWord = 0;
inline constexpr int CompactLabelOneWord = 1;
inline constexpr int CompactLabelSeveralWords = 2;
inline constexpr int CompactLabelShapes = 3;

// Into `scratch`, the label of the entry as ApplyPlainTreeLine leaves it on a
// node of the word shape, with the flag bits in `cleared` then cleared (the
// bits the finishing pass of loading sets anew). False when the entry has no
// label or one too short to carry its flag word.
bool ScratchCompactLabel(const CachedLabel& entry, int shape, std::uint32_t cleared,
                         std::vector<NodeLabel>& scratch);

class CompactLabelAnswers {
public:
    // Bit 63 of a kept answer says that it was worked out: answers use bits 0-62.
    static constexpr std::uint64_t WorkedOut = 1ull << 63;

    // Makes the answers those of the file under the current grammar; true
    // when the grammar changed since the last call (every answer was
    // forgotten, and so must be what the owner keeps beside them).
    bool Bind(CompactTreeFile* file);

    // The answer of label `index` of the bound file in the word shape;
    // `work(entry, shape)` works it out (entry none when the label cache
    // cannot give one). `unknown` answers an index outside the file's table.
    template <typename Work>
    std::uint64_t Answer(CompactTreeFile* file, std::uint32_t index, int shape, std::uint64_t unknown,
                         Work work)
    {
        const std::size_t at =
            static_cast<std::size_t>(index) * CompactLabelShapes + static_cast<std::size_t>(shape);
        if (at >= byNumber_.size())
            return unknown;
        std::uint64_t& slot = byNumber_[at];
        if (slot & WorkedOut)
            return slot & ~WorkedOut;
        std::uint64_t& answer = by_text(CompactTreeLabelText(file, index))[static_cast<std::size_t>(shape)];
        if (!(answer & WorkedOut))
            answer = work(CompactTreeLabel(file, index), shape) | WorkedOut;
        slot = answer;
        return slot & ~WorkedOut;
    }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::array<std::uint64_t, CompactLabelShapes>& by_text(std::string_view text);

    std::uint64_t grammar_ = 0;
    bool grammarKnown_ = false;
    std::uint64_t fileSerial_ = 0;
    std::unordered_map<std::string, std::array<std::uint64_t, CompactLabelShapes>, TextHash, std::equal_to<>>
        byText_;
    std::vector<std::uint64_t> byNumber_;
};
