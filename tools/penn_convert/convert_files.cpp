// convert_files.cpp: converting the trees of whole files (see convert_files.h).
#include "tools/penn_convert/convert_files.h"

#include "corpus/tree_node.h"
#include "corpus/tree_writer.h"
#include "tools/penn_convert/tree_build.h"

#include <fstream>

namespace penn {

// The file is sized first by seeking to its end, then read in one call. An empty file succeeds
// with an empty text.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure; cast to an unsigned size, that would ask resize for an enormous
    // buffer.
    if (size < 0)
        return false;
    text.resize(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    in.read(text.data(), size);
    return in.gcount() == size;
}

bool FileConverter::ConvertText(std::string_view text, const std::string& name, std::FILE* out)
{
    Reader reader(text);
    Tree tree;
    OutTree converted;
    std::vector<ConvertNote> notes;
    bool written = true;
    for (;;) {
        const bool more = reader.Next(tree);
        // Faults are drained before the end test, because the last call of Next can return false
        // and still have found some.
        for (const ReadFault& fault : reader.Faults()) {
            ++faults_;
            // The count of malformed trees hangs on this wording in the reader's messages.
            if (fault.message.find("left out") != std::string::npos)
                ++malformed_;
            sink_(MessageKind::Malformed, name, fault.line, fault.message);
        }
        reader.Faults().clear();
        if (!more)
            break;
        ++treesRead_;
        notes.clear();
        const bool kept = converter_.Convert(tree, converted, notes);
        for (const ConvertNote& note : notes) {
            ++faults_;
            sink_(MessageKind::Label, name, note.line, note.message);
        }
        if (!kept) {
            // Reported, but not added to faults_, so such a tree alone leaves the program's exit
            // code at 0.
            sink_(MessageKind::Malformed, name, tree.line, "the tree holds only empty elements (left out)");
            continue;
        }
        TreeNode* root = BuildTree(converted, unlinked_);
        if (!root) {
            sink_(MessageKind::Malformed, name, tree.line, "out of memory: the tree is left out");
            ++malformed_;
            continue;
        }
        if (out && written) {
            WriteTree(root, out, 0, WriteTreeText);
            std::fputc('\n', out); // the empty line that ends a tree
            // After a failed write the loop goes on converting without output, so the figures and
            // messages still cover the whole text.
            written = !std::ferror(out);
        }
        TreeNode::DeleteTree(root);
    }
    return written;
}

} // namespace penn
