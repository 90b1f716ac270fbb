// tree_edit_bench: editing a corpus tree in the program, headless, on the
// benchmark corpus's trees of 200 nodes and more, in a maximised editor:
//   edit         Insert Parent on a node, the tree laid out again (not yet
//                painted), beside the relayout of an edit of the words alone;
//   undo         the Undo of that edit, beside the same relayout;
//   undo_memory  the undo list after 1,000 edits (insert parent, delete node
//                in turn): its records and what they keep, in bytes;
//   save         Save and Update (the tree written to a temporary file,
//                synced and renamed over the edited tree, the backup too),
//                beside a plain write and sync of the same bytes.
// The summary also gives the milliseconds of each of ours.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "core/undo_record.h"
#include "corpus/cix_file.h"
#include "corpus/corpus_loading.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_markup.h"
#include "corpus/tree_node.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/mdi.h"
#include "querywin/text_view.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/winmain.h"
#include "tests/support/program_on_corpus.h"
#include "treewin/editable_node.h"
#include "treewin/edited_tree_files.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_services.h"
#include "treewin/tree_window.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLargeTree = 200;

struct Program {
    bool open = false;
    TreeNode* tree = nullptr;
    SentencePosition position = 0;
    std::string temp, editFolder, indexFolder;
};

Program& program()
{
    static Program p = [] {
        Program result;
        std::string why;
        if (!StartProgramOnCorpus(bench::BenchCorpusFolder(), 1320, 1016, why)) {
            bench::SummaryLines().push_back("tree_edit: " + why + ": nothing measured");
            return result;
        }
        CorpusFileState state;
        for (SentencePosition position : CorpusSentencesByOffsetFiles()) {
            WordRecord* first = nullptr;
            TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, state);
            if (tree && bench::CountTreeNodes(tree) >= kLargeTree) {
                result.tree = tree;
                result.position = position;
                break;
            }
            TreeNode::DeleteTree(tree);
        }
        CloseCorpusFiles(state);
        if (!result.tree) {
            bench::SummaryLines().push_back("tree_edit: no tree of 200 nodes: nothing measured");
            return result;
        }
        // Saves go to a folder of the benchmark's own, and the text's offset
        // file is a copy there, so the corpus stays as it is.
        char pattern[] = "/tmp/vorlan-tree-edit-XXXXXX";
        if (!mkdtemp(pattern))
            return result;
        result.temp = pattern;
        result.editFolder = result.temp + "/edit";
        result.indexFolder = result.temp + "/index";
        std::filesystem::create_directories(result.editFolder);
        std::filesystem::create_directories(result.indexFolder);
        char code[64] = {};
        FormatTextCode(code, sizeof code, static_cast<int>(TextOfPosition(result.position)), false);
        std::error_code ignored;
        std::filesystem::copy_file(ToPosixPath(std::string(IndexFolder) + "\\" + code + ".CIX"),
                                   result.indexFolder + "/" + code + ".CIX", ignored);
        EditFolder = result.editFolder.data();
        IndexFolder = result.indexFolder.data();
        BackupFolder = nullptr;
        EditAllowed = true;
        result.open = true;
        return result;
    }();
    return p;
}

// A maximised, unlocked editor of the large tree, marked OK so saves ask nothing.
TreeWindow* editor(benchmark::State& state)
{
    Program& p = program();
    if (!p.open) {
        state.SkipWithError("no benchmark corpus");
        return nullptr;
    }
    HWND window = OpenTreeWindow(CorpusTreeMode, nullptr, p.tree, false);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
    TreeWindow* t = GetTreeWindow(window);
    if (!t) {
        state.SkipWithError("no tree window");
        return nullptr;
    }
    t->position = p.position;
    t->SetFileName(nullptr, nullptr);
    SetProblemComment(t->root, "");
    if (!SetLockState(t, 0)) {
        state.SkipWithError("the editor could not take the lock");
        return nullptr;
    }
    UpdateWindow(t->treePane);
    return t;
}

void close_editor(TreeWindow* t)
{
    t->undo = FreeUndoList(t->undo);
    t->changed = 0;
    SendMessage(t->window, WM_CLOSE, 0, 0);
    platform::Headless()->pump();
}

// The inner nodes of the tree with a parent, in pre-order.
void inner_nodes(EditableNode* node, std::vector<EditableNode*>& out)
{
    if (node->parent && node->firstChild)
        out.push_back(node);
    for (EditableNode* c = node->FirstChild(); c; c = c->NextSibling())
        inner_nodes(c, out);
}

// The relayout any edit of the words needs (word chain, fonts measured, grid,
// boxes), without painting: the paint that follows is the drawing's own.
double relayout(TreeWindow* t)
{
    UpdateWindow(t->treePane);
    return bench::Timed([&] { RelinkTreeWords(t); });
}

void summary(const char* name, const bench::Comparison& c)
{
    char line[200];
    std::snprintf(line, sizeof line, "tree_edit: %-6s ours %.3f ms, baseline %.3f ms", name, c.OursNs() / 1e6,
                  c.BaselineNs() / 1e6);
    bench::SummaryLines().push_back(line);
}

void BM_Edit(benchmark::State& state)
{
    TreeWindow* t = editor(state);
    if (!t)
        return;
    std::vector<EditableNode*> nodes;
    inner_nodes(t->root, nodes);
    bench::Comparison c;
    std::size_t i = 0;
    for (auto _ : state) {
        EditableNode* node = nodes[(i++ * 7) % nodes.size()];
        c.Round(
            [&] {
                t->selectionFirst = t->selectionLast = node;
                UpdateWindow(t->treePane);
                return bench::Timed([&] { InsertParent(t); });
            },
            [&] { return relayout(t); });
        UndoTreeEdit(t); // the same tree for every round
    }
    bench::Report(state, c, "edits/s", 1.0);
    summary("edit", c);
    close_editor(t);
}

void BM_Undo(benchmark::State& state)
{
    TreeWindow* t = editor(state);
    if (!t)
        return;
    std::vector<EditableNode*> nodes;
    inner_nodes(t->root, nodes);
    bench::Comparison c;
    std::size_t i = 0;
    for (auto _ : state) {
        t->selectionFirst = t->selectionLast = nodes[(i++ * 7) % nodes.size()];
        InsertParent(t);
        c.Round(
            [&] {
                UpdateWindow(t->treePane);
                return bench::Timed([&] { UndoTreeEdit(t); });
            },
            [&] { return relayout(t); });
    }
    bench::Report(state, c, "undos/s", 1.0);
    summary("undo", c);
    close_editor(t);
}

// What the undo list keeps: each record and the blocks it owns.
std::size_t undo_bytes(const UndoRecord* r, std::size_t words)
{
    std::size_t bytes = 0;
    for (; r; r = r->link) {
        bytes += sizeof(UndoRecord);
        switch (r->code()) {
            case 0:
            case 8:
            case 14: bytes += sizeof(EditableNode) + 64; break; // the node and its label
            case 6:
            case 7: bytes += sizeof(EditableNode) + 64; break;
            case 12: bytes += words * sizeof(TreeNode*); break;
            case 20: bytes += 2 * sizeof(TreeNode*); break;
            default: break;
        }
    }
    return bytes;
}

void BM_UndoMemory(benchmark::State& state)
{
    TreeWindow* t = editor(state);
    if (!t)
        return;
    std::size_t bytes = 0, records = 0;
    for (auto _ : state) {
        std::vector<EditableNode*> nodes;
        inner_nodes(t->root, nodes);
        for (int n = 0; n < 1000; ++n) {
            t->selectionFirst = t->selectionLast = nodes[(static_cast<std::size_t>(n) * 13) % nodes.size()];
            if (n % 2 == 0) {
                InsertParent(t); // the new parent is selected
                DeleteNodes(t);  // and goes again
            } else {
                InsertParent(t);
            }
        }
        std::size_t words = 0;
        for (DisplayWord* w = t->words; w; w = w->Next())
            ++words;
        bytes = undo_bytes(t->undo, words);
        records = 0;
        for (UndoRecord* r = t->undo; r; r = r->link)
            ++records;
        while (t->undo)
            UndoTreeEdit(t);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    char line[200];
    std::snprintf(line, sizeof line, "tree_edit: undo list of 1000 edits: %zu records, %.2f MB (target 2 MB)",
                  records, static_cast<double>(bytes) / (1024.0 * 1024.0));
    bench::SummaryLines().push_back(line);
    close_editor(t);
}

void BM_Save(benchmark::State& state)
{
    TreeWindow* t = editor(state);
    if (!t)
        return;
    Program& p = program();
    std::string text;
    EditedTreeText(t, text);
    const std::string plain = p.temp + "/plain.int";
    bench::Comparison c;
    for (auto _ : state) {
        t->changed = 1;
        c.Round([&] { return bench::Timed([&] { StopEditing(t, true); }); },
                [&] {
                    return bench::Timed([&] {
                        const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                        if (fd >= 0) {
                            if (::write(fd, text.data(), text.size()) < 0)
                                std::perror("write");
                            ::fsync(fd);
                            ::close(fd);
                        }
                    });
                });
        SetLockState(t, 0); // editing again for the next round
    }
    bench::Report(state, c, "saves/s", 1.0);
    summary("save", c);
    char line[200];
    std::snprintf(line, sizeof line, "tree_edit: save / plain write and sync = %.2f (target 2)",
                  c.BaselineNs() > 0 ? c.OursNs() / c.BaselineNs() : 0.0);
    bench::SummaryLines().push_back(line);
    close_editor(t);
}

BENCHMARK(BM_Edit)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = bench::Main(argc, argv);
    if (!program().temp.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(program().temp, ignored);
    }
    return result;
}
