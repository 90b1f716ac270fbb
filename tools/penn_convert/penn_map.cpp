// penn_map.cpp: reading the mapping table (see penn_map.h).
#include "tools/penn_convert/penn_map.h"

#include "tools/penn_convert/windows_1252.h"

#include <algorithm>

namespace penn {

namespace {

// The parts are views into text, not copies, and none of them is empty, so callers may read
// front() of a part without a check. Read also leans on the views: it uses the address of the "->"
// field to find the rest of its line.
std::vector<std::string_view> split_blanks(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        // Blanks at the end of the text let the first inner loop run out with start equal to i;
        // without this test an empty part would be added.
        if (i > start)
            parts.push_back(text.substr(start, i - start));
    }
    return parts;
}

// Unlike split_blanks this keeps empty parts: "A||B" gives "A", "" and "B", and an empty text
// gives one empty part. ParseSet and ParseResult need that to report empty names, and Read needs
// it to count blank lines.
std::vector<std::string_view> split_on(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = text.find(separator, start);
        parts.push_back(text.substr(start, cut == std::string_view::npos ? cut : cut - start));
        if (cut == std::string_view::npos)
            return parts;
        // After a separator at the very end start equals text.size(), where substr still gives an
        // empty view, so the last part is then empty.
        start = cut + 1;
    }
}

// Ties the spelling of a condition to its kind. takesSet says whether "=SET" must follow the name;
// ParseCondition refuses the condition when the two disagree.
struct ConditionName {
    const char* name;
    ConditionKind kind;
    bool takesSet;
};

// Names are compared whole, up to the "=", so "after" and "afterword" do not clash and the order
// is free. A new kind whose set holds no labels must also be excluded in isLabelSet in Number, and
// one that compares words must join the lower-case list in ParseCondition.
constexpr ConditionName kConditionNames[] = {
    {"word", ConditionKind::Word, true},
    {"label", ConditionKind::Label, true},
    {"in", ConditionKind::In, true},
    {"grand", ConditionKind::Grand, true},
    {"has", ConditionKind::Has, true},
    {"before", ConditionKind::Before, true},
    {"after", ConditionKind::After, true},
    {"next", ConditionKind::Next, true},
    {"prev", ConditionKind::Prev, true},
    {"ftag", ConditionKind::Ftag, true},
    {"lead", ConditionKind::Lead, true},
    {"afterword", ConditionKind::AfterWord, true},
    {"clause", ConditionKind::Clause, true},
    {"nextverb", ConditionKind::NextVerb, true},
    {"cat", ConditionKind::Category, true},
    {"nextword", ConditionKind::NextWord, true},
    {"prevlead", ConditionKind::PrevLead, true},
    {"right", ConditionKind::Right, true},
    {"left", ConditionKind::Left, true},
    {"first", ConditionKind::First, false},
    {"last", ConditionKind::Last, false},
    {"sole", ConditionKind::Sole, false},
    {"head", ConditionKind::Head, false},
    {"conjoin", ConditionKind::Conjoin, false},
    {"coordinated", ConditionKind::Coordinated, false},
    {"interposed", ConditionKind::Interposed, false},
    {"root", ConditionKind::Root, false},
};

} // namespace

// Compares the names as written, so an element such as "NP-TMP" matches only that very text.
// Number uses this for function tags, whose keys stay text; labels go through HasId.
bool LabelSet::Has(std::string_view name) const
{
    if (any)
        return true;
    for (const std::string& n : names)
        if (n == name)
            return true;
    return false;
}

long ParseCodePoint(std::string_view text)
{
    // Leaves one to six digits after "U+". Six hex digits make at most 0xFFFFFF, so value cannot
    // overflow even a 32-bit long, and the upper limit can wait until the end.
    if (text.size() < 3 || text.size() > 8 || (text[0] != 'U' && text[0] != 'u') || text[1] != '+')
        return -1;
    long value = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        // For "U+03B1" the value goes 0, 3, 0x3B, 0x3B1.
        value = value * 16 + digit;
    }
    // Six digits can go past the last Unicode code point: "U+110000" gives -1.
    return value <= 0x10FFFF ? value : -1;
}

// When this returns false the fault is already recorded, so a caller has only to drop its line.
bool MapTable::ToText(std::string_view text, std::string& out, int line)
{
    if (ToWindows1252(text, out))
        return true;
    Fault(line, "\"" + std::string(text) + "\" has a character outside Windows-1252");
    return false;
}

// Adds to the set instead of replacing it, so a caller that wants a fresh set passes an empty one.
// When it returns false the fault is recorded, and names read before the bad one may already be in
// the set.
bool MapTable::ParseSet(std::string_view text, LabelSet& set, int line)
{
    // Only a "*" that is the whole text means any label; in "A|*" the star is kept as an ordinary
    // name.
    if (text == "*") {
        set.any = true;
        return true;
    }
    for (std::string_view part : split_on(text, '|')) {
        if (part.empty()) {
            Fault(line, "an empty name in the set \"" + std::string(text) + "\"");
            return false;
        }
        if (part.front() == '@' && part.size() > 1) {
            // Named sets are stored with their own "@" names already resolved, so one lookup is
            // enough and no cycle can arise. The names are copied, so a later "set" line that
            // reuses the name does not change this set.
            auto found = sets_.find(part.substr(1));
            if (found == sets_.end()) {
                Fault(line, "no set named \"" + std::string(part.substr(1)) + "\" before this line");
                return false;
            }
            set.any = set.any || found->second.any;
            set.names.insert(set.names.end(), found->second.names.begin(), found->second.names.end());
            continue;
        }
        // The element is kept as written, with its tags and ">" steps; split_steps takes it apart
        // once the whole table has been read.
        set.names.emplace_back(part);
    }
    return true;
}

bool MapTable::ParseCondition(std::string_view text, Condition& condition, int line)
{
    // "!in=NP|VP" sets negated, and what follows is read as "in" with the set "NP|VP". Only one
    // "!" is taken off.
    if (!text.empty() && text.front() == '!') {
        condition.negated = true;
        text.remove_prefix(1);
    }
    const std::size_t equals = text.find('=');
    // Without "=" the position is npos, and substr then gives the whole text as the name.
    const std::string_view name = text.substr(0, equals);
    for (const ConditionName& known : kConditionNames) {
        if (name != known.name)
            continue;
        condition.kind = known.kind;
        // Both sides must agree: "first=NP" is refused, and so is a bare "in".
        if (known.takesSet != (equals != std::string_view::npos)) {
            Fault(line, "the condition \"" + std::string(name) +
                            (known.takesSet ? "\" needs \"=\" and a set" : "\" takes no set"));
            return false;
        }
        if (!known.takesSet)
            return true;
        // "in=" hands ParseSet an empty text, which it reports as an empty name. The lower-casing
        // below works on this condition's own copy, so a named set used here by "@" keeps its
        // capitals for other lines.
        if (!ParseSet(text.substr(equals + 1), condition.set, line))
            return false;
        // Words are compared in lower case (ASCII letters).
        if (known.kind == ConditionKind::Word || known.kind == ConditionKind::Lead ||
            known.kind == ConditionKind::AfterWord || known.kind == ConditionKind::NextVerb ||
            known.kind == ConditionKind::NextWord || known.kind == ConditionKind::PrevLead)
            for (std::string& word : condition.set.names)
                for (char& c : word)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
        return true;
    }
    Fault(line, "unknown condition \"" + std::string(text) + "\"");
    return false;
}

// Features of several parts add up: "NP (f) (g)" gives the same as "NP(f,g)". Blanks are split
// first, so a blank inside the brackets breaks the list: "(f, g)" fails at "(f," for want of a
// closing bracket.
bool MapTable::ParseResult(std::string_view text, RuleKind kind, RuleResult& result, int line)
{
    // NAME, NAME(f,g), (f,g), and "^(f,g)" for the parent, blank-separated.
    for (std::string_view part : split_blanks(text)) {
        bool parent = false;
        if (part.front() == '^') {
            parent = true;
            part.remove_prefix(1);
        }
        // For "(f,g)" open is 0 and the name is empty; without a bracket open is npos and the
        // whole part is the name.
        const std::size_t open = part.find('(');
        std::string_view name = part.substr(0, open);
        if (parent && !name.empty()) {
            Fault(line, "\"^\" takes only features in brackets");
            return false;
        }
        if (!name.empty()) {
            if (!result.name.empty()) {
                Fault(line, "two names after \"->\"");
                return false;
            }
            result.name = std::string(name);
            // Only tag and phrase rules name categories; a name given by another kind is recorded
            // as a function. Repeated uses are recorded again, each with its line.
            auto& uses = (kind == RuleKind::Tag || kind == RuleKind::Phrase) ? categoryNames : functionNames;
            uses.push_back({result.name, line});
        }
        if (open == std::string_view::npos)
            continue;
        if (part.back() != ')') {
            Fault(line, "a feature list without its closing bracket: \"" + std::string(part) + "\"");
            return false;
        }
        // The length leaves out the name and both brackets: in "NP(f,g)" open is 2 and the size 7,
        // so three characters from position 3 give "f,g".
        std::string_view list = part.substr(open + 1, part.size() - open - 2);
        // "NP()" means the same as "NP". Without this test split_on would return one empty part,
        // and the line would be reported.
        if (list.empty())
            continue;
        for (std::string_view feature : split_on(list, ',')) {
            if (feature.empty()) {
                Fault(line, "an empty feature name in \"" + std::string(part) + "\"");
                return false;
            }
            (parent ? result.parentFeatures : result.features).emplace_back(feature);
            featureNames.push_back({std::string(feature), line});
        }
    }
    if (kind == RuleKind::Also && !result.name.empty()) {
        Fault(line, "an \"also\" line gives only features");
        return false;
    }
    // An ftag line may give features alone, and an also line must; for the other kinds a rule
    // without a name would have no answer to give.
    if (result.name.empty() && kind != RuleKind::Ftag && kind != RuleKind::Also) {
        Fault(line, kind == RuleKind::Func ? "no function after \"->\"" : "no category after \"->\"");
        return false;
    }
    return true;
}

// Each branch checks the number of fields with need before it reads them by position. Nothing is
// cleared first, so a second call adds its rules to those already there, and Number then numbers
// them all afresh.
void MapTable::Read(std::string_view text)
{
    int line = 0;
    for (std::string_view raw : split_on(text, '\n')) {
        // Counted before anything is skipped, so that blank lines and comments keep the numbers in
        // the fault messages true to the file.
        ++line;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        std::vector<std::string_view> fields = split_blanks(raw);
        // A "#" starts a comment only at the beginning of the first field; further along the line
        // it is ordinary text.
        if (fields.empty() || fields[0].front() == '#')
            continue;
        const std::string_view keyword = fields[0];
        auto arrow = std::find(fields.begin(), fields.end(), std::string_view("->"));
        // The number of fields before the arrow, the keyword included, or of all fields when there
        // is no arrow. In "tag NN -> N(sg)" left is 2 and right becomes " N(sg)". The arrow must
        // stand between blanks to be found.
        const std::size_t left = static_cast<std::size_t>(arrow - fields.begin());
        std::string_view right;
        if (arrow != fields.end()) {
            // The field is a view into raw, so the text after the arrow can be reached by its
            // address, up to the end of raw, where a "\r" has already been cut off.
            const char* from = arrow->data() + 2;
            right = std::string_view(from, static_cast<std::size_t>(raw.data() + raw.size() - from));
        }

        // Checks the shape of the line and reports it if it is wrong. The limits count the
        // keyword, so a func line needs at least 3 fields before its arrow. With withArrow
        // something must also follow the arrow; without it an arrow is refused.
        auto need = [&](std::size_t minimum, std::size_t maximum, bool withArrow) {
            const bool arrowOk = withArrow == (arrow != fields.end());
            if (left >= minimum && left <= maximum && arrowOk && (!withArrow || !split_blanks(right).empty()))
                return true;
            Fault(line, "\"" + std::string(keyword) + "\" line of the wrong form");
            return false;
        };

        if (keyword == "tag" || keyword == "phrase" || keyword == "also" || keyword == "ftag" ||
            keyword == "func") {
            Rule rule;
            rule.line = line;
            rule.kind = keyword == "tag"      ? RuleKind::Tag
                        : keyword == "phrase" ? RuleKind::Phrase
                        : keyword == "also"   ? RuleKind::Also
                        : keyword == "ftag"   ? RuleKind::Ftag
                                              : RuleKind::Func;
            // The keyword and the key sets; the conditions start at this position.
            const std::size_t keys = rule.kind == RuleKind::Func ? 3 : 2;
            if (!need(keys, 64, true))
                continue;
            bool ok = ParseSet(fields[1], rule.key, line);
            if (ok && rule.kind == RuleKind::Func)
                ok = ParseSet(fields[2], rule.child, line);
            // Stops at the first bad condition. That condition is still added, but ok is then
            // false and the whole rule is dropped below.
            for (std::size_t i = keys; ok && i < left; ++i) {
                Condition condition;
                ok = ParseCondition(fields[i], condition, line);
                rule.conditions.push_back(std::move(condition));
            }
            // Rules are appended in file order, which Number keeps when it files them; the order
            // matters because the first fitting rule gives the answer.
            if (ok && ParseResult(right, rule.kind, rule.result, line))
                rules.push_back(std::move(rule));
        } else if (keyword == "head") {
            if (!need(4, 4, false))
                continue;
            HeadRule head;
            head.line = line;
            if (fields[2] != "first" && fields[2] != "last") {
                Fault(line, "a head line says \"first\" or \"last\"");
                continue;
            }
            head.fromLast = fields[2] == "last";
            if (ParseSet(fields[1], head.parents, line) && ParseSet(fields[3], head.labels, line))
                heads.push_back(std::move(head));
        } else if (keyword == "set") {
            if (!need(3, 3, false))
                continue;
            LabelSet set;
            // The set is parsed before it is stored, so a line may extend its own name: after "set
            // N NP", the line "set N @N|NX" makes N hold NP and NX.
            if (ParseSet(fields[2], set, line))
                sets_[std::string(fields[1])] = std::move(set);
        } else if (keyword == "alike" || keyword == "unlike" || keyword == "interposed" ||
                   keyword == "asyndetic" || keyword == "coordinator" || keyword == "punctuation" ||
                   keyword == "transparent" || keyword == "root") {
            if (!need(2, 2, false))
                continue;
            // Parsed into a local set first, so a faulty line leaves the earlier value alone.
            LabelSet set;
            if (!ParseSet(fields[1], set, line))
                continue;
            // Several alike lines each add a group of their own; for the other keywords here the
            // last good line replaces the ones before.
            if (keyword == "alike")
                alike.push_back(std::move(set));
            else if (keyword == "unlike")
                unlike = std::move(set);
            else if (keyword == "interposed")
                interposed = std::move(set);
            else if (keyword == "asyndetic")
                asyndetic = std::move(set);
            else if (keyword == "coordinator")
                coordinators = std::move(set);
            else if (keyword == "punctuation")
                punctuation = std::move(set);
            else if (keyword == "transparent")
                transparent = std::move(set);
            else
                rootLabels = std::move(set);
        } else if (keyword == "empty") {
            if (need(2, 2, false))
                emptyTag = std::string(fields[1]);
        } else if (keyword == "coordination") {
            if (!need(4, 4, false))
                continue;
            conjoinFunction = std::string(fields[1]);
            coordinatorFunction = std::string(fields[2]);
            coordinationFeature = std::string(fields[3]);
            functionNames.push_back({conjoinFunction, line});
            functionNames.push_back({coordinatorFunction, line});
            featureNames.push_back({coordinationFeature, line});
        } else if (keyword == "ignore") {
            if (!need(2, 2, true))
                continue;
            LabelSet set;
            std::vector<std::string_view> feature = split_blanks(right);
            // need has made sure that something follows the arrow, so this catches two or more
            // features.
            if (feature.size() != 1) {
                Fault(line, "an ignore line names one feature after \"->\"");
                continue;
            }
            if (ParseSet(fields[1], set, line)) {
                ignoreLabels.emplace_back(std::move(set), std::string(feature[0]));
                featureNames.push_back({std::string(feature[0]), line});
            }
        } else if (keyword == "fallback") {
            if (!need(3, 3, false))
                continue;
            fallbackCategory = std::string(fields[1]);
            fallbackFunction = std::string(fields[2]);
            categoryNames.push_back({fallbackCategory, line});
            functionNames.push_back({fallbackFunction, line});
        } else if (keyword == "trace") {
            // ParseSet writes straight into traceLabels, so the labels of several trace lines
            // join, while traceWord is that of the last good one.
            if (need(3, 3, false) && ParseSet(fields[2], traceLabels, line))
                traceWord = std::string(fields[1]);
        } else if (keyword == "word") {
            std::string written;
            // The key stays in UTF-8 to match the words of the trees; only the replacement is
            // converted. A repeated token takes its last replacement.
            if (need(3, 3, false) && ToText(fields[2], written, line))
                words[std::string(fields[1])] = std::move(written);
        } else if (keyword == "entity" || keyword == "replace") {
            const bool entity = keyword == "entity";
            // An entity line must give a name; a replace line may leave its text out, and the
            // rule's text is then empty.
            if (!need(entity ? 3 : 2, 3, false))
                continue;
            const long code = ParseCodePoint(fields[1]);
            if (code < 0) {
                Fault(line, "\"" + std::string(fields[1]) + "\" is no character (write U+ and hex digits)");
                continue;
            }
            CharRule rule;
            rule.entity = entity;
            if (left > 2 && !ToText(fields[2], rule.text, line))
                continue;
            rule.line = line;
            if (entity)
                entityNames.push_back({rule.text, line});
            // The code lies between 0 and 0x10FFFF here, so the cast loses nothing. A later line
            // for the same character replaces the earlier one.
            chars[static_cast<char32_t>(code)] = std::move(rule);
        } else if (keyword == "unknown") {
            if (!need(1, 2, false))
                continue;
            std::string written;
            if (left > 1 && !ToText(fields[1], written, line))
                continue;
            // "unknown" with nothing after it sets an empty text in place of the default "?".
            unknownChar = std::move(written);
        } else {
            Fault(line, "unknown line \"" + std::string(keyword) + "\"");
        }
    }
    // Must come after the last line: the numbering needs the labels of all lines, and the pointers
    // it stores into rules would dangle if the vector grew afterwards.
    Number();
}

int MapTable::LabelId(std::string_view label) const
{
    // std::less<> lets the map be searched with the view itself, without building a string.
    auto found = labelIds_.find(label);
    return found == labelIds_.end() ? -1 : found->second;
}

int MapTable::FtagId(std::string_view ftag) const
{
    auto found = ftagIds_.find(ftag);
    return found == ftagIds_.end() ? -1 : found->second;
}

// Read must have run first: until then the lists are empty and there is no front() to return. The
// reference and the rules it points to belong to the table and hold until the next Read.
const std::vector<const Rule*>& MapTable::RulesFor(RuleKind kind, int id) const
{
    const auto& byId = rulesFor_[static_cast<int>(kind)];
    // Shifted by one so that -1, the answer of LabelId and FtagId for an unnamed text, lands on
    // entry 0; id 4 is at entry 5. A number out of range falls back to entry 0 too.
    const std::size_t at = static_cast<std::size_t>(id + 1);
    return at < byId.size() ? byId[at] : byId.front();
}

namespace {

// The steps of a set element: "S>NP-SBJ>EX" is S, NP with the tag SBJ, EX. A
// label that begins with "-" runs to its closing "-" ("-NONE-"); after the
// label, "-TAG" names a function tag and a lone "-" says there is none.
struct StepText {
    std::string_view label;
    LabelStep::Tags tags = LabelStep::Tags::Any;
    std::string_view tag;
};

// "S>NP-SBJ>EX" gives the steps S, NP with the tag SBJ, and EX. The views point into element,
// which must outlive them.
std::vector<StepText> split_steps(std::string_view element)
{
    std::vector<StepText> steps;
    for (std::string_view part : split_on(element, '>')) {
        StepText step;
        std::size_t end = 0;
        // The size test keeps a lone "-" as a label. In "-NONE-" the closing hyphen is at 5, so
        // end is 6, the whole part, and no tag is read. Without a closing hyphen the whole part is
        // the label.
        if (part.size() > 1 && part.front() == '-') {
            const std::size_t close = part.find('-', 1);
            end = close == std::string_view::npos ? part.size() : close + 1;
        } else {
            end = part.find('-');
            if (end == 0 || end == std::string_view::npos)
                end = part.size();
        }
        step.label = part.substr(0, end);
        if (end < part.size()) {
            // Skips the hyphen after the label: "NP-" leaves an empty tag, which means None.
            // Everything after that hyphen is one tag, so "NP-A-B" asks for "A-B".
            step.tag = part.substr(end + 1);
            step.tags = step.tag.empty() ? LabelStep::Tags::None : LabelStep::Tags::Has;
        }
        steps.push_back(step);
    }
    return steps;
}

// A plain label: one step that says nothing of function tags.
bool is_plain(const std::vector<StepText>& steps)
{
    return steps.size() == 1 && steps[0].tags == LabelStep::Tags::Any;
}

} // namespace

void MapTable::CollectLabels(const LabelSet& set)
{
    // emplace leaves a label that already has a number alone, and a new one gets the current size,
    // so the numbers run from 0 without gaps. The labels of all steps are numbered, not just the
    // first.
    for (const std::string& name : set.names)
        for (const StepText& step : split_steps(name))
            if (!step.label.empty())
                labelIds_.emplace(std::string(step.label), static_cast<int>(labelIds_.size()));
}

// Runs only after all labels are collected, since ids gets one entry for each number given out.
// Both results are rebuilt from names, so it can be run again on the same set.
void MapTable::NumberSet(LabelSet& set)
{
    set.ids.assign(labelIds_.size(), false);
    set.patterns.clear();
    for (const std::string& name : set.names) {
        const std::vector<StepText> steps = split_steps(name);
        if (is_plain(steps)) {
            const int id = LabelId(steps[0].label);
            if (id >= 0)
                set.ids[static_cast<std::size_t>(id)] = true;
            continue;
        }
        // Tags or ">" steps make the element a pattern, which leaves ids alone: HasId looks only
        // at plain labels.
        std::vector<LabelStep>& pattern = set.patterns.emplace_back();
        for (const StepText& step : steps)
            pattern.push_back({LabelId(step.label), step.tags, std::string(step.tag)});
    }
}

// Numbers every label the table names, and files the rules by the labels
// (or function tags) they are keyed on.
void MapTable::Number()
{
    // Works in two passes over the same sets: the first collects the labels, the second turns
    // names into numbers. A set added to the table must be entered in both.
    labelIds_.clear();
    ftagIds_.clear();
    auto collect = [&](const LabelSet& set) { CollectLabels(set); };
    // Sets of words, function tags or categories stay as text, so that their names take no label
    // numbers. Kinds that take no set pass as well, but their sets are empty.
    auto isLabelSet = [](ConditionKind kind) {
        return kind != ConditionKind::Word && kind != ConditionKind::Lead &&
               kind != ConditionKind::AfterWord && kind != ConditionKind::Ftag &&
               kind != ConditionKind::NextVerb && kind != ConditionKind::Category &&
               kind != ConditionKind::NextWord && kind != ConditionKind::PrevLead;
    };
    for (Rule& rule : rules) {
        // The keys of ftag rules are function tags and get a numbering of their own, so the same
        // number may stand for a label and for a tag.
        if (rule.kind == RuleKind::Ftag) {
            for (const std::string& name : rule.key.names)
                ftagIds_.emplace(name, static_cast<int>(ftagIds_.size()));
        } else {
            collect(rule.key);
        }
        collect(rule.child);
        for (const Condition& condition : rule.conditions)
            if (isLabelSet(condition.kind))
                collect(condition.set);
    }
    for (const HeadRule& head : heads) {
        collect(head.parents);
        collect(head.labels);
    }
    // The sets kept in sets_ are not numbered, only the copies made from them by "@". HasId on a
    // set got from NamedSet therefore knows nothing but any; Has works on it.
    for (LabelSet* set : {&coordinators, &unlike, &interposed, &asyndetic, &punctuation, &transparent,
                          &rootLabels, &traceLabels})
        collect(*set);
    for (const LabelSet& set : alike)
        collect(set);
    for (const auto& [set, feature] : ignoreLabels)
        collect(set);

    for (Rule& rule : rules) {
        // An ftag key holds no labels; it is matched by name when the rules are filed below.
        if (rule.kind != RuleKind::Ftag)
            NumberSet(rule.key);
        NumberSet(rule.child);
        for (Condition& condition : rule.conditions)
            if (isLabelSet(condition.kind))
                NumberSet(condition.set);
    }
    for (HeadRule& head : heads) {
        NumberSet(head.parents);
        NumberSet(head.labels);
    }
    for (LabelSet* set : {&coordinators, &unlike, &interposed, &asyndetic, &punctuation, &transparent,
                          &rootLabels, &traceLabels})
        NumberSet(*set);
    for (LabelSet& set : alike)
        NumberSet(set);
    for (auto& [set, feature] : ignoreLabels)
        NumberSet(set);

    // Turns the tag numbering round, from number to name. The views point at the keys of ftagIds_,
    // which stay in place while the map is unchanged.
    std::vector<std::string_view> ftagNames(ftagIds_.size());
    for (const auto& [name, number] : ftagIds_)
        ftagNames[static_cast<std::size_t>(number)] = name;
    // One round for each RuleKind, whose value is the index into rulesFor_; a new kind needs this
    // limit and the array size raised together.
    for (int kind = 0; kind < 5; ++kind) {
        const bool byFtag = kind == static_cast<int>(RuleKind::Ftag);
        const std::size_t count = (byFtag ? ftagNames.size() : labelIds_.size()) + 1;
        rulesFor_[kind].assign(count, {});
        for (const Rule& rule : rules) {
            if (static_cast<int>(rule.kind) != kind)
                continue;
            // func rules are filed by the child, so finding one here says nothing yet about the
            // parent: rule.key is still to be tested.
            const LabelSet& key = rule.kind == RuleKind::Func ? rule.child : rule.key;
            for (std::size_t at = 0; at < count; ++at) {
                // Entry 0 stands for -1, a name the table does not use, so only rules whose key is
                // "*" get in there.
                const int id = static_cast<int>(at) - 1;
                bool fits = key.any;
                if (!fits && id >= 0)
                    fits = byFtag ? key.Has(ftagNames[static_cast<std::size_t>(id)]) : key.HasId(id);
                // The rules are walked in file order, so each list keeps it. The pointers go into
                // the rules vector, which must not grow or be reordered afterwards without
                // numbering again.
                if (fits)
                    rulesFor_[kind][at].push_back(&rule);
            }
        }
    }
}

} // namespace penn
