// fragment_index_keys.h: stored index keys read back against a fragment
// node: the entries of a word index whose word and label the node accepts,
// and the labels of stored keys merged as patterns into a map's logic.
#pragma once

#include <cstdint>
#include <cstdio>

class TreeNode;
class WILD_PROP;
struct CorpusIndex;
struct HitSetChunk;
struct IndexEntry;

// The map windows' grouping option word and slot filter, copied from the map
// window being worked on before its patterns are merged.
extern std::uint32_t MapGroupingOptions;
extern std::uint32_t MapSlotFilter;

// The entries at the offsets of the index's SID file (each offset the first
// entry of a word's line) whose word the node's word pattern accepts and
// whose label its logic accepts, as a new list in offset order; none when
// nothing matched. The offsets stay the caller's. The index query reaches
// it through its hook ReadIndexEntriesMatching (ConnectIndexStage installs it).
IndexEntry* ReadIndexEntriesMatchingNode(const TreeNode* fragment, HitSetChunk* offsets, CorpusIndex* index);

// The label of the key at each offset of the SID stream, written as text
// under the map's options and read back as a fragment node's logic, merged
// into the target (into the accumulator `out`, see MergeAlternativePatterns).
void MergeStoredKeyPatterns(HitSetChunk* positions, std::FILE* sid, WILD_PROP* target, WILD_PROP** out);
