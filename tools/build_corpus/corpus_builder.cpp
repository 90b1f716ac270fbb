// corpus_builder.cpp: building a corpus folder from tree text files and the
// description of the corpus and its texts.
#include "tools/build_corpus/corpus_builder.h"

#include "core/pool.h"
#include "core/services.h"
#include "corpus/cix_file.h"
#include "corpus/compact_tree_file.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_loading.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_files.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/text_info_writer.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/tree_records.h"
#include "corpus/tree_writer.h"
#include "corpus/unit_marker.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <strings.h>

namespace fs = std::filesystem;

namespace build {

namespace {

// The longest word the letter tables of the word records hold.
constexpr int MaxWordLengthLimit = 40;

// Error boxes of the program's readers while the builder runs: each is kept
// and given to the fault sink with the file and line of what was being read.
std::vector<std::string>* g_boxes = nullptr;

// The title and the fatal flag are ignored, so even a fatal box only adds a message and control
// returns to the reader. A null text is kept as an empty string, so the caller still sees that a
// box was raised.
void record_box(const char* /*title*/, const char* text, bool /*fatal*/)
{
    // With no capture active the box is dropped.
    if (g_boxes)
        g_boxes->push_back(text ? text : "");
}

// Holds the error box service for as long as it lives. The target is one global pointer, so only
// one capture may be alive at a time: a second would take over the pointer and clear it when it
// ends. load_description and build_text each use a local one, and the first is gone before the
// second starts.
class BoxCapture {
public:
    BoxCapture()
    {
        // The pointer is set before the service is installed, so a box raised from then on has a
        // place to go.
        g_boxes = &boxes_;
        previous_ = SetErrorBoxService(record_box);
    }
    ~BoxCapture()
    {
        // The reverse order of the constructor: the earlier service is back before the list it no
        // longer needs is let go.
        SetErrorBoxService(previous_);
        g_boxes = nullptr;
    }
    // A copy would put the earlier service back twice, and g_boxes would still point into the
    // first object.
    BoxCapture(const BoxCapture&) = delete;
    BoxCapture& operator=(const BoxCapture&) = delete;

    // Hands over the messages gathered since the last call and leaves the list empty. This lets
    // build_text tie messages to the tree it has just read.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(boxes_);
        return taken;
    }

private:
    std::vector<std::string> boxes_;
    // The service found at construction, put back at the end.
    ErrorBoxService previous_ = nullptr;
};

// Replaces the whole file. A failed open, write or close leaves the stream in a failed state, so
// the one test at the end covers them.
bool write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, because buffered bytes may reach the disk only here and a full disk
    // would otherwise go unseen.
    out.close();
    return static_cast<bool>(out);
}

// Reads the file as raw bytes, line ends included. False means that it could not be opened or that
// reading broke off.
bool read_file(const fs::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    // The state of the input stream is tested, not that of the string stream: inserting nothing
    // sets the fail bit there, yet an empty file is a good read that gives an empty string.
    return static_cast<bool>(in) || in.eof();
}

// A token of corpus.def: quoted when it holds a blank.
std::string def_token(const std::string& text)
{
    return text.find_first_of(" \t") == std::string::npos ? text : "\"" + text + "\"";
}

// Builds the text that ReadCorpusDefinition reads back in load_description. A spec named "My
// Corpus" with short name MC begins with the line: name "My Corpus" ( MC ). The code and name
// pairs follow, then the formats with their counts between "sections" and "end", and last the
// sentence capacity.
std::string corpus_def_text(const CorpusSpec& spec)
{
    std::string text = "name " + def_token(spec.name);
    if (!spec.shortName.empty())
        text += " ( " + def_token(spec.shortName) + " )";
    text += "\n";
    for (const auto& [code, name] : spec.sections)
        text += def_token(code) + " " + def_token(name) + "\n";
    text += "sections\n";
    for (const auto& [format, count] : spec.patterns)
        text += def_token(format) + " " + std::to_string(count) + "\n";
    text += "end\nsentences " + std::to_string(spec.sentenceCapacity) + "\n";
    return text;
}

// The paths are bare names relative to the corpus folder. They must stay so, because the folder is
// built under another name and renamed at the end. The names are the constants prepare_folder
// makes folders from, and the grammar folder serves both "data" and "fsupport", as it does in
// load_description.
std::string settings_text(const CorpusSpec& spec)
{
    std::string text = "[paths]\n";
    text += "name " + def_token(spec.name) + "\n";
    text += "def corpus.def\n";
    text += std::string("data ") + GrammarFolderName + "\n";
    text += std::string("fsupport ") + GrammarFolderName + "\n";
    text += std::string("corpus ") + TreeFolderName + "\n";
    text += std::string("index ") + OffsetFolderName + "\n";
    text += std::string("edit ") + EditFolderName + "\n";
    text += std::string("vars ") + VariablesFolderName + "\n";
    text += std::string("ldb ") + LdbFolderName + "\n";
    text += std::string("nodal ") + NodalFolderName + "\n";
    text += std::string("markup ") + MarkupFolderName + "\n";
    text += std::string("lexical ") + LexicalFolderName + "\n";
    return text;
}

// One tree of a tree file: its text and the line it begins on.
struct TreeChunk {
    // The lines of the tree, each ended by one newline, with carriage returns taken off.
    std::string text;
    // Counted from 1 in the tree file, so that faults can name the place.
    int line = 0;
};

// The trees of a tree file: runs of non-empty lines, one or more empty lines
// between them.
std::vector<TreeChunk> split_trees(const std::string& bytes)
{
    std::vector<TreeChunk> chunks;
    std::size_t start = 0;
    int line = 1;
    TreeChunk current;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string text = bytes.substr(start, end - start);
        // Without this an empty line in a file with CR LF line ends would hold a carriage return,
        // count as text and join two trees into one.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // A line of blanks and tabs alone also parts two trees.
        const bool empty = text.find_first_not_of(" \t") == std::string::npos;
        if (empty) {
            // Several empty lines in a row must not give empty chunks; build_text counts chunks as
            // sentences.
            if (!current.text.empty())
                chunks.push_back(current);
            current = TreeChunk{};
        } else {
            if (current.text.empty())
                current.line = line;
            current.text += text + "\n";
        }
        // When the last line has no newline, this goes past the end and stops the loop.
        start = end + 1;
        ++line;
    }
    // The last tree needs no empty line after it.
    if (!current.text.empty())
        chunks.push_back(current);
    return chunks;
}

// Replaces a sentence marker that leads the root's text lines by ours, or
// puts ours before them.
void set_sentence_marker(TreeNode* root, const std::string& marker)
{
    std::string text = TextListString(root->textBefore);
    // Only blanks may stand before a marker that is to be replaced. One that comes after other
    // text is left where it is.
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos && FindUnitMarker(text.c_str() + first) == text.c_str() + first) {
        const std::size_t close = text.find('>', first);
        // With the marker "<#2:1>", the text "<#9:1>[x]" is cut to "[x]" and becomes "<#2:1> [x]".
        // A marker that is never closed takes the whole text with it.
        text.erase(0, close == std::string::npos ? text.size() : close + 1);
    }
    SetTextListString(root->textBefore, marker + " " + text);
}

// Sentence 3 of subtext 2 gives "<#3:2:A>" for speaker A and "<#3:2>" when the speaker is zero.
std::string sentence_marker(int n, const SentenceSpec& sentence)
{
    std::string marker = "<#" + std::to_string(n) + ":" + std::to_string(sentence.subtext);
    if (sentence.speaker)
        marker += std::string(":") + sentence.speaker;
    return marker + ">";
}

// A sentence's elements (the leaves of its tree) and words (the leaves
// that are neither punctuation nor pauses), for the text information.
struct LeafCounts {
    std::uint32_t elements = 0;
    std::uint32_t words = 0;
};

// Walks the tree with a stack of its own, so a deep tree cannot exhaust the call stack. The order
// of the visit does not matter for sums. A root without children is itself a leaf and counts as
// one element.
LeafCounts count_leaves(const TreeNode* root)
{
    LeafCounts counts;
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        if (!node->firstChild) {
            const std::uint32_t category = node->label ? node->label[LabelCategoryField] : 0;
            // Category 0 means that the leaf has none. It is tested first so that such a leaf
            // counts as a word even if one of the two class ids is itself 0.
            const bool mark =
                category != 0 && (category == WordClassIds.punctuation || category == WordClassIds.pause);
            ++counts.elements;
            counts.words += !mark;
            continue;
        }
        for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
            stack.push_back(child);
    }
    return counts;
}

// The tree text of a tree, as the tree writer writes it.
std::string tree_text(TreeNode* root)
{
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    if (!out)
        return {};
    WriteTree(root, out, 0, WriteTreeText);
    // The stream must be closed before data and size are used, since they are only brought up to
    // date by a flush or a close. The buffer then belongs to this function, which frees it after
    // the copy.
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

// Builds a corpus in a work folder beside the target and moves it into place only when it is
// complete. Run drives the steps in a fixed order, because each uses what the one before left in
// the members and in the program's global settings. A fault before the first text ends the build,
// while a fault in a text leaves that text empty and the build goes on.
class Builder {
public:
    // Options, sink and report are held by reference and must outlive the builder.
    Builder(const BuildOptions& options, const FaultSink& faults, BuildReport& report)
        : options_(options), faults_(faults), report_(report)
    {
    }

    BuildResult Run(const std::vector<BuildStep>& steps);

private:
    // The one way to report a fault. Besides passing it on it counts it, and Run and
    // load_description decide by that count, so a fault given straight to the sink would be
    // missed.
    void fault(const std::string& file, int line, const std::string& message)
    {
        ++report_.faults;
        faults_({file, line, message});
    }
    bool prepare_folder();
    bool load_description();
    bool build_text(int number);
    bool write_sets();
    std::string unknown_label(TreeNode* root, const TreeChunk& chunk);
    void progress(bool last);
    // Set by unknown_label along with the message it returns: the line of the offending label.
    int unknown_line_ = 0;
    bool put_in_place();
    // Moves a corpus in the way that holds the user's edits to a folder of
    // its own beside it, so that replacing it loses nothing; false when it
    // cannot be moved.
    bool keep_edited(const fs::path& out);

    const BuildOptions& options_;
    const FaultSink& faults_;
    BuildReport& report_;
    // What the build steps receive: the folder, the spec, and one entry per text in number order.
    BuiltCorpus corpus_;
    // The work folder, which Run removes again when the build fails.
    fs::path partial_;
    // The text information and its unit sets, grown by AppendTextInfo text after text and written
    // by write_sets.
    std::string tio_, unit_sets_;
    int longest_word_ = 0;
    std::chrono::steady_clock::time_point start_, last_progress_;
};

bool Builder::prepare_folder()
{
    const fs::path out = fs::absolute(options_.outFolder);
    partial_ = out;
    // This adds to the name itself, not a folder below it: "x/demo" becomes "x/demo.partial". Both
    // share a parent folder, so the final rename does not cross file systems.
    partial_ += ".partial";
    // The remains of an earlier build are removed. A failure here is not reported, as the creation
    // below overwrites the error code.
    std::error_code ec;
    fs::remove_all(partial_, ec);
    for (const char* name :
         {"", GrammarFolderName, TreeFolderName, OffsetFolderName, VariablesFolderName, EditFolderName,
          LdbFolderName, NodalFolderName, MarkupFolderName, LexicalFolderName}) {
        fs::create_directories(partial_ / name, ec);
        if (ec) {
            fault((partial_ / name).string(), 0, "cannot be made: " + ec.message());
            return false;
        }
    }
    corpus_.folder = partial_.string();
    // The grammar, copied in name order, with the help links and the button
    // sets that belong to the same folder ("helplink.cmp", "BUTTS.DEF").
    std::vector<fs::path> grammar;
    bool has_grammar = false;
    // If the folder cannot be opened the iterator is at its end at once, so the loop is skipped
    // and the error is met by the test after it.
    for (const auto& entry : fs::directory_iterator(options_.grammarFolder, ec)) {
        const fs::path extension = entry.path().extension();
        const bool buttons = strcasecmp(entry.path().filename().c_str(), "BUTTS.DEF") == 0;
        if (!entry.is_regular_file() || (extension != ".dat" && extension != ".cmp" && !buttons))
            continue;
        grammar.push_back(entry.path());
        // Only a ".dat" file counts as grammar; help links or button sets alone are not enough.
        has_grammar = has_grammar || extension == ".dat";
    }
    if (ec || !has_grammar) {
        fault(options_.grammarFolder, 0, "holds no grammar files");
        return false;
    }
    // A directory listing has no set order. Sorting makes the copies, and so the first fault, come
    // in the same order on each run.
    std::sort(grammar.begin(), grammar.end());
    for (const fs::path& file : grammar) {
        fs::copy_file(file, partial_ / GrammarFolderName / file.filename(),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) {
            fault(file.string(), 0, "cannot be copied: " + ec.message());
            return false;
        }
    }
    return true;
}

bool Builder::load_description()
{
    // The reader's faults go through fault(), so that they are counted.
    if (!ReadCorpusSpec(options_.corpusFile, corpus_.spec,
                        [this](const Fault& f) { fault(f.file, f.line, f.message); }))
        return false;
    const fs::path def = partial_ / "corpus.def";
    if (!write_file(def, corpus_def_text(corpus_.spec))) {
        fault(def.string(), 0, "cannot be written");
        return false;
    }
    // The program's own description and grammar, from the files just written,
    // so that codes, positions and labels are those the program will use.
    SetDefaultPaths();
    // Set after the defaults, so that the path of the file just written is the one that stands.
    ReplaceText(&CorpusDefPath, def.string().c_str());
    BoxCapture boxes;
    if (!ReadCorpusDefinition()) {
        fault(def.string(), 0, "cannot be read back");
        return false;
    }
    const std::string grammar = (partial_ / GrammarFolderName).string();
    ReadGrammarFiles(grammar.c_str(), grammar.c_str());
    // Must follow the reading of the grammar, since the ids come from it; count_leaves compares
    // categories with them.
    CacheWordClassIds();
    for (const std::string& box : boxes.take())
        fault(def.string(), 0, box);
    // This takes in the boxes just passed on: a grammar read with complaints would spoil the
    // labels of every text, so no text is started.
    if (report_.faults)
        return false;
    // The program's folder settings with the subfolder for each. They are pointed at the work
    // folder so that program code run from here on finds the new files.
    const std::pair<char**, const char*> folders[] = {{&CorpusFileFolder, TreeFolderName},
                                                      {&IndexFolder, OffsetFolderName},
                                                      {&VariablesFolder, VariablesFolderName},
                                                      {&EditFolder, EditFolderName},
                                                      {&LdbFolder, LdbFolderName},
                                                      {&NodalFolder, NodalFolderName},
                                                      {&MarkupFolder, MarkupFolderName},
                                                      {&LexicalFolder, LexicalFolderName},
                                                      {&DataFolder, GrammarFolderName},
                                                      {&SupportFolder, GrammarFolderName}};
    for (const auto& [setting, name] : folders)
        ReplaceText(setting, (partial_ / name).string().c_str());
    // Comes after the loop, which sets the index folder this table is filled from.
    FillIndexFolderTable();
    if (TotalTexts <= 0) {
        fault(options_.corpusFile, 0, "names no texts");
        return false;
    }
    return true;
}

// Builds one text, and on a fault leaves it empty rather than out. Text numbers are part of
// sentence positions and come from the corpus description, so a missing text must keep its place.
// The result tells whether the text was built; Run does not use it, as the fault is already
// counted.
bool Builder::build_text(int number)
{
    char code_buffer[64];
    FormatTextCode(code_buffer, sizeof code_buffer, number, false);
    const std::string code = code_buffer;
    TextSpec text;
    text.code = code;
    BuiltText built{number, code, 0};
    // Each way out of build_text goes through here once, which keeps corpus_.texts and
    // corpus_.built in step with the text numbers. The offsets are taken by value so that a failed
    // text can drop them; it then gets an empty tree file, an index made from no offsets and a
    // sentence count of 0.
    auto finish = [&](bool ok, std::vector<long> offsets, const std::string& cor) {
        std::string cix;
        if (!ok) {
            offsets.clear();
            ++report_.emptyTexts;
        } else {
            ++report_.texts;
        }
        MakeCixText(offsets, cix);
        const fs::path cor_path = partial_ / TreeFolderName / (code + ".COR");
        const fs::path cix_path = partial_ / OffsetFolderName / (code + ".CIX");
        const fs::path compact_path = partial_ / TreeFolderName / (code + "." + CompactTreeExtension);
        if (!write_file(cor_path, ok ? cor : ""))
            fault(cor_path.string(), 0, "cannot be written");
        // Written after the tree file, so that it is never older than that.
        else if (!write_file(compact_path, MakeCompactTreeText(ok ? cor : "", offsets)))
            fault(compact_path.string(), 0, "cannot be written");
        if (!write_file(cix_path, cix))
            fault(cix_path.string(), 0, "cannot be written");
        built.sentences = static_cast<int>(offsets.size());
        corpus_.texts.push_back(text);
        corpus_.built.push_back(built);
        return ok;
    };

    // The description.
    fs::path tree_path = fs::path(options_.treesFolder) / (code + options_.treeExtension);
    // Descriptions are optional. Without them the tree file is the text's code plus the extension,
    // in the trees folder.
    if (!options_.textsFolder.empty()) {
        const fs::path description = fs::path(options_.textsFolder) / (code + ".txt");
        bool ok = ReadTextSpec(description.string(), text,
                               [this](const Fault& f) { fault(f.file, f.line, f.message); });
        // A description under the wrong file name would otherwise give this text another one's
        // sentences and speakers.
        if (ok && text.code != code) {
            fault(description.string(), 0, "describes text " + text.code + ", not " + code);
            ok = false;
        }
        if (!ok)
            return finish(false, {}, "");
        // Taken relative to the description's folder; an absolute path replaces it.
        if (!text.treeFile.empty())
            tree_path = description.parent_path() / text.treeFile;
    }
    std::string bytes;
    if (!read_file(tree_path, bytes)) {
        // When the description named the tree file, the fault points to that line of the
        // description, where the name can be corrected.
        fault(text.treeFile.empty() ? tree_path.string() : text.path, text.treeFileLine,
              "the tree file " + tree_path.string() + " cannot be read");
        return finish(false, {}, "");
    }

    // The trees, each read by the program's reader and written by its writer.
    const std::vector<TreeChunk> chunks = split_trees(bytes);
    std::vector<SentenceSpec> sentences = text.sentences;
    // A description may leave out the sentences; each tree then gets a default one. When it lists
    // them, sentence i belongs to tree i, so the two counts must agree.
    if (sentences.empty()) {
        sentences.assign(chunks.size(), SentenceSpec{});
        if (text.subtexts.empty())
            text.subtexts.push_back({1, ""});
    } else if (sentences.size() != chunks.size()) {
        fault(text.path, 0,
              std::to_string(sentences.size()) + " sentences, but " + tree_path.string() + " holds " +
                  std::to_string(chunks.size()) + " trees");
        return finish(false, {}, "");
    }
    // A sentence number has to fit both the index file and the sentence part of a position, so the
    // smaller bound holds.
    const std::size_t limit = std::min<std::size_t>(CixMaxSentences, SentenceMask);
    if (chunks.size() > limit) {
        fault(tree_path.string(), 0,
              std::to_string(chunks.size()) + " trees: a text holds at most " + std::to_string(limit));
        return finish(false, {}, "");
    }
    std::string cor;
    std::vector<long> offsets;
    std::vector<LeafCounts> leaf_counts;
    BoxCapture boxes;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // The buffer is opened for reading only, so the const_cast does not lead to a write. A
        // chunk is never empty, as split_trees keeps only those with text.
        std::FILE* in = fmemopen(const_cast<char*>(chunks[i].text.data()), chunks[i].text.size(), "r");
        TreeNode* root = TreeNode::NewCleared();
        if (!in || !root) {
            fault(tree_path.string(), chunks[i].line, "out of memory");
            if (in)
                std::fclose(in);
            TreeNode::DeleteTree(root);
            return finish(false, {}, "");
        }
        ReadTree(root, in, 0);
        std::fclose(in);
        std::vector<std::string> messages = boxes.take();
        // Asked only when the reader raised no box, so that one bad tree is not reported twice.
        if (messages.empty() && IsEmptyTree(root))
            messages.push_back("the tree does not read");
        if (!messages.empty()) {
            for (const std::string& message : messages)
                fault(tree_path.string(), chunks[i].line, message);
            TreeNode::DeleteTree(root);
            return finish(false, {}, "");
        }
        // Needs the tree as it was read, while its nodes still match the lines of the chunk.
        if (const std::string unknown = unknown_label(root, chunks[i]); !unknown.empty()) {
            fault(tree_path.string(), unknown_line_, unknown);
            TreeNode::DeleteTree(root);
            return finish(false, {}, "");
        }
        leaf_counts.push_back(count_leaves(root));
        // Sentences are numbered from 1 in file order, whatever number the tree file gave them.
        set_sentence_marker(root, sentence_marker(static_cast<int>(i + 1), sentences[i]));
        // The length so far is where this tree will begin: the first is at 0, and if it takes 200
        // bytes with its closing newline the second is at 200.
        const long offset = static_cast<long>(cor.size());
        // Only the start of a tree has to fit, so the last one may run past the limit.
        if (offset > CixMaxOffset) {
            fault(tree_path.string(), chunks[i].line,
                  "the text's trees pass the 999,999 bytes an offset can name: split the text");
            TreeNode::DeleteTree(root);
            return finish(false, {}, "");
        }
        offsets.push_back(offset);
        cor += tree_text(root) + "\n";
        // The longest word, counted as the program holds words (compounds
        // in parts).
        for (WordRecord* word = FinishLoadedTree(root, false); word; word = word->next)
            if (word->text)
                longest_word_ = std::max(longest_word_, static_cast<int>(std::strlen(word->text)));
        TreeNode::DeleteTree(root);
        ++report_.trees;
    }
    // Boxes raised after the last tree was read. They count as faults, but the text is still kept.
    for (const std::string& message : boxes.take())
        fault(tree_path.string(), 0, message);

    // Subtexts and speakers.
    TextInfoTextSpec info;
    info.textNumber = number;
    // The first sentence of the next subtext. Subtexts of 3 and 2 sentences get first units 1 and
    // 4, which fits only if the sentences of a subtext stand together and in the order of the
    // subtexts.
    std::uint32_t next = 1;
    for (const SubtextSpec& subtext : text.subtexts) {
        TextInfoSubtextSpec out;
        out.number = subtext.number;
        out.firstUnit = next;
        std::map<char, std::vector<std::uint32_t>> by_speaker;
        std::map<char, LeafCounts> speaker_counts;
        for (std::size_t i = 0; i < sentences.size(); ++i)
            if (sentences[i].subtext == subtext.number) {
                ++out.unitCount;
                out.elements += leaf_counts[i].elements;
                out.words += leaf_counts[i].words;
                // A sentence without a speaker counts for the subtext but for no speaker.
                if (sentences[i].speaker) {
                    // The number within the whole text, not within the subtext.
                    by_speaker[sentences[i].speaker].push_back(static_cast<std::uint32_t>(i + 1));
                    speaker_counts[sentences[i].speaker].elements += leaf_counts[i].elements;
                    speaker_counts[sentences[i].speaker].words += leaf_counts[i].words;
                }
            }
        // The description's list sets the order of the speakers, and those with no sentence in
        // this subtext are left out.
        for (const SpeakerSpec& speaker : text.speakers)
            if (by_speaker.count(speaker.letter))
                out.speakers.push_back({speaker.letter, by_speaker[speaker.letter],
                                        speaker_counts[speaker.letter].elements,
                                        speaker_counts[speaker.letter].words});
        next += out.unitCount;
        info.subtexts.push_back(out);
    }
    std::string why;
    if (!AppendTextInfo(info, tio_, unit_sets_, why)) {
        fault(text.path, 0, why);
        return finish(false, {}, "");
    }
    return finish(true, offsets, cor);
}

// The tree reader passes over a function or category the grammar does not
// know, leaving the label without it; the builder refuses such a tree, naming
// the name and its line. Node lines and nodes are taken in the same order.
std::string Builder::unknown_label(TreeNode* root, const TreeChunk& chunk)
{
    std::vector<std::pair<int, std::string>> lines; // line number, label text
    std::istringstream in(chunk.text);
    std::string line;
    for (int number = chunk.line; std::getline(in, line); ++number) {
        const std::size_t first = line.find_first_not_of(" \t");
        // A line that begins with "[" holds no node, so it is passed over; counting it would shift
        // the labels after it against their nodes.
        if (first == std::string::npos || line[first] == '[')
            continue;
        // The word of a leaf follows in braces and is cut off, as it may hold commas of its own.
        const std::size_t word = line.find(" {", first);
        lines.emplace_back(number,
                           line.substr(first, word == std::string::npos ? std::string::npos : word - first));
    }
    // Collects the nodes parent first and children from left to right, the order in which their
    // lines stand in the text.
    std::vector<TreeNode*> nodes;
    std::vector<TreeNode*> stack{root};
    while (!stack.empty()) {
        TreeNode* node = stack.back();
        stack.pop_back();
        nodes.push_back(node);
        std::vector<TreeNode*> children;
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
            children.push_back(child);
        // Pushed in reverse, so that the first child is on top and is taken next.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    for (std::size_t k = 0; k < nodes.size() && k < lines.size(); ++k) {
        const std::string& label = lines[k].second;
        const std::size_t comma = label.find(',');
        // From "OD,NP(def) {it}" the label is "OD,NP(def)", which gives function "OD" and category
        // "NP". Without a comma the whole label is the function.
        const std::string function = label.substr(0, comma);
        std::string category;
        if (comma != std::string::npos)
            category = label.substr(comma + 1, label.find_first_of("( ", comma + 1) - comma - 1);
        unknown_line_ = lines[k].first;
        // "FUNC" is let through even when the node has no function term.
        if (!function.empty() && function != "FUNC" && !nodes[k]->FunctionTerm())
            return "the function \"" + function + "\" is not in the grammar";
        if (!category.empty() && !nodes[k]->CategoryTerm())
            return "the category \"" + category + "\" is not in the grammar";
    }
    return {};
}

// Writes the files that cover the whole corpus, so it must run after the last text: it uses the
// sentence counts, the text information and the longest word gathered by build_text.
bool Builder::write_sets()
{
    // Every sentence of the corpus.
    HitSetChunk* all = NewHitSet();
    std::uint32_t count = 0;
    // Texts with 2, 0 and 3 sentences give 5 positions; a refused text has a count of 0 and adds
    // none.
    for (const BuiltText& text : corpus_.built)
        for (int n = 1; n <= text.sentences; ++n, ++count)
            AppendToHitSet(
                all,
                MakeSentencePosition(static_cast<std::uint32_t>(text.number), static_cast<std::uint32_t>(n)),
                1);
    std::string universe;
    // A corpus without sentences gets an empty file.
    if (count)
        AppendHitSetText(universe, all, count, count);
    DeleteHitSet(all);
    const fs::path vars = partial_ / VariablesFolderName;
    const fs::path edits = partial_ / EditFolderName;
    char maxl[16];
    // Kept between 1 and the limit: a corpus without words gives 1, and a longest word of 57 gives
    // 40.
    std::snprintf(maxl, sizeof maxl, "%d\n", std::min(std::max(longest_word_, 1), MaxWordLengthLimit));
    // The files in the edit folder are written empty, and holds_edits relies on that. A file added
    // there must be added to its list too, or each built corpus will seem to hold edits.
    const std::pair<fs::path, std::string> files[] = {
        {vars / "corpus.SSI", universe},     {vars / "TEXTINFO.TIO", tio_},
        {vars / "textinfo.SSI", unit_sets_}, {partial_ / LdbFolderName / "maxl.dat", maxl},
        {edits / "changed.ssi", ""},         {edits / "red.ssi", ""},
        {edits / "green.ssi", ""},
    };
    for (const auto& [path, bytes] : files)
        if (!write_file(path, bytes)) {
            fault(path.string(), 0, "cannot be written");
            return false;
        }
    // The edit permission: an empty "MARK.TXT" the user can write.
    if (options_.editable && !write_file(edits / MarkFileName, "")) {
        fault((edits / MarkFileName).string(), 0, "cannot be written");
        return false;
    }
    return true;
}

namespace {

// Does the corpus folder hold what a user made: edited trees (in per-text
// folders) or sentence sets with sentences, anything beyond what the builder
// writes there.
bool holds_edits(const fs::path& corpus)
{
    std::error_code ec;
    // If there is no edit folder the loop does not run and the answer is no.
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus / EditFolderName, ec)) {
        const std::string name = entry.path().filename().string();
        const bool built =
            name == MarkFileName || name == "changed.ssi" || name == "red.ssi" || name == "green.ssi";
        // In doubt the answer is yes: a size that cannot be read comes back as a nonzero value, so
        // the folder is kept rather than replaced.
        if (!built || !entry.is_regular_file(ec) || entry.file_size(ec) != 0)
            return true;
    }
    return false;
}

} // namespace

bool Builder::keep_edited(const fs::path& out)
{
    if (!fs::exists(out) || !holds_edits(out))
        return true;
    std::error_code ec;
    // Tries "demo.edited", then "demo.edited2" and so on up to 999, and takes the first free name,
    // so edits kept by earlier builds stay as they are.
    for (int n = 1; n < 1000; ++n) {
        fs::path kept = out;
        kept += ".edited" + (n > 1 ? std::to_string(n) : std::string());
        if (fs::exists(kept, ec))
            continue;
        fs::rename(out, kept, ec);
        if (ec)
            break;
        // Lets the caller tell the user where the edits went.
        report_.keptEdited = kept.string();
        return true;
    }
    fault(out.string(), 0, "holds edits and cannot be moved aside: " + ec.message());
    return false;
}

void Builder::progress(bool last)
{
    if (!options_.progress)
        return;
    const auto now = std::chrono::steady_clock::now();
    // At most one line a second, except for the last, which is always written so that the final
    // counts appear.
    if (!last && now - last_progress_ < std::chrono::seconds(1))
        return;
    last_progress_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // The number of texts includes those left empty by a fault. The rate is given as 0 while no
    // time has passed.
    std::fprintf(options_.progress, "build_corpus: %zu/%d texts, %ld trees, %.0f trees/s\n",
                 corpus_.built.size(), TotalTexts, report_.trees,
                 seconds > 0 ? static_cast<double>(report_.trees) / seconds : 0.0);
    std::fflush(options_.progress);
}

// Swaps the new corpus in by renames, so the target name never holds a half-written one. The
// corpus in the way is either kept under an "edited" name or moved to ".old", and ".old" is
// deleted only once the new one is in place.
bool Builder::put_in_place()
{
    const fs::path out = fs::absolute(options_.outFolder);
    fs::path old = out;
    old += ".old";
    std::error_code ec;
    // A folder left from an earlier run would block the rename to this name.
    fs::remove_all(old, ec);
    if (!keep_edited(out))
        return false;
    // False also after keep_edited has moved the folder away; there is then nothing left to set
    // aside.
    if (fs::exists(out)) {
        fs::rename(out, old, ec);
        if (ec) {
            fault(out.string(), 0, "cannot be replaced: " + ec.message());
            return false;
        }
    }
    fs::rename(partial_, out, ec);
    if (ec) {
        fault(out.string(), 0, "cannot be put in place: " + ec.message());
        // Puts the earlier corpus back. If there was none in ".old", this fails without effect.
        fs::rename(old, out, ec);
        return false;
    }
    // An error here is ignored, as the new corpus already stands.
    fs::remove_all(old, ec);
    return true;
}

// Runs the build from start to end, and clears the work folder on failure and the program's global
// state in either case. The result is Built only with no fault at all, and BuiltWithFaults when
// the corpus is in place but some fault was counted.
BuildResult Builder::Run(const std::vector<BuildStep>& steps)
{
    start_ = last_progress_ = std::chrono::steady_clock::now();
    const bool saved_blank_lines = BlankLineMode;
    BuildResult result = BuildResult::Failed;
    if (prepare_folder() && load_description()) {
        // A refused text does not stop the loop, so one run reports the faults of all texts.
        for (int t = 0; t < TotalTexts; ++t) {
            build_text(t);
            progress(false);
        }
        progress(true);
        bool ok = write_sets();
        // Gives the steps the counting path, so that a fault of theirs also changes the result.
        const FaultSink step_faults = [this](const Fault& f) { fault(f.file, f.line, f.message); };
        // Steps run in the given order on the corpus in the work folder, and none runs after one
        // has failed.
        for (const BuildStep& step : steps)
            ok = ok && step(corpus_, step_faults);
        // The settings file last: without it the folder is no corpus.
        const fs::path settings = partial_ / "vorlan3.ini";
        if (ok && !write_file(settings, settings_text(corpus_.spec))) {
            fault(settings.string(), 0, "cannot be written");
            ok = false;
        }
        if (ok && put_in_place())
            result = report_.faults ? BuildResult::BuiltWithFaults : BuildResult::Built;
    }
    if (result == BuildResult::Failed) {
        std::error_code ec;
        fs::remove_all(partial_, ec);
    }
    FreeGrammarData();
    // Run again once the grammar is gone, so that the cached ids do not outlast the grammar they
    // came from.
    CacheWordClassIds();
    FreeCorpusDefinition();
    FreeSettings();
    // This mode is global, so the caller gets back the value it had before the build.
    BlankLineMode = saved_blank_lines;
    report_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return result;
}

} // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes) { return write_file(path, bytes); }

BuildResult BuildCorpus(const BuildOptions& options, const std::vector<BuildStep>& steps,
                        const FaultSink& faults, BuildReport& report)
{
    // Cleared first, as the builder only adds to the counts and a report used before would carry
    // its old faults into the result.
    report = BuildReport{};
    Builder builder(options, faults, report);
    return builder.Run(steps);
}

} // namespace build
