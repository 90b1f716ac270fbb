// var.cpp: the VAR node's operations, the reader of "HEADER.VAR" and the
// classification of value names.
#include "cmap/var.h"

#include "core/errors.h"
#include "core/pool.h"
#include "core/text_util.h"
#include "core/token_reader.h"
#include "corpus/hitset.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Child lists nested deeper than this are damage (no real header comes near):
// the reader stops there instead of recursing without bound.
constexpr int kMaxDepth = 64;

// Reads the name after its opening quote: up to the closing quote (consumed,
// not kept), at most VarNameReadLimit bytes; a byte 255 ends it too and stays.
void read_name(std::FILE* file, char* name)
{
    int n = 0;
    while (n < VarNameReadLimit) {
        const int c = ReadTextByte(file);
        if (c == EOF || c == '"')
            break;
        name[n++] = static_cast<char>(c);
        if (c == 255)
            break;
    }
    name[n] = 0;
}

// The longest decimal number (fraction and exponent allowed) at the start of
// text; `end` is left after it.
float leading_number(const char* text, const char** end)
{
    char* stop = nullptr;
    const float value = std::strtof(text, &stop);
    *end = stop;
    return value;
}

VAR* read_tree(VAR* node, std::FILE* file, int depth);

// Reads the child list after its "(": children up to ")", the end of the
// file, or (for damage) the depth limit.
void read_children(VAR* node, std::FILE* file, int depth)
{
    for (;;) {
        if (AcceptStreamChar(')'))
            return;
        if (!TokenPending && SkipBlanks() < 0) {
            ShowError("The variable header ends inside a list of values.");
            return;
        }
        if (depth >= kMaxDepth) {
            ShowError("The variable header nests its values too deeply.");
            return;
        }
        VAR* child = new VAR;
        if (!child)
            return; // the pool has told the user
        child->ClearFields();
        read_tree(child, file, depth + 1);
        child->nextSibling = nullptr;
        ABSTREE::AppendChild(node, child);
        if (child->NameClass() & 2)
            node->kind = VarNumericKind;
    }
}

VAR* read_tree(VAR* node, std::FILE* file, int depth)
{
    node->ReadVariableHeader(file);
    if (SkipBlanks() == '(' && AcceptStreamChar('('))
        read_children(node, file, depth);
    return node;
}

} // namespace

ABSTREE* VAR::Create() { return new VAR; }

void VAR::DestroyMembers()
{
    FreeBlock(label);
    label = nullptr;
    DeleteHitSet(valueSet);
    valueSet = nullptr;
    cursor = {};
}

void VAR::Reset()
{
    childCount = 0;
    parent = firstChild = nextSibling = nullptr;
    label = nullptr;
    flags = 0;
    valueSet = nullptr;
    valueSetCount = valueSetTotal = 0;
    mapRow = nullptr;
    textSetOffset = sentenceSetOffset = -1;
    highBound = lowBound = FLT_MAX;
    cursor = {};
    number = -1;
    statRecord = nullptr;
    kind = level = namesake = constructionLevel = nodeKind = 0;
}

void VAR::CopyFrom(const ABSTREE* other)
{
    const VAR* from = static_cast<const VAR*>(other);
    childCount = from->childCount;
    parent = from->parent;
    firstChild = from->firstChild;
    nextSibling = from->nextSibling;
    flags = from->flags;
    valueSetCount = from->valueSetCount;
    valueSetTotal = from->valueSetTotal;
    mapRow = from->mapRow;
    textSetOffset = from->textSetOffset;
    sentenceSetOffset = from->sentenceSetOffset;
    highBound = from->highBound;
    lowBound = from->lowBound;
    number = from->number;
    statRecord = from->statRecord;
    kind = from->kind;
    level = from->level;
    namesake = from->namesake;
    constructionLevel = from->constructionLevel;
    nodeKind = from->nodeKind;
    label = DupString(from->label);
    valueSet = from->valueSet ? CopyHitSet(nullptr, from->valueSet) : nullptr;
    cursor = {};
    if (valueSet) {
        cursor.chunk = valueSet;
        cursor.end = valueSet->used;
    }
}

void VAR::ClearFields()
{
    mapRow = nullptr;
    valueSet = nullptr;
    cursor = {};
    statRecord = nullptr;
}

void VAR::ReadVariableHeader(std::FILE* file)
{
    Reset();
    if (!AcceptStreamChar('"'))
        ShowCharExpected('"');
    char name[VarNameReadLimit + 1];
    read_name(file, name); // at the end of the file: an empty name
    label = DupString(name);
    if (!AcceptStreamChar(','))
        ShowCharExpected(',');
    const int letter = ReadTextByte(file);
    level = letter == EOF ? 0 : static_cast<std::uint32_t>(letter - 'a');
    constructionLevel = level;
    if (AcceptStreamChar(',')) {
        textSetOffset = ReadIntegerFromFile(file, false);
        sentenceSetOffset = ReadIntegerFromFile(file, true);
        if (ReadTextByte(file) == ',')
            number = ReadIntegerFromFile(file, true);
    }
    ParseValueRange();
}

VAR* VAR::ReadVariableTree(std::FILE* file)
{
    childCount = 0;
    parent = firstChild = nextSibling = nullptr;
    return read_tree(this, file, 0);
}

void VAR::ParseValueRange()
{
    kind &= ~VarNameClassMask;
    lowBound = highBound = FLT_MAX;
    if (!label)
        return;
    const unsigned char first = static_cast<unsigned char>(label[0]);
    if (first < '0' || first > '9') {
        kind |= first == '<' ? VarNameSpecial : VarNameText;
        return;
    }
    const char* rest = nullptr;
    lowBound = leading_number(label, &rest);
    if (!std::strpbrk(label, "-+")) {
        kind |= VarNameNumber;
        highBound = lowBound;
        return;
    }
    kind |= VarNameRange;
    if (*rest != '+' && *rest && rest[1]) {
        const char* ignored = nullptr;
        highBound = leading_number(rest + 1, &ignored);
    }
}

VAR* VAR::FindChildByName(const char* name, bool exact) const
{
    for (VAR* child = FirstChild(); child; child = child->Next())
        if (child->label &&
            (exact ? std::strcmp(child->label, name) == 0 : SameTextIgnoringCase(child->label, name)))
            return child;
    return nullptr;
}
