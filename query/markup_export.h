// markup_export.h: the mark-up export of a query's matches: the logical
// query as nested "eQuery" elements, each matched sentence as an "s" element
// around the mark-up form of its tree, and for every match arrangement a link
// group tying each fragment node's element to the corpus node that matched it.
//
// Ids: a fragment node is "QTF<fragment>_<node>", a corpus node
// "<sentence>T_<node>", a word "<sentence>W_<leaf>", where <sentence> is
// ExportIdPrefix, the id of the sentence being written (WriteSentenceSgml sets
// it). The fragment numbers come from CQUERY::NumberFragmentLeaves. The query
// elements are CQUERY::WriteQueryMarkup and CQUERY::WriteLinkGroups.
#pragma once

#include <cstddef>
#include <cstdio>

class TreeNode;
struct ArrangementBlock;
struct ArrangementEntry;
struct WordRecord;

// The label of a plain (not mark-up) sentence export, as last written.
inline constexpr std::size_t SentenceLabelSize = 128;
extern char SentenceLabel[SentenceLabelSize];

// The name of a query node's type in its "eQuery" element: "and", "or",
// "True", "False", or the leaf kind's name ("" for kinds without one).
const char* QueryTypeName(int type);

// Writes one sentence: its label (plain) or "<s id=...>" (mark-up mode),
// then the tree through the tree writer in the mode, then the end of the
// sentence. Sets ExportIdPrefix in mark-up mode. The text number picks the
// text code; the first word begins the sentence's word chain.
void WriteSentenceSgml(TreeNode* root, std::FILE* file, WordRecord* firstWord, int textNumber, int mode);
// Forgets the cached text code (another corpus, or a test).
void ResetSentenceExportCache();

// One "linkGrp" element per arrangement of the chain, its entries' links in
// order up to the first word entry; `nodes` holds the fragment node of each
// entry (NodeArray).
void WriteArrangementLinkGroups(ArrangementBlock* first, std::FILE* file, void* const* nodes,
                                int fragmentNumber);
// The link elements of one node entry for the fragment node: one per ditto
// part the entry covers. 0 for a word entry (the end of the node entries).
int WriteNodeLinks(const ArrangementEntry* entry, std::FILE* file, const TreeNode* fragmentNode);
// One link element from the fragment node id to the corpus node.
void WriteLinkElement(const char* fragmentId, std::FILE* file, const TreeNode* corpusNode);
