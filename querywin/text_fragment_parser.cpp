// text_fragment_parser.cpp: the text-fragment syntax of the Text Fragment box.
#include "querywin/text_fragment_parser.h"

#include "core/text_util.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader_state.h"
#include "corpus/word_record.h"
#include "query/node_spec.h"
#include "shell/treled_normalise.h"

#include <cstring>
#include <string>

namespace {

// The flag bytes of an element node: reset, origin and its next link; a leaf.
constexpr std::uint8_t ElementLinkByte = 213;
constexpr std::uint8_t ElementStructureByte = StructLeaf;

// A new parentless node parsed from the empty fragment line: a node that
// matches any node. Nullptr when memory ran out.
TreeNode* new_any_node()
{
    TreeNode* node = TreeNode::NewCleared();
    if (node)
        node->ParseFragmentLine("", true);
    return node;
}

void append_child(TreeNode* parent, TreeNode* child)
{
    child->parent = parent;
    if (TreeNode* last = parent->LastChild())
        last->nextSibling = child;
    else
        parent->firstChild = child;
    ++parent->childCount;
}

// The word part of a word element (its node tag already cut off): a word set
// loses its opening brace and everything from its closing one.
void give_word(TreeNode* node, char* word)
{
    if (static_cast<unsigned char>(*word) == treled::SetOpen)
        ++word;
    if (char* close = std::strchr(word, treled::SetClose))
        *close = '\0';
    WordRecord* record = NewWordRecord();
    if (!record)
        return;
    std::string text = word;
    char* trimmed = TrimBlanks(text.data());
    // A node tag may carry its own word; the element's word takes its place.
    DeleteWord(node->word);
    InitWordFromText(record, *trimmed ? trimmed : nullptr, node, nullptr);
    node->word = record;
}

} // namespace

char* ScanTextFragmentElement(char* position)
{
    int state = 0;
    for (char* p = position; *p; ++p) {
        switch (static_cast<unsigned char>(*p)) {
            case treled::TagOpen: state = 1; break;
            case treled::TagClose:
            case treled::SetClose: state = 0; break;
            case treled::SetOpen: state = 2; break;
            case ' ':
                if (state == 0)
                    return p;
                break;
            default: break;
        }
    }
    return nullptr;
}

TreeNode* ParseNodeTagElement(char* position, TreeNode* parent)
{
    char* tag = position + 1;
    if (char* close = std::strchr(tag, treled::TagClose))
        *close = '\0';
    // Display codes (bit 7 set inside a tag) become the plain characters.
    std::string line = "(";
    for (const char* c = tag; *c; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        line += static_cast<char>(byte > 159 ? byte & 0x7F : byte);
    }
    line += ')';
    TreeNode* node = TreeNode::NewCleared();
    if (!node)
        return nullptr;
    ResetReaderWordChain();
    node->ParseFragmentLine(line.c_str(), true);
    if (parent)
        append_child(parent, node);
    return node;
}

TreeNode* ParseTextFragmentQuery(const char* text)
{
    if (!text || !*text)
        return nullptr;
    std::string copy = text;
    TreeNode* root = new_any_node();
    if (!root)
        return nullptr;
    if (!root->spec) {
        TreeNode::DeleteTree(root);
        return nullptr;
    }
    root->spec->structureByte = StructRoot;

    TreeNode* last = nullptr;
    char* element = copy.data();
    while (element) {
        char* end = ScanTextFragmentElement(element);
        if (end)
            *end = '\0';
        if (!*element)
            break; // two blanks in a row end the text
        const unsigned char first = static_cast<unsigned char>(*element);
        TreeNode* node = nullptr;
        if (first == treled::SomeMissing) {
            if (last && last->spec)
                last->spec->wordByte = 1;
        } else if (first == treled::TagOpen) {
            node = ParseNodeTagElement(element, root);
        } else if (first == treled::OneMissing) {
            node = new_any_node();
            if (node)
                append_child(root, node);
        } else {
            char* tag = std::strchr(element, treled::TagOpen);
            if (tag) {
                node = ParseNodeTagElement(tag, root);
                if (tag > element && static_cast<unsigned char>(tag[-1]) == treled::Joiner)
                    tag[-1] = '\0';
                *tag = '\0';
            } else {
                node = new_any_node();
                if (node)
                    append_child(root, node);
            }
            if (node)
                give_word(node, element);
        }
        if (node) {
            node->EnsureFragmentInfo();
            if (node->spec) {
                node->spec->linkByte = ElementLinkByte;
                node->spec->structureByte = ElementStructureByte;
                node->spec->wordByte = 0;
            }
            last = node;
        }
        element = end ? end + 1 : nullptr;
    }

    if (!root->firstChild) {
        TreeNode::DeleteTree(root);
        return nullptr;
    }
    if (root->childCount == 1) {
        TreeNode* only = root->firstChild;
        root->firstChild = nullptr;
        root->childCount = 0;
        only->parent = nullptr;
        TreeNode::DeleteTree(root);
        root = only;
    }
    WordRecord* lastWord = nullptr;
    WordRecord* firstWord = root->LinkLeafWords(lastWord);
    if (firstWord)
        firstWord->previous = nullptr;
    if (lastWord)
        lastWord->next = nullptr;
    NormaliseWords(firstWord);
    root->ForEachWith(TreeNode::EnsureFragmentInfoCallback);
    return root;
}
