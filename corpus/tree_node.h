// tree_node.h: TreeNode, the one node of every syntax tree (corpus trees,
// edited trees, tree fragments), and its link record for ditto and
// discontinuity chains.
//
// A tree is its root node; children hang from `firstChild` in a singly linked
// sibling chain. After every operation here `childCount` equals the length of
// the child chain. A node owns its label, extra features, word, text lists,
// link record, highlight chain and (on fragment nodes) its NodeSpec; a tree
// owns its descendants. Every node and part is a pool block. The operations
// are spread over files named for their job: tree_node.cpp (construction,
// labels, copies, tests), tree_edits.cpp (navigation, structure edits, ignored
// state), ditto_chains.cpp, label_codes.cpp and tree_walks.cpp, the line
// parsers in tree_line_parser.cpp, the label texts in label_text.cpp, the
// mark-up services in tree_markup.cpp and tree_text_layout.cpp.
#pragma once

#include "core/dllist.h"
#include "corpus/node_label.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class EL;
class CAT;
class WILD_PROP;
class TreeNode;
struct TermCell;
struct WordRecord;
struct NodeSpec;
struct HighlightRecord;

// Ditto and discontinuity information of a node, present only when needed.
struct LinkRecord {
    std::int32_t discontinuity = 0; // discontinuity number, 0 none
    std::int32_t position = 0;      // place in the ditto chain from 1, 0 none
    std::int32_t length = 0;        // length of the chain
    TreeNode* next = nullptr;       // next part of the chain
    TreeNode* head = nullptr;       // head part of the chain

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// Modes of TreeNode::InitFromString.
inline constexpr int NodeFromTreeLine = 0;
inline constexpr int NodeFromCodeWithFunction = 1;
inline constexpr int NodeFromFragmentLine = 2;
inline constexpr int NodeFromCodeWithWords = 3;
inline constexpr int NodeFromFragmentLinePlain = 6;
inline constexpr int NodeFromCodeWithWordsToo = 7;
inline constexpr int NodeFromCode = 8;
inline constexpr int NodeFromWordOnly = 16;

// Traversal slots of the TreeNode walks (tree_walks.cpp): the callback of
// ForEach and ForEachPostOrder, and the predicate of FindFirst.
using TreeNodeCallback = void (*)(TreeNode* node);
using TreeNodePredicate = bool (*)(TreeNode* node);
extern TreeNodeCallback TreeNodeCallbackSlot;
extern TreeNodePredicate TreeNodePredicateSlot;
// The mask TreeNode::HasSelectedFragmentFlags tests, set by its callers.
extern std::uint32_t FragmentFlagMask;

// Flag-byte results of a load pass (value 8: some leaf with a word has a link
// record; 16: such a record also has a discontinuity number). Cleared by the
// caller before the pass and read by it afterwards.
extern std::uint32_t DittoLoadFlags;
inline constexpr std::uint32_t DittoLoadLinked = 8;
inline constexpr std::uint32_t DittoLoadDiscontinuous = 16;

class TreeNode {
public:
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Clears the pointer fields; the numbers are left to the caller, who
    // clears the whole node first (Clear).
    TreeNode();
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    // Every field zero (frees nothing).
    void Clear();
    // A new cleared node, or nullptr when memory ran out.
    static TreeNode* NewCleared();

    // ---- Construction and destruction ----
    TreeNode* InitFromString(const char* text, TreeNode* parent, int mode);
    void InitCopy(const TreeNode* source, bool withTextLists);
    TreeNode* CopySubtree(const TreeNode* source, TreeNode* parentNode);
    void InitWithProposition(const WILD_PROP* proposition);
    // The source is a node of a tree window's drawn tree; the option bits are
    // those of the fragment builder.
    void InitFragmentFromNode(const TreeNode* source, TreeNode* parentNode, std::uint32_t options,
                              std::uint32_t labelOptions);
    void Destroy();
    void DestroyAndFree();
    // Frees every descendant; firstChild and childCount are left as they were.
    void DeleteChildren();
    // DeleteChildren then DestroyAndFree; nullptr does nothing.
    static void DeleteTree(TreeNode* root);

    // ---- Label by id and by name ----
    void CreateLabel();
    void SetFunctionId(const EL* function);
    EL* SetFunctionByName(const char* name);
    void SetCategoryId(const CAT* category);
    void SetCategory(const CAT* category, std::uint32_t id);
    CAT* SetCategoryByName(const char* name);
    void SetLabelCodes(const NodeLabel* ids);
    EL* FunctionTerm() const;
    CAT* CategoryTerm() const;
    const char* FunctionName(bool inherit);
    const char* CategoryName() const;
    TreeNode* FindMatchGroupTop();

    // ---- Features ----
    void ToggleFeature(EL* feature);
    // With a non-zero selector a pseudo-feature sets or clears its bit in the
    // flag word instead.
    void SetFeature(EL* feature, int selector);
    void ClearFeature(EL* feature, int selector);
    bool FeatureSlotIsSet(const EL* feature) const;
    TermCell* CollectFeatures(bool withExtras) const;
    void FreeExtraFeatures();
    static void FreeExtraFeaturesCallback(TreeNode* node);
    void ClearLabelParts(bool withSlots);
    // Moves every extra feature that is not negated and has a slot in the
    // node's category into that slot.
    void PlaceFeaturesInSlots();

    // ---- Label and record copying ----
    void ClearLabel(bool withSpec);
    int CopyLabel(const TreeNode* source, bool keepSpecLinks);
    void CopyLabelAndText(const TreeNode* source);
    void CopyMatchRecord(const TreeNode* source);
    void CopyLabelByText(const TreeNode* source, bool fragmentTarget);

    // ---- Link record ----
    void SetDiscontinuity(int value);
    void SetDittoPart(int position, int length);
    void SetDittoHead(TreeNode* head);
    void TakeNextDittoNumber(TreeNode* head);
    void CopyLinkRecord(const TreeNode* source);
    ::LinkRecord* LinkRecord() const { return link; }
    static void FreeLinkRecord(TreeNode* node);
    int Discontinuity() const { return link ? link->discontinuity : 0; }

    // ---- Tests ----
    bool SameWord(const char* text, int mode) const;
    bool SameLabel(const TreeNode* other) const;
    bool SameLabelOrProposition(const TreeNode* other) const;
    bool LabelMatchesPattern(const TreeNode* other) const;
    int CheckGrammar();
    int CheckSubtreeGrammar(bool leafCategoryMode);
    TreeNode* FindNextFlagged(TreeNode* root, bool leafCategoryMode, bool forward);

    // ---- Navigation (tree_edits.cpp) ----
    TreeNode* LastChild() const;
    TreeNode* ChildBefore(const TreeNode* child) const;
    TreeNode* PrevSibling() const;
    bool InSiblingRange(const TreeNode* first, const TreeNode* last) const;
    bool SiblingPrecedes(const TreeNode* sibling) const;
    bool PrecedesSibling(const TreeNode* other) const;
    bool IsDescendantOf(const TreeNode* node) const;
    int Height() const;
    TreeNode* FirstLeaf();
    TreeNode* LastLeaf();
    TreeNode* ChildOnPathTo(const TreeNode* ancestor);
    TreeNode* FindCommonAncestorChildren(TreeNode*& other);
    int IndexAmongSiblings(const TreeNode* sibling) const;
    int AllHaveChildrenInRange(const TreeNode* last) const;
    char* LeafRangeText(TreeNode* last, int textOptions);

    // ---- Structure edits (tree_edits.cpp) ----
    void ReplaceInParent(TreeNode* replacement);
    int InsertBelow(TreeNode* newNode);
    bool RemoveLiftingChildren();
    bool Detach();
    bool AttachAfter(TreeNode* parentNode, TreeNode* previous);
    void InsertChild(TreeNode* child, TreeNode* previous, TreeNode* next);
    void RemoveFromParent();
    bool ReparentSiblingRange();
    bool RemoveLeaf(int& flag);
    bool ReattachLeaf(int& flag);
    bool ReinsertLeafByWord();
    TreeNode* MoveAmongSiblings(TreeNode* last, int direction);

    // ---- Ignored state (tree_edits.cpp) ----
    void UpdateIgnoredFlag();
    bool UpdateIgnoredState();
    void SetIgnoredOverRange(TreeNode* last, bool on);

    // ---- Numbers and words (tree_edits.cpp) ----
    int SetMinLeafDepth();
    void ClearNumbers();
    WordRecord* LinkLeafWords(WordRecord*& lastWord);
    void PushTextToLeaves();

    // ---- Ditto chains (ditto_chains.cpp) ----
    void SplitIntoDittoChain();
    bool JoinDittoChain(bool withTextLists, bool bracketed);
    // The part's text portion of a joined word, in ScratchWork (empty when none).
    const char* AppendDittoWordText(bool withTextLists, bool bracketed);
    void RebuildDittoChains();
    void NumberDittoChains();
    static void NumberDittoChainsCallback(TreeNode* node);
    bool LinkDitto(TreeNode* other);
    bool UnlinkDitto();
    bool DittoChainIsContiguous(const TreeNode* other) const;
    bool DittoChainHasGap() const;
    bool CheckDittoChains();

    // ---- Line parsers (tree_line_parser.cpp) ----
    // Lines of the plain shape "FUNC,CAT(features) {word}" take their label
    // from the label cache (tree_label_cache.h) when the node is bare.
    int ParseTreeLine(const char* text);
    // The whole parse, past the label cache.
    int ParseTreeLineFully(const char* text);
    int ParseFragmentLine(const char* text, bool readerFlag);
    int ParseCategoryLabel(const char* text);
    std::uint32_t ParseFeatureList(const CAT* category, const char** cursor);

    // ---- Label texts and mark-up heads (label_text.cpp) ----
    char* LabelText(char* buffer, std::size_t size, std::uint32_t mask, std::size_t limit,
                    std::uint32_t filter);
    char* LabelOrPropositionText(std::uint32_t mask, std::uint32_t filter);
    char* AppendFeatureText(char* buffer, std::size_t size, std::uint32_t mask, std::size_t space,
                            std::uint32_t filter);
    bool FeaturesToShow() const;
    char* BracketedText(char* buffer, std::size_t size, std::size_t limit);
    char* ItemDisplayText(std::uint32_t mask, std::uint32_t filter);
    int WriteElementHead();
    char* AppendNodeId(char* buffer, std::size_t size, const char* attribute) const;

    // ---- Mark-up inside trees (tree_markup.cpp, tree_text_layout.cpp) ----
    bool FirstLeafTextContains(const char* text);
    bool HasSentenceEndMark();
    void SetSentenceStartMark(bool on);
    void SetSentenceEndMark(bool on);
    bool WordRangeHasMarker(TreeNode* last, const char* tag);
    void SetWordRangeMarker(TreeNode* last, const char* tag, bool on);
    void LayoutTreeText();
    static void FreeTextLists(TreeNode* node);

    // ---- Label codes, walks and numbering (label_codes.cpp, tree_walks.cpp) ----
    static char* EncodeLabel(const NodeLabel* label, char* buffer, std::uint32_t mask, bool withFunction);
    static int DecodeLabel(TreeNode* node, const char* code, bool withFunction);
    std::uint32_t LabelHash(std::uint32_t multiplier, int firstIndex) const;
    bool IsProperOrAdjectiveClass() const;
    void ForEachWith(TreeNodeCallback callback);
    void ForEach();
    void ForEachPostOrder();
    TreeNode* FindFirst();
    static bool HasWordSpec(TreeNode* node);
    static bool HasSelectedFragmentFlags(TreeNode* node);
    void EnsureFragmentInfo();
    static void EnsureFragmentInfoCallback(TreeNode* node);
    void SetFragmentValue(int value);
    void SetNegativeDepth(int depth);
    int NumberLeafLevels(int mode, int level);
    bool ClipWordRange(WordRecord*& first, WordRecord*& last);

    // ---- Fields, in their order ----
    NodeLabel* label;           // owned; null until a label is created
    TermCell* extraFeatures;    // owned: features without a slot in the category (TermCellNegated: negated)
    std::uint8_t grammarCheck;  // 0 linked, 2 linked with "!", 1 not linked or unset
    std::int32_t childCount;    // length of the child chain
    TreeNode* firstChild;       // null for a leaf
    TreeNode* nextSibling;      // null for the last child
    TreeNode* parent;           // null for a root
    std::int32_t number;        // scratch: indentation while read, node numbers, depths
    std::uint32_t matchMask;    // the fragment matcher's bits
    std::int32_t ignored;       // 1 ignored, 0 not, -1 partly
    WordRecord* word;           // owned; the word of a leaf
    DLLIST* textBefore;         // owned CHARLIST: text lines before the node
    DLLIST* textAfter;          // owned CHARLIST: text lines after it (root: after the tree)
    ::LinkRecord* link;         // owned, or null
    HighlightRecord* highlight; // owned first record of the matcher's highlight chain
    NodeSpec* spec;             // owned; present exactly on fragment nodes

    bool IsFragment() const { return spec != nullptr; }
    std::uint32_t FlagBits() const { return LabelFlagBits(label); }
};

// The tokens of a multi-word leaf's text from `at` on: words, and the text
// items of bracketed portions (a "[" running to the first "]" followed by a
// blank or the end, its inside word by word; an unclosed one the rest whole).
struct DittoToken {
    bool textItem;
    std::string text;
};
std::vector<DittoToken> SplitDittoTokens(const std::string& whole, std::size_t at);

// The last part of the chain the record belongs to (from its head along the
// next pointers); nullptr for nullptr.
TreeNode* DittoChainLastNode(const LinkRecord* record);
