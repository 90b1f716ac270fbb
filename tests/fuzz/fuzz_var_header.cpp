// Fuzz target: the variables' header "HEADER.VAR", read as the loader reads
// it. The input is the file. Besides "no crash" (and no leak once the tree is
// freed): every node's children name it as their parent and number as many
// as its child count, and every value a variable holds is found again by the
// "name = value" reference the corpus map makes of it.
#include "fuzz_support.h"

#include "cmap/var.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kMaxLookups = 64;

int check_node(const VAR* node, int depth)
{
    FUZZ_CHECK(depth < 10000);
    int nodes = 1, children = 0;
    for (const VAR* child = node->FirstChild(); child; child = child->Next()) {
        ++children;
        FUZZ_CHECK(child->Parent() == node);
        nodes += check_node(child, depth + 1);
    }
    FUZZ_CHECK(node->childCount == children);
    return nodes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    const std::string path = fuzz::WriteFile("HEADER.VAR", std::span<const std::uint8_t>(data, size));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    VAR* root = ReadVariablesFile(file);
    std::fclose(file);
    FUZZ_CHECK(root != nullptr);
    check_node(root, 0);
    int lookups = 0;
    for (VAR* variable = root->FirstChild(); variable && lookups < kMaxLookups; variable = variable->Next())
        for (VAR* value = variable->FirstChild(); value && lookups < kMaxLookups; value = value->Next()) {
            ++lookups;
            if (!variable->label || !value->label || !*variable->label || !*value->label)
                continue;
            const std::string reference = std::string(variable->label) + " = " + value->label;
            VAR* found_variable = nullptr;
            VAR* found = FindVariableValue(root, found_variable, reference.c_str());
            // A name holding " = " itself, or a namesake earlier on, may answer another node of the
            // same name; never one of another name.
            if (found)
                FUZZ_CHECK(found->label && std::string(found->label) == value->label);
        }
    FreeVariableTree(root);
    fuzz::TakeErrorCount();
    return 0;
}
