// dialog_bench.cpp: each box of the dialogs, from the construction of its
// object to its first full paint (the window made from its template, shown,
// and every paint it asked for done), beside the platform's plain dialog of
// the same template: a dialog procedure that lets the template show as it
// is. "x_baseline" is our time over the plain dialog's; the target is under
// 30 ms a box and within 1.5 times the plain dialog. The query input and
// query-file dialogs have targets of their own (each within 2 times the
// plain dialog doing the same filling). Last, the splash at the
// program's start on the sample corpus: painted (before the corpus loads)
// within 150 ms of the start.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "cmap/variable_services.h"
#include "core/abstree.h"
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/settings_paths.h"
#include "platform/dialogs.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "shell/about_box.h"
#include "shell/dialog_box.h"
#include "shell/message_boxes.h"
#include "shell/own_controls.h"
#include "shell/query_file_dialogs.h"
#include "shell/screen_fonts.h"
#include "shell/search_progress.h"
#include "shell/services.h"
#include "shell/store_srch_box.h"
#include "shell/text_query_box.h"
#include "shell/variable_query_box.h"
#include "shell/window_classes.h"

#include "corpus/corpus_loading.h"
#include "corpus/grammar_files.h"
#include "corpus/tree_node.h"
#include "corpus/word_class_ids.h"
#include "shell/internal_clipboard.h"
#include "shell/winmain.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

INT_PTR plain_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

LRESULT stand_in_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProc(window, message, wparam, lparam);
}

// A fresh window layer with the classes the templates name.
void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    platform::StartHeadless();
    RegisterBorControlClasses();
    WNDCLASS existing{};
    if (!GetClassInfo(nullptr, "wmark", &existing)) {
        WNDCLASS wc{};
        wc.lpfnWndProc = stand_in_proc;
        wc.lpszClassName = "wmark";
        RegisterClass(&wc);
    }
    CorpusLoading.loaded = [] { return true; }; // the About box finds the corpus loaded
}

// Shows the dialog window and does every paint it asked for; its time from
// `begin`, in nanoseconds.
double shown_and_painted(HWND dialog, bench::Clock::time_point begin)
{
    ShowWindow(dialog, SW_SHOW);
    platform::Headless()->pump();
    const double ns = std::chrono::duration<double, std::nano>(bench::Clock::now() - begin).count();
    DestroyWindow(dialog);
    platform::Headless()->pump();
    return ns;
}

double plain(int template_id)
{
    const auto begin = bench::Clock::now();
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(template_id), nullptr, plain_proc, 0);
    return shown_and_painted(dialog, begin);
}

// Our box: the object made, its template chosen, its window made with the
// framework's procedure, shown and painted.
double ours(const std::function<std::unique_ptr<Box>()>& make)
{
    const auto begin = bench::Clock::now();
    std::unique_ptr<Box> box = make();
    const int template_id = box->TemplateId();
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(template_id), nullptr, ModalDialogProc,
                                    reinterpret_cast<LPARAM>(box.get()));
    return shown_and_painted(dialog, begin);
}

void run_box(benchmark::State& state, int template_id, const std::function<std::unique_ptr<Box>()>& make)
{
    start();
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { return ours(make); }, [&] { return plain(template_id); });
    bench::Report(state, c, "boxes/s", 1);
    state.counters["ms_a_box"] = c.OursNs() / 1e6;
}

void BM_ErrorBox(benchmark::State& state)
{
    run_box(state, ErrorBoxTemplate, [] {
        return std::make_unique<ErrorBox>(nullptr,
                                          "Corpus not found!\n\nEither the corpus has not been installed "
                                          "properly\nor VORLAN was run incorrectly.");
    });
}
BENCHMARK(BM_ErrorBox)->Unit(benchmark::kMillisecond);

void BM_QueryBox(benchmark::State& state)
{
    run_box(state, QueryBoxTemplate,
            [] { return std::make_unique<QueryBox>(nullptr, "Do you want to save the changes?"); });
}
BENCHMARK(BM_QueryBox)->Unit(benchmark::kMillisecond);

void input_box(benchmark::State& state, int mode, int template_id, const char* allowed)
{
    run_box(state, template_id, [=] {
        InputMode = mode;
        return std::make_unique<InputBox>(nullptr, "Type it:", allowed, 120);
    });
}

void BM_InputBoxText(benchmark::State& state) { input_box(state, InputModeText, InputTextTemplate, nullptr); }
BENCHMARK(BM_InputBoxText)->Unit(benchmark::kMillisecond);
void BM_InputBoxMarkup(benchmark::State& state)
{
    input_box(state, InputModeMarkup, MarkupInputTemplate, nullptr);
}
BENCHMARK(BM_InputBoxMarkup)->Unit(benchmark::kMillisecond);
void BM_InputBoxTreeNode(benchmark::State& state)
{
    input_box(state, InputModeExactNode, TreeNodeInputTemplate, nullptr);
}
BENCHMARK(BM_InputBoxTreeNode)->Unit(benchmark::kMillisecond);
void BM_InputBoxRandomSample(benchmark::State& state)
{
    input_box(state, InputModeRandomSample, RandomSampleTemplate, "0");
}
BENCHMARK(BM_InputBoxRandomSample)->Unit(benchmark::kMillisecond);
void BM_InputBoxTextCode(benchmark::State& state)
{
    input_box(state, InputModeTextCode, TextCodeInputTemplate, "Aa0:-");
}
BENCHMARK(BM_InputBoxTextCode)->Unit(benchmark::kMillisecond);

void BM_AboutBox(benchmark::State& state)
{
    run_box(state, AboutBoxTemplate, [] { return std::make_unique<AboutBox>(nullptr, 0, nullptr, 0); });
}
BENCHMARK(BM_AboutBox)->Unit(benchmark::kMillisecond);

void BM_CorpusChooser(benchmark::State& state)
{
    static const char* const names[] = {"Spoken sample", "Written sample", "Treebank"};
    run_box(state, AboutBoxTemplate, [] { return std::make_unique<AboutBox>(nullptr, 1, names, 3); });
}
BENCHMARK(BM_CorpusChooser)->Unit(benchmark::kMillisecond);

// ---- the query input and query-file dialogs ----

std::string g_corpus_folder() { return VORLAN_SAMPLE_CORPUS_DEFAULT; }

// The sample grammar (its entities and predefined sets) and the program's
// window classes and screen fonts, once.
void start_with_grammar()
{
    start();
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    ReadGrammarFiles(VORLAN_SOURCE_DIR "/sample/kavdata", VORLAN_SOURCE_DIR "/sample/kavdata");
    RegisterWindowClasses();
    LoadScreenFonts();
}

// The text fragment box opened with combo 86 filled from the sample grammar,
// beside the plain dialog of template 116 whose combo gets the same entries.
// Target: under 50 ms and within 2 times the plain dialog.
void BM_TextFragmentBox(benchmark::State& state)
{
    start_with_grammar();
    bench::Comparison c;
    int entries = 0;
    for (auto _ : state)
        c.Round(
            [&] {
                const auto begin = bench::Clock::now();
                InputMode = 0;
                InputTextBox box(nullptr, "");
                HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(box.TemplateId()), nullptr,
                                                ModalDialogProc, reinterpret_cast<LPARAM>(&box));
                entries = static_cast<int>(SendDlgItemMessage(dialog, SpecialCharComboId, CB_GETCOUNT, 0, 0));
                return shown_and_painted(dialog, begin);
            },
            [&] {
                const auto begin = bench::Clock::now();
                HWND dialog =
                    CreateDialogParam(nullptr, MAKEINTRESOURCE(TextFragmentTemplate), nullptr, plain_proc, 0);
                FillSpecialCharCombo(GetDlgItem(dialog, SpecialCharComboId));
                return shown_and_painted(dialog, begin);
            });
    bench::Report(state, c, "boxes/s", 1);
    state.counters["ms_a_box"] = c.OursNs() / 1e6;
    state.counters["entries"] = entries;
}
BENCHMARK(BM_TextFragmentBox)->Unit(benchmark::kMillisecond);

// Refilling the value list of the sample corpus's largest variable in an
// open variable box (the list repainted), beside the same rows put into the
// plain dialog's list. Target: under 20 ms and within 2 times the plain list.
ABSTREE* largest_variable()
{
    ABSTREE* root = VariableList().variables ? VariableList().variables() : nullptr;
    ABSTREE* best = nullptr;
    int most = -1;
    for (ABSTREE* v = root ? root->firstChild : nullptr; v; v = v->nextSibling) {
        int n = 0;
        std::function<void(ABSTREE*)> count = [&](ABSTREE* node) {
            for (; node; node = node->nextSibling) {
                ++n;
                count(node->firstChild);
            }
        };
        n = 1;
        count(v->firstChild);
        if (n > most) {
            most = n;
            best = v;
        }
    }
    return best;
}

void add_rows(HWND list, ABSTREE* node)
{
    for (; node; node = node->nextSibling) {
        const char* label = node->GetLabel();
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label ? label : ""));
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(node));
        add_rows(list, node->firstChild);
    }
}

void BM_VariableValueList(benchmark::State& state)
{
    start_with_grammar();
    static bool loaded = false;
    if (!loaded) {
        SetDefaultPaths();
        ReplaceText(&CorpusDefPath, (g_corpus_folder() + "/corpus.def").c_str());
        loaded = ReadCorpusDefinition() && LoadVariablesFolder((g_corpus_folder() + "/vars").c_str());
        InstallVariableListServices();
    }
    ABSTREE* variable = loaded ? largest_variable() : nullptr;
    if (!variable) {
        state.SkipWithError("no sample corpus variables");
        return;
    }
    float low = NoNumericValue, high = NoNumericValue;
    VariableQueryBox box(nullptr, &variable, false, nullptr, &low, &high);
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(VariableQueryTemplate), nullptr, ModalDialogProc,
                                    reinterpret_cast<LPARAM>(&box));
    HWND plain_dialog =
        CreateDialogParam(nullptr, MAKEINTRESOURCE(VariableQueryTemplate), nullptr, plain_proc, 0);
    ShowWindow(dialog, SW_SHOW);
    ShowWindow(plain_dialog, SW_SHOW);
    platform::Headless()->pump();
    HWND plain_list = GetDlgItem(plain_dialog, ValueListId);
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                const auto begin = bench::Clock::now();
                box.FillValueList(dialog);
                platform::Headless()->pump();
                return std::chrono::duration<double, std::nano>(bench::Clock::now() - begin).count();
            },
            [&] {
                const auto begin = bench::Clock::now();
                SendMessage(plain_list, LB_RESETCONTENT, 0, 0);
                add_rows(plain_list, variable);
                InvalidateRect(plain_list, nullptr, TRUE);
                platform::Headless()->pump();
                return std::chrono::duration<double, std::nano>(bench::Clock::now() - begin).count();
            });
    bench::Report(state, c, "refills/s", 1);
    state.counters["ms_a_refill"] = c.OursNs() / 1e6;
    state.counters["rows"] = static_cast<double>(SendDlgItemMessage(dialog, ValueListId, LB_GETCOUNT, 0, 0));
    DestroyWindow(dialog);
    DestroyWindow(plain_dialog);
    platform::Headless()->pump();
}
BENCHMARK(BM_VariableValueList)->Unit(benchmark::kMillisecond);

// The open dialog on a folder of 1,000 query files, from the call to its
// first full paint, beside the platform's dialog without our hook on the same
// folder. Target: under 200 ms and within 2 times the plain dialog.
double file_dialog_until_painted(bool ours_hook)
{
    double ns = 0;
    const auto begin = bench::Clock::now();
    platform::Headless()->expect_modal({FILEOPENORD, {}}, [&](HWND dialog) {
        platform::Headless()->pump();
        ns = std::chrono::duration<double, std::nano>(bench::Clock::now() - begin).count();
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    if (ours_hook) {
        OpenQueryFileDialog(nullptr);
    } else {
        static char file[QueryFileNameSize], title[QueryFileTitleSize];
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = AllQueryFilesFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrTitle = "Open from disk";
        ofn.Flags = OFN_HIDEREADONLY;
        GetOpenFileName(&ofn);
    }
    return ns;
}

void BM_OpenQueryFileDialog(benchmark::State& state)
{
    start_with_grammar();
    char here[4096];
    const bool saved = getcwd(here, sizeof here) != nullptr;
    char folder_template[] = "/tmp/vorlan-dialog-bench-XXXXXX";
    const char* folder = mkdtemp(folder_template);
    if (!folder || chdir(folder) != 0) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (int i = 0; i < 1000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "query%04d.%s", i, i % 10 == 0 ? "rnd" : "qtf");
        if (std::FILE* f = std::fopen(name, "w")) {
            std::fputs("(NP)\n", f);
            std::fclose(f);
        }
    }
    CreateFileDialogState();
    bench::Comparison c;
    for (auto _ : state)
        c.Round([] { return file_dialog_until_painted(true); },
                [] { return file_dialog_until_painted(false); });
    bench::Report(state, c, "dialogs/s", 1);
    state.counters["ms_a_dialog"] = c.OursNs() / 1e6;
    FreeFileDialogState();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (saved && chdir(here) != 0)
        std::perror("chdir");
}
BENCHMARK(BM_OpenQueryFileDialog)->Unit(benchmark::kMillisecond);

// Save to Disk for a query of many units, and for a map table.
void BM_SaveToDiskQuery(benchmark::State& state)
{
    run_box(state, SaveQueryTemplate, [] {
        return std::unique_ptr<Box>(
            new StoreSrchBox(StoreSrchBox::StoreSrchBoxForQuery(nullptr, nullptr, true, 1200, 3, 180, 40)));
    });
}
BENCHMARK(BM_SaveToDiskQuery)->Unit(benchmark::kMillisecond);

void BM_SaveToDiskTable(benchmark::State& state)
{
    run_box(state, SaveTableTemplate, [] {
        return std::unique_ptr<Box>(new StoreSrchBox(StoreSrchBox::StoreSrchBoxForTable(nullptr, "Lexicon")));
    });
}
BENCHMARK(BM_SaveToDiskTable)->Unit(benchmark::kMillisecond);

// The progress dialog is not a box: its own procedure makes it, beside the plain one.
void BM_ProgressDialog(benchmark::State& state)
{
    start();
    SearchJob job{};
    job.candidateTotal = 12345;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                const auto begin = bench::Clock::now();
                HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(SearchProgressTemplate), nullptr,
                                                SearchProgressDlgProc, reinterpret_cast<LPARAM>(&job));
                return shown_and_painted(dialog, begin);
            },
            [&] { return plain(SearchProgressTemplate); });
    bench::Report(state, c, "boxes/s", 1);
    state.counters["ms_a_box"] = c.OursNs() / 1e6;
}
BENCHMARK(BM_ProgressDialog)->Unit(benchmark::kMillisecond);

// Pasting a query of 200 fragment leaves from the internal clipboard (a
// registered copy, labels reset, joined by and) beside a plain copy of it
// (CQUERY::Clone). The clipboard holds the query, as after a copy, so every
// leaf of the paste shares its record. Target: under 5 ms and within 1.5
// times the plain copy.
CQUERY* two_hundred_leaves()
{
    auto* root = static_cast<CQUERY*>(CQUERY().Create());
    char line[64];
    for (int i = 0; i < 200; ++i) {
        TreeNode* node = TreeNode::NewCleared();
        node->Clear();
        std::snprintf(line, sizeof line, "%s {w%d}", i % 2 ? "N" : "ADJ", i);
        node->ParseFragmentLine(line, true);
        CQUERY* leaf = CQUERY::ConstructLeaf(QueryFragment, nullptr, node, FragmentOneNode);
        if (!leaf)
            continue;
        if (i % 3)
            leaf->flags |= PropAnd;
        ABSTREE::AppendChild(root, leaf);
    }
    return root;
}

void BM_PasteQuery(benchmark::State& state)
{
    start();
    static bool grammar = false;
    if (!grammar) {
        grammar = true;
        ReadGrammarFiles(VORLAN_SOURCE_DIR "/sample/kavdata", VORLAN_SOURCE_DIR "/sample/kavdata");
        CacheWordClassIds();
        InstallQueryRegistry();
    }
    SetClipboardQuery(two_hundred_leaves(), false);
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                const auto begin = bench::Clock::now();
                CQUERY* copy = PasteClipboardQuery(nullptr, nullptr);
                const double ns =
                    std::chrono::duration<double, std::nano>(bench::Clock::now() - begin).count();
                CQUERY::Delete(copy);
                return ns;
            },
            [&] {
                const auto begin = bench::Clock::now();
                CQUERY* copy = ClipboardQuery->Clone(0);
                const double ns =
                    std::chrono::duration<double, std::nano>(bench::Clock::now() - begin).count();
                CQUERY::Delete(copy);
                return ns;
            });
    bench::Report(state, c, "pastes/s", 1);
    state.counters["ms_a_paste"] = c.OursNs() / 1e6;
    SetClipboardQuery(nullptr, false);
}
BENCHMARK(BM_PasteQuery)->Unit(benchmark::kMillisecond);

// The start of the program on the sample corpus, to the splash painted: the
// splash paints and shows before its loading command loads, so the moment
// the loading begins is the moment it stands painted. Beside it, the least a
// start could do before a splash: the application's own start-up and a plain
// dialog of the same template painted.
std::string g_corpus = VORLAN_SAMPLE_CORPUS_DEFAULT;
bench::Clock::time_point g_painted;

// Runs the work in the corpus folder's parent's place and puts the current folder back.
template <typename F>
double in_own_folder(F&& f)
{
    char here[4096];
    const bool saved = getcwd(here, sizeof here) != nullptr;
    const double ns = f();
    if (saved && chdir(here) != 0)
        std::perror("chdir");
    return ns;
}

double splash_in_program()
{
    return in_own_folder([] {
        platform::HeadlessBackend& headless = platform::StartHeadless();
        headless.set_auto_advance(true);
        headless.expect_modal({AboutBoxTemplate, {}},
                              [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); });
        CorpusLoading = DefaultCorpusLoadingSteps();
        CorpusLoading.loadGrammarData = [] {
            g_painted = bench::Clock::now();
            LoadGrammarData();
        };
        std::string line = "-" + g_corpus;
        const auto begin = bench::Clock::now();
        StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
        const double ns = std::chrono::duration<double, std::nano>(g_painted - begin).count();
        ShutDownProgram();
        CorpusLoading = DefaultCorpusLoadingSteps();
        return ns;
    });
}

double plain_splash()
{
    return in_own_folder([] {
        platform::StartHeadless();
        std::string line = "-" + g_corpus;
        const auto begin = bench::Clock::now();
        InitApplication(line.c_str());
        RegisterBorControlClasses();
        WNDCLASS wc{};
        wc.lpfnWndProc = stand_in_proc;
        wc.lpszClassName = "wmark";
        RegisterClass(&wc);
        HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(AboutBoxTemplate), nullptr, plain_proc, 0);
        ShowWindow(dialog, SW_SHOW);
        platform::Headless()->pump();
        const double ns = std::chrono::duration<double, std::nano>(bench::Clock::now() - begin).count();
        DestroyWindow(dialog);
        FreeBorControlResources();
        ShutdownApplication();
        return ns;
    });
}

void BM_SplashAtStart(benchmark::State& state)
{
    if (access((g_corpus + "/vorlan3.ini").c_str(), R_OK) != 0) {
        state.SkipWithError("no sample corpus");
        bench::SummaryLines().push_back("dialog_bench: no sample corpus in " + g_corpus +
                                        ": the splash not measured");
        return;
    }
    bench::Comparison c;
    for (auto _ : state)
        c.Round(splash_in_program, plain_splash);
    bench::Report(state, c, "starts/s", 1);
    state.counters["ms_to_splash"] = c.OursNs() / 1e6;
}
BENCHMARK(BM_SplashAtStart)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
