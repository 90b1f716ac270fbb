// node_menus.cpp: the frames of a node's function, category and feature menus.
#include "treewin/node_menus.h"

#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"
#include "treewin/editable_node.h"

#include <cstring>

namespace {

// Builds the three menu frames of a node (functions, categories, features) and turns their items
// into check states and command numbers. BuildNodeMenuFrames reads the selected element's term
// lists, or the label's terms if there is no element, and records in each item's flags whether the
// term is held, negated or offered. ItemCheckState and MenuItemId later work from those items
// alone. DescriptionBuilder gathers the held features of a class into a short text, for which this
// limit is the longest result.
constexpr std::size_t kSoftLimit = 30;

const char* name_of(const EL* term) { return term ? term->identifier : ""; }

// Does the term cell list hold the term, and negated?
std::uint8_t has_in(const TermCell* list, const EL* term)
{
    // The first cell with the term decides, so a later one with the opposite sign has no effect.
    for (const TermCell* c = list; c; c = c->next)
        if (c->value == term)
            return (c->flag & TermCellNegated) ? MenuItemNegated : MenuItemHas;
    return 0;
}

bool linked(const EL* a, const EL* b)
{
    // Looks only in a's own list; a link recorded just on b is not found.
    for (const TermCell* c = a->links.head; c; c = c->next)
        if (c->value == b)
            return true;
    return false;
}

// The node's current functions or categories: the element's set, or the label's term.
std::vector<EL*> current_terms(EditableNode* node, int part)
{
    std::vector<EL*> terms;
    // Negated terms are left out, since they say what the node is not and should not narrow what
    // the other menu offers.
    if (WILD_PROP* e = node->selectedElement) {
        for (TermCell* c = part == 0 ? e->functions : e->categories; c; c = c->next)
            if (!(c->flag & TermCellNegated))
                terms.push_back(c->value);
    } else if (EL* t = part == 0 ? node->FunctionTerm() : reinterpret_cast<EL*>(node->CategoryTerm())) {
        terms.push_back(t);
    }
    return terms;
}

std::uint8_t node_has(EditableNode* node, int part, const EL* term)
{
    // A selected element takes precedence over the label. Only its lists can give a negated
    // result; a label's term is either held or not.
    if (WILD_PROP* e = node->selectedElement)
        return has_in(part == 0 ? e->functions : (part == 1 ? e->categories : e->features), term);
    switch (part) {
        case 0: return node->FunctionTerm() == term ? MenuItemHas : 0;
        case 1: return reinterpret_cast<const EL*>(node->CategoryTerm()) == term ? MenuItemHas : 0;
        default: return node->label && node->FeatureSlotIsSet(term) ? MenuItemHas : 0;
    }
}

// Functions (0) or categories (1): every term, offered when it is
// linked to each of the node's current terms of the other part.
MenuCell term_cell(EditableNode* node, int part)
{
    MenuCell cell;
    cell.caption = part == 0 ? "Functions" : "Categories";
    const std::vector<EL*> others = current_terms(node, 1 - part);
    const int count = part == 0 ? FunctionCount : CategoryCount;
    for (int i = 0; i < count; ++i) {
        EL* term = part == 0 ? FunctionArray[i] : CategoryArray[i];
        if (!term)
            continue;
        MenuItemCell item;
        item.term = term;
        item.text = name_of(term);
        item.flags = node_has(node, part, term);
        // Terms already held or negated skip the link test and so keep their state even when they
        // don't fit. With two current categories, a function linked to just one gets flags 0 and
        // is listed but not offered; with none, every function is offered without MenuItemCurrent.
        if (!item.flags) {
            bool offered = true;
            for (EL* o : others)
                offered = offered && linked(term, o);
            if (offered)
                item.flags = MenuItemOffered | (others.empty() ? 0 : MenuItemCurrent);
        }
        cell.items.push_back(std::move(item));
    }
    WILD_PROP* e = node->selectedElement;
    if (e && !(e->formFlags & WildFormExact)) {
        MenuItemCell any;
        any.text = "< any >";
        // With no list of this part on the element, "< any >" is itself the held choice; otherwise
        // it is merely offered.
        const bool set = part == 0 ? e->functions != nullptr : e->categories != nullptr;
        any.flags = MenuItemAny | (set ? MenuItemOffered : MenuItemHas);
        cell.items.push_back(std::move(any));
    }
    return cell;
}

// One cell per feature class of the node's categories, then pseudo-features.
void feature_cells(EditableNode* node, MENUFRAME& frame)
{
    std::vector<CAT*> categories;
    for (EL* c : current_terms(node, 1))
        categories.push_back(static_cast<CAT*>(c));
    std::vector<const EL*> seen;
    for (CAT* category : categories) {
        for (const TermCell* slot = category->slots().head; slot; slot = slot->next) {
            const EL* klass = slot->value;
            // A class shared by several categories gets one cell, filled from the first category
            // that has it.
            bool dup = false;
            for (const EL* s : seen)
                dup = dup || s == klass;
            if (dup)
                continue;
            seen.push_back(klass);
            MenuCell cell;
            cell.caption = klass->longName && klass->longName[0] ? klass->longName : name_of(klass);
            DescriptionBuilder description;
            for (const TermCell* f = category->features().head; f; f = f->next) {
                // A feature belongs to the class whose flag has the same low seven bits; the top
                // bit plays no part in the match.
                if ((f->flag & 127) != (slot->flag & 127))
                    continue;
                MenuItemCell item;
                item.term = f->value;
                item.text = name_of(f->value);
                item.flags = node_has(node, 2, f->value);
                // Append may refuse a name when the text is full; the item is still added to the
                // menu.
                if (item.flags)
                    description.Append(item.text.c_str(), item.flags & MenuItemNegated, false, true);
                else
                    item.flags = MenuItemOffered;
                cell.items.push_back(std::move(item));
            }
            MenuItemCell any;
            any.text = "< any >";
            any.flags = MenuItemAny | (SelectedEquality(node) ? 0 : MenuItemHas);
            cell.items.push_back(std::move(any));
            cell.description = description.Finish();
            cell.separator = cell.description.empty() ? ' ' : '\b';
            frame.cells.push_back(std::move(cell));
        }
    }
    MenuCell pseudo;
    pseudo.caption = "pseudo-features";
    // Entry 0 is passed over. The index is kept in itemByte because MenuItemId numbers these items
    // by it and not by the term's number.
    for (int i = 1; i < PseudoFeatureCount; ++i) {
        EL* term = PseudoFeatureArray ? PseudoFeatureArray[i] : nullptr;
        if (!term)
            continue;
        MenuItemCell item;
        item.term = term;
        item.text = name_of(term);
        // MenuItemAny on an item that has a term is what marks it as a pseudo-feature for
        // MenuItemId.
        item.flags = MenuItemAny | MenuItemOffered;
        item.itemByte = static_cast<std::uint8_t>(i);
        pseudo.items.push_back(std::move(item));
    }
    MenuItemCell any;
    any.text = "< any >";
    any.flags = MenuItemAny | MenuItemHas;
    pseudo.items.push_back(std::move(any));
    frame.cells.push_back(std::move(pseudo));
}

} // namespace

// False without a selected element, so a node known only by its label counts as not exact.
bool SelectedEquality(const EditableNode* node)
{
    return node->selectedElement && (node->selectedElement->formFlags & WildFormExact);
}

// The order of the tests matters: negated wins over held, and both over offered. An offered item
// gives 3 only with MenuItemCurrent and without MenuItemAny, otherwise 0; one neither held nor
// offered gives 4.
int ItemCheckState(std::uint8_t flags)
{
    if (flags & MenuItemNegated)
        return 2;
    if (flags & MenuItemHas)
        return 1;
    if (!(flags & MenuItemOffered))
        return 4;
    if (!(flags & MenuItemCurrent) || (flags & MenuItemAny))
        return 0;
    return 3;
}

// The caller owns the result and hands it back through FreeMenuFrames.
NodeMenuFrames* BuildNodeMenuFrames(EditableNode* node)
{
    auto* frames = new NodeMenuFrames;
    frames->frames[0].cells.push_back(term_cell(node, 0));
    frames->frames[1].cells.push_back(term_cell(node, 1));
    feature_cells(node, frames->frames[2]);
    // The term test is needed because "< any >" items can carry MenuItemHas too; only a real
    // feature, held or negated, sets the flag.
    for (const MenuCell& cell : frames->frames[2].cells)
        for (const MenuItemCell& item : cell.items)
            frames->clearFlag =
                frames->clearFlag || (item.term && (item.flags & (MenuItemHas | MenuItemNegated)));
    return frames;
}

// Nulling the caller's pointer makes a second call harmless.
void FreeMenuFrames(NodeMenuFrames*& frames)
{
    delete frames;
    frames = nullptr;
}

int MenuItemId(int frame, const MenuItemCell& item)
{
    // Items without a term are told apart by their flags. In the function and category ranges "<
    // any >" takes base + 1 and terms start at base + 2, so a term numbered 0 does not collide
    // with it.
    if (!item.term) {
        if (item.flags & MenuItemSeparator)
            return 0;
        if (frame == 0 && (item.flags & MenuItemAny))
            return FunctionMenuBase + 1;
        if (frame == 1 && (item.flags & MenuItemAny))
            return CategoryMenuBase + 1;
        if (item.flags & MenuItemAny)
            return FeatureAnyMenuId;
        return ItemByteMenuBase + item.itemByte;
    }
    const int number = static_cast<int>(item.term->number);
    switch (frame) {
        case 0: return FunctionMenuBase + 2 + number;
        case 1: return CategoryMenuBase + 2 + number;
        default:
            if (item.flags & MenuItemAny) // a pseudo-feature
                return PseudoFeatureMenuBase + item.itemByte;
            return FeatureMenuBase + 1 + number;
    }
}

bool DescriptionBuilder::Append(const char* name, bool negated, bool conjunction, bool)
{
    std::string& part = negated ? negated_ : text_;
    // Both parts share a budget of 60 characters, with 3 set aside for the longest joiner. With 50
    // used, a name of 7 still fits and one of 8 is refused, leaving the text unchanged.
    if (text_.size() + negated_.size() + std::strlen(name) + 3 > 2 * kSoftLimit)
        return false;
    if (!part.empty())
        part += conjunction ? " & " : " ";
    part += name;
    return true;
}

std::string DescriptionBuilder::Finish()
{
    std::string out = text_;
    // Held "a b" and negated "c" give "a b but not c"; with nothing held it is "not c".
    if (!negated_.empty())
        out += (out.empty() ? "not " : " but not ") + negated_;
    while (!out.empty() && (out.back() == ',' || out.back() == ';'))
        out.pop_back();
    if (out.size() > kSoftLimit) {
        // Cuts at the last space at or before position 27, so that with the dots the result stays
        // within 30. With spaces at 10, 25 and 29 it keeps 25 characters; without a usable space
        // it cuts at 27, inside a name.
        const std::size_t cut = out.rfind(' ', kSoftLimit - 3);
        out = out.substr(0, cut == std::string::npos ? kSoftLimit - 3 : cut) + "...";
    }
    // Emptied so that the builder can start on another description.
    text_.clear();
    negated_.clear();
    return out;
}
