// query_makers.cpp: the Query menu's makers and the opening of query files.
#include "querywin/query_makers.h"

#include "cmap/var.h"
#include "core/charset.h"
#include "core/errors.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/text_util.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/tree_node.h"
#include "platform/file_system.h"
#include "query/cquery.h"
#include "query/node_logic.h"
#include "query/node_spec.h"
#include "query/query_file.h"
#include "query/query_registry.h"
#include "querywin/query_window.h"
#include "querywin/text_fragment_parser.h"
#include "shell/frame_window.h"
#include "shell/message_boxes.h"
#include "shell/query_file_dialogs.h"
#include "shell/services.h"
#include "shell/text_query_box.h"
#include "shell/variable_query_box.h"
#include "shell/winmain.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Turns an answer from a dialog, or a query file, into one CQUERY leaf. Most makers follow the
// same path: a box fills globals such as DialogResult and SearchScope, the answer is parsed into a
// label or tree, ConstructLeaf builds the leaf, then RestrictToSelection is set and
// RefreshAfterNewQuery runs. A null return means that the caller has no leaf to use: the user
// cancelled, something failed, or the leaf already went to a fragment editor or a new query
// window. InstallQueryMakers puts the makers into the shell's service table, through which they
// are called.
int SelectionListCounter = 1;

namespace {

constexpr unsigned char kNotSign = 172;
constexpr unsigned char kNotGlyph = 128; // the screen font's negation glyph in the box
constexpr unsigned char kEscape = 27;
constexpr int kNodeTextMax = 120;
constexpr int kMaxPercentage = 100;
constexpr std::size_t kBracketedMax = 500;
constexpr int kFragmentEditorCommand = 568;
constexpr std::size_t kShortDescription = 40;

std::uint32_t processor_clock() { return GetTickCount(); }
std::uint32_t seconds_now() { return static_cast<std::uint32_t>(std::time(nullptr)); }

// Replaces one byte by another outside escape pairs.
void replace_byte(std::string& text, unsigned char from, unsigned char to)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == kEscape) {
            ++i;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) == from)
            text[i] = static_cast<char>(to);
    }
}

// Hands a fragment leaf to a new fragment editor (the frame's command 568).
void hand_to_fragment_editor(CQUERY* leaf)
{
    if (FrameWindow)
        SendMessage(FrameWindow, WM_COMMAND, kFragmentEditorCommand, reinterpret_cast<LPARAM>(leaf));
    else
        CQUERY::Delete(leaf);
}

int input_mode(int mode, int modify) { return mode + (modify ? InputModeEditing : 0); }

// Runs the input box; the answer, empty after Cancel.
std::string ask(HWND owner, int mode, int modify, const char* prompt, const char* initial, int most,
                const char* allowed)
{
    // The box takes its mode and owner from these globals, so both are set before it is shown.
    InputMode = input_mode(mode, modify);
    OwnerWindow = owner;
    char* answer = ShowInputBox(prompt, initial ? initial : "", most, allowed);
    // Cancel (a null answer) and an accepted empty text both come back as an empty string. A
    // caller that must tell them apart has to look at DialogResult, as make_nodal does. The box's
    // block is copied first and then freed here.
    std::string text = answer ? answer : "";
    FreeBlock(answer);
    return text;
}

// The speaker of the subtext (or of the text's first subtext) with the
// letter, or the letter in the other case; 0 when neither is there.
char find_speaker_letter(SubtextRecord* subtext, char letter)
{
    if (!subtext || subtext->speakerCount <= 0)
        return 0;
    // The exact case wins; the other case is tried only after it fails. The letter returned is the
    // one in the record, so asking for 'a' where only 'A' is recorded gives 'A', and the label
    // carries the recorded form.
    if (SpeakerRecord* speaker = FindSpeakerRecord(subtext->speakers, letter))
        return speaker->letter;
    const char other = std::isupper(static_cast<unsigned char>(letter))
                           ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))
                           : static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (SpeakerRecord* speaker = FindSpeakerRecord(subtext->speakers, other))
        return speaker->letter;
    return 0;
}

// Builds the label in steps, raising the level with each part: 2 for the text alone, 3 with a
// subtext, 4 with a speaker. Subtext 2 and speaker A add ":2:A" to the code at level 4. A subtext
// or speaker that cannot be found is dropped, and the query falls back to the wider part.
CQUERY* make_corpus_text(HWND owner, const char* initial, int modify)
{
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, "%s text code.", modify ? "Modify" : "Enter");
    const std::string answer = ask(owner, InputModeTextCode, modify, prompt, initial, 13, "Aa0:-");
    if (answer.empty())
        return nullptr;
    int subtext = 0, speaker = 0;
    bool aliases = true;
    const int text = ParseTextCodeWithSubtext(answer.c_str(), &subtext, &speaker, &aliases);
    if (text < 0)
        return nullptr;
    char code[64] = {};
    // The label is formatted from the text number rather than copied from the answer, so different
    // spellings of one code give one label.
    if (!FormatTextCode(code, sizeof code, text, false))
        return nullptr;
    std::string label = code;
    int level = 2;
    // The chain stays null when no text information is loaded or the number is past the table;
    // subtext and speaker lookups then find nothing.
    SubtextRecord* chain = TextInfo && TextInfo->subtextChains && text < TextInfo->textCount
                               ? TextInfo->subtextChains[text]
                               : nullptr;
    SubtextRecord* chosen = chain;
    const bool hasSubtexts = chain && TextInfo->subtextCounts && TextInfo->subtextCounts[text] > 0;
    if (subtext > 0 && hasSubtexts) {
        // For any number but 1, getting the head of the chain back counts as not found. Otherwise
        // a query for subtext 5 could be labelled 5 while its speakers were looked up in the first
        // record.
        if (SubtextRecord* record = GetSubtextRecord(chain, subtext);
            record && (subtext == 1 || record != chain)) {
            label += ":" + std::to_string(subtext);
            level = 3;
            chosen = record;
        }
    }
    if (speaker != 0 && speaker != ' ') {
        if (const char found = find_speaker_letter(chosen, static_cast<char>(speaker))) {
            label += ':';
            label += found;
            level = 4;
        }
    }
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryMapUnit, label.c_str(), nullptr, level);
    RestrictToSelection = SearchScope == 1;
    RefreshAfterNewQuery();
    return leaf;
}

CQUERY* make_markup(HWND owner, const char* initial, int modify)
{
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, "%s a markup item to find.", modify ? "Modify" : "Enter");
    const std::string answer = ask(owner, InputModeMarkup, modify, prompt, initial, kNodeTextMax, nullptr);
    if (answer.empty())
        return nullptr;
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryMarkup, answer.c_str(), nullptr, 0);
    RestrictToSelection = SearchScope == 1;
    RefreshAfterNewQuery();
    return leaf;
}

// A parentless one-node fragment from the answer "(answer)".
TreeNode* nodal_fragment(const std::string& answer)
{
    std::string line = "(" + answer + ")";
    replace_byte(line, kNotGlyph, kNotSign);
    TreeNode* node = TreeNode::NewCleared();
    if (!node)
        return nullptr;
    node->ParseFragmentLine(line.c_str(), true);
    if (node->spec)
        node->spec->linkByte = LinkReset | LinkOrigin;
    return node;
}

// Unlike the makers that test for an empty answer, this one decides by DialogResult, which also
// carries the exact, inherit and edit choices. Without the box the initial text goes straight to
// the parser, with none of the display changes made to it.
CQUERY* make_nodal(HWND owner, int inexact, const char* initial, int modify, int ask_user)
{
    std::string answer = initial ? initial : "";
    if (ask_user) {
        std::string shown = answer;
        if (!inexact) {
            // DeleteCharOwn edits a C string in place, so it gets a writable, terminated copy.
            // Only the exact box hides the '=' signs.
            std::vector<char> work(shown.begin(), shown.end());
            work.push_back('\0');
            DeleteCharOwn(work.data(), '=');
            shown = work.data();
        }
        replace_byte(shown, kNotSign, '~');
        const int mode = inexact ? InputModeInexactNode : InputModeExactNode;
        answer = ask(owner, mode, modify, inexact ? "Inexact nodal query." : "Exact nodal query.",
                     shown.c_str(), kNodeTextMax, nullptr);
    } else {
        // Stands in for the box's acceptance. Without it the tests below would read the result
        // left by an earlier dialog.
        DialogResult = 1;
    }
    // The inherit bit alone is not an acceptance: with every other bit clear the result still
    // counts as Cancel.
    if ((DialogResult & ~InputResultInherit) == 0)
        return nullptr;
    TreeNode* node = nodal_fragment(answer);
    if (!node)
        return nullptr;
    if (node->spec) {
        if (DialogResult & InputResultExact)
            MarkLeafExact(node->spec->logic);
        if (DialogResult & InputResultInherit)
            node->spec->optionByte |= OptionInheritCJ;
    }
    // Only the low four bits are compared, so options set above them do not hide the Edit choice.
    const int edit = (DialogResult & 15) == InputResultEdit;
    // Without the box (a help link) the query is for the whole corpus.
    const bool scope = ask_user && SearchScope == 1;
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryFragment, nullptr, node, FragmentOneNode);
    if (!leaf) {
        // The leaf did not come into being to take the tree, so the tree is still ours to delete.
        TreeNode::DeleteTree(node);
        return nullptr;
    }
    // The editor path leaves before RestrictToSelection and the refresh, so neither is touched for
    // a leaf that was handed away.
    if (edit) {
        hand_to_fragment_editor(leaf);
        return nullptr;
    }
    RestrictToSelection = scope;
    RefreshAfterNewQuery();
    return leaf;
}

CQUERY* make_random_sample(HWND owner, int percentage, int modify)
{
    char initial[16];
    std::snprintf(initial, sizeof initial, "%d", percentage);
    const std::string answer =
        ask(owner, InputModeRandomSample, modify,
            modify ? "Modify probability and resample." : "Create a random sample.", initial, 3, "0");
    if (answer.empty())
        return nullptr;
    const int value = std::atoi(answer.c_str());
    // Both ends are allowed: 0 and 100 pass, 101 is refused with a message.
    if (value < 0 || value > kMaxPercentage) {
        ShowErrorf("A random sample takes at most 100 per cent of the units, not %ld.",
                   static_cast<long>(value));
        return nullptr;
    }
    char label[16];
    std::snprintf(label, sizeof label, "%d%%", value);
    // Unsigned arithmetic lets the sum wrap modulo 2^32 without harm. A clock reading of 1000 and
    // a time of 500 give 7500. The seed travels in the argument where the corpus text maker passes
    // its level, so resampling with the same percentage normally gives a new seed.
    const std::uint32_t seed = SampleClockReading() * 7u + SampleTimeReading();
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryRandom, label, nullptr, static_cast<std::int32_t>(seed));
    RestrictToSelection = SearchScope == 1;
    RefreshAfterNewQuery();
    return leaf;
}

CQUERY* make_text_fragment(HWND owner, const char* initial, int modify)
{
    OwnerWindow = owner;
    const int result = RunTextFragmentBox(owner, initial, modify != 0);
    if (result == 0)
        return nullptr;
    // The scope is read straight after the box, before the parsing and any editor run, so it is
    // the choice made for this query.
    const bool scope = SearchScope == 1;
    const std::string answer = StripTildes();
    TreeNode* fragment = ParseTextFragmentQuery(answer.c_str());
    if (!fragment)
        return nullptr;
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryFragment, answer.c_str(), fragment, FragmentText);
    if (!leaf) {
        TreeNode::DeleteTree(fragment);
        return nullptr;
    }
    if ((result & 15) == InputResultEdit) {
        hand_to_fragment_editor(leaf);
        return nullptr;
    }
    RestrictToSelection = scope;
    RefreshAfterNewQuery();
    return leaf;
}

// The variable the Variable box showed last (it starts there next time).
ABSTREE* g_lastVariable = nullptr;

CQUERY* make_variable(HWND owner, int preferThisWindow, ABSTREE* selection, float low, float high)
{
    OwnerWindow = owner;
    ABSTREE* variable = g_lastVariable;
    // Cleared first because the test after the box reads it; an old result would otherwise pass
    // for an acceptance. The box writes its choices through the pointers to variable, low and
    // high, and its block ends before they are used.
    DialogResult = 0;
    {
        VQueryBox box(owner, &variable, preferThisWindow != 0, selection, &low, &high);
        box.DoModal();
    }
    if (DialogResult == 0 || !variable)
        return nullptr;
    // Remembered only after acceptance, so a cancelled box leaves the starting variable as it was.
    g_lastVariable = variable;
    auto* var = static_cast<VAR*>(variable);
    std::string text = ScratchText;
    // Only a selection without a range is shortened, and only above 40 characters: 40 stay as they
    // are, 41 are replaced by the description. A text with either bound set keeps its full length.
    if (low == NoRangeBound && high == NoRangeBound && text.size() > kShortDescription) {
        // A long list of values: the description of the selection, cut short.
        char described[kShortDescription + 1] = "";
        var->DescribeSelection(described, sizeof described);
        text = described;
    }
    // The leaf gets its own copy of the selected part, so later selections in the shared variable
    // tree do not alter this query.
    VAR* chosen = var->CopySelectedSubtree(VarSelected);
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryVariable, text.c_str(), chosen, 0, low, high);
    if (!leaf)
        return nullptr;
    RestrictToSelection = SearchScope == 1;
    RefreshAfterNewQuery();
    return leaf;
}

// UpdateWindow paints what is already invalid at once instead of waiting for the message loop, so
// areas the dialogs uncovered are redrawn before the new window opens.
void repaint_for_new_window()
{
    UnitToShowFirst = static_cast<SentencePosition>(-1);
    UpdateWindow(GetDesktopWindow());
    if (FrameWindow)
        UpdateWindow(FrameWindow);
}

} // namespace

// make_random_sample calls through these pointers each time, so replacing them affects the next
// sample; fixed readings give a repeatable seed.
std::uint32_t (*SampleClockReading)() = processor_clock;
std::uint32_t (*SampleTimeReading)() = seconds_now;

CQUERY* MakeCorpusTextLeaf(HWND owner, const char* initial, int modify)
{
    return make_corpus_text(owner, initial, modify);
}
CQUERY* MakeMarkupLeaf(HWND owner, const char* initial, int modify)
{
    return make_markup(owner, initial, modify);
}
CQUERY* MakeNodalLeaf(HWND owner, int inexact, const char* initial, int modify, int ask)
{
    return make_nodal(owner, inexact, initial, modify, ask);
}
CQUERY* MakeRandomSampleLeaf(HWND owner, int percentage, int modify)
{
    return make_random_sample(owner, percentage, modify);
}

// Shows no box, so it leaves the search scope and the refresh alone. The label is cut at 500
// characters, and a tree that yields no text gets a null label rather than an empty one.
CQUERY* MakeFragmentQuery(TreeNode* tree)
{
    if (!tree)
        return nullptr;
    char text[kBracketedMax + 1] = {};
    tree->BracketedText(text, sizeof text, kBracketedMax);
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryFragment, text[0] ? text : nullptr, tree, FragmentTree);
    return leaf;
}

// The kind read from the file decides the ending: samples and selection lists open their own
// window here and answer null, so the caller opens no second one, while a fragment's leaf is
// returned and becomes the caller's.
CQUERY* OpenQueryFilePath(const char* path)
{
    if (!path || !*path)
        return nullptr;
    std::FILE* file = FileOpen(path, "rt");
    if (!file)
        return nullptr;
    char label[32];
    // The number is only borrowed here and moves on once a selection list has been read. With the
    // counter at 1, opening a fragment leaves it at 1; the first list becomes "Selection #1" and
    // the next "Selection #2".
    std::snprintf(label, sizeof label, "Selection #%d", SelectionListCounter);
    QueryFile contents;
    const bool read = ReadQueryFile(file, path, label, contents);
    std::fclose(file);
    if (!read)
        return nullptr;
    // Set before the registration below, which runs with ResultFilePending on and relies on this
    // path.
    std::snprintf(ResultFilePath, ResultFilePathSize, "%s", path);
    if (contents.kind == QueryRandom) {
        CQUERY* leaf = contents.leaf;
        // Cleared so that FreeQueryFile does not release the leaf that is still needed; the set
        // and the record are detached in the same way further down.
        contents.leaf = nullptr;
        FreeQueryFile(contents);
        repaint_for_new_window();
        OpenQueryWindow(leaf, 1);
        return nullptr;
    }
    if (contents.kind == QuerySelectionList) {
        ++SelectionListCounter;
        CQUERY* leaf = contents.leaf;
        contents.leaf = nullptr;
        // A copy of the leaf makes the record and hands it the file's set
        // (and, through the pending path, the file); the window's leaf then
        // shares the record, and the copy lets go of it.
        CQUERY* holder = CQUERY::CopyConstruct(leaf);
        if (holder) {
            // The flag is up only during this registration, so later queries are not tied to this
            // file.
            ResultFilePending = true;
            CQUERY::RegisterLeaves(holder, RegisterEvaluateNow);
            ResultFilePending = false;
            if (QueryResult* record = holder->record) {
                // The set the record already holds is released before the file's set replaces it.
                // The counts and the progress of 100 then mark the result as complete. If
                // registration gave no record, the file's set stays in contents and goes with
                // FreeQueryFile.
                DeleteHitSet(record->set);
                record->set = contents.set;
                record->treeCount = contents.count;
                record->hitCount = contents.total;
                record->progress = 100;
                contents.set = nullptr;
            }
        }
        FreeQueryFile(contents);
        repaint_for_new_window();
        OpenQueryWindow(leaf, 1);
        // Comes after the window is opened: until then the holder is what keeps the record in use.
        CQUERY::Delete(holder);
        return nullptr;
    }
    CQUERY* leaf = contents.leaf;
    contents.leaf = nullptr;
    // The registry takes the record over, so the pointer is cleared before the contents are freed.
    // A fragment file without a stored result skips this.
    if (contents.record) {
        MergeQueryResults(contents.record);
        contents.record = nullptr;
    }
    FreeQueryFile(contents);
    return leaf;
}

CQUERY* OpenQueryFileFromDialog(HWND owner)
{
    OPENFILENAME* chosen = OpenQueryFileDialog(owner);
    if (!chosen || !chosen->lpstrFile || !chosen->lpstrFile[0])
        return nullptr;
    // The name is copied out of the dialog's structure, so opening the file does not depend on
    // that buffer staying unchanged.
    const std::string path = chosen->lpstrFile;
    return OpenQueryFilePath(path.c_str());
}

// Reads the installed table, changes seven entries and writes it back, so services set by others
// survive. Starting from an empty table would drop them.
void InstallQueryMakers()
{
    ShellServices services = InstalledShellServices();
    services.makeCorpusTextQuery = make_corpus_text;
    services.makeMarkupQuery = make_markup;
    services.makeNodalQuery = make_nodal;
    services.makeRandomSampleQuery = make_random_sample;
    services.openQueryFile = OpenQueryFileFromDialog;
    services.makeTextFragmentQuery = make_text_fragment;
    services.makeVariableQuery = make_variable;
    SetShellServices(services);
}
