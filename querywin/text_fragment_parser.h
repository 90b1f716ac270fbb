// text_fragment_parser.h: turns the text of the Text Fragment box (words,
// wildcards, node tags and gap markers, in the glyphs of the program's screen
// font, see shell/treled_normalise.h) into a tree fragment: a root with one
// child per element, each with its node specification and word record.
#pragma once

class TreeNode;

// The blank that ends the element starting at `position` (a blank inside a
// node tag or a word set does not end it), or nullptr when the element runs
// to the end of the text.
char* ScanTextFragmentElement(char* position);

// A new node parsed from the node tag whose opening bracket is at
// `position` (the tag ends at its closing bracket, which is cut there when
// found), attached as the last child of `parent` when one is given. The
// line parser starts a new word chain for it. Nullptr when memory ran out.
TreeNode* ParseNodeTagElement(char* position, TreeNode* parent);

// The fragment of the text, ready to be wrapped in a fragment leaf; nullptr
// for an empty text, a text without elements or a failed allocation. With one
// element the element's node is the fragment (no extra root). The caller owns
// the tree (TreeNode::DeleteTree).
TreeNode* ParseTextFragmentQuery(const char* text);
