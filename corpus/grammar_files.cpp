// grammar_files.cpp: the grammar files read in their fixed order.
#include "corpus/grammar_files.h"

#include "core/data_file.h"
#include "core/name_index.h"
#include "core/pool.h"
#include "corpus/entities.h"
#include "corpus/grammar_links.h"
#include "corpus/grammar_services.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/label_codes.h"
#include "corpus/tree_cache.h"

namespace {

// Opens a required grammar file (ending the program when it is missing).
std::FILE* open_required(const char* name) { return OpenDataFile(name, true); }

// Reads a plain term list from an open file into a new head of class Term.
template <class Term>
Term* read_list(const char* name, int& counter)
{
    std::FILE* file = open_required(name);
    // EL's operator new answers null instead of throwing, so the head is tested before use;
    // without one the counter stays as it was.
    auto* head = new Term;
    if (head)
        head->ReadList(file, counter, ',');
    CloseDataFile();
    return head;
}

EL* last_term(EL* first)
{
    EL* term = first;
    while (term && term->next)
        term = term->next;
    return term;
}

// Frees only the block of pointers; the terms belong to the lists and are freed there.
template <class Term>
void free_array(Term**& array)
{
    FreeBlock(array);
    array = nullptr;
}

void free_index(NameIndex*& index)
{
    if (!index)
        return;
    NameIndex::Clear(index);
    NameIndex::Delete(index);
    index = nullptr;
}

} // namespace

void ReadGrammarFiles(const char* dataFolder, const char* supportFolder)
{
    // The function list doubles as the mark that a grammar is loaded, which is why FreeGrammarData
    // must set it back to null.
    if (FunctionList)
        return;
    DataFolderPrefix = dataFolder;

    int counter = 0;
    FunctionList = read_list<EL>("func.dat", counter);
    FunctionCount = counter;
    counter = 0;
    CategoryList = read_list<CAT>("cat.dat", counter);
    CategoryCount = counter;
    // Both last terms must be known before the LinkTermToAll calls below.
    LastFunction = last_term(FunctionList);
    LastCategory = static_cast<CAT*>(last_term(CategoryList));

    ReadCatFreqFile(open_required("catfreq.dat"));
    CloseDataFile();
    ReadLinkFile(open_required("link.dat"));
    CloseDataFile();
    // This comes after link.dat because LinkTermToAll skips pairs that are linked already, so
    // flags given in the file survive. The second call likewise skips the pair of the two last
    // terms, which the first has just linked.
    LinkTermToAll(FunctionList, LastCategory);
    LinkTermToAll(CategoryList, LastFunction);

    // The counter runs on through the next three lists, so each count is a difference: with 40
    // features, 10 classes and 5 pseudo-features it reads 40, 50 and 55, giving 50 - 40 = 10 and
    // 55 - 40 - 10 = 5.
    counter = 0;
    FeatureList = read_list<EL>("feat.dat", counter);
    FeatureCount = counter;
    ClassList = read_list<FCLASS>("class.dat", counter);
    ClassCount = counter - FeatureCount;
    PseudoFeatureList = read_list<EL>("pfeat.dat", counter);
    PseudoFeatureCount = counter - FeatureCount - ClassCount;
    SetGrammarIds();

    ReadClassNameFile(open_required("classnam.dat"), 0);
    CloseDataFile();
    // Marks slot cells that classnam.dat has just made, so it cannot be read first.
    ReadClassNameFile(open_required("parsfilt.dat"), 1);
    CloseDataFile();
    ReadFeatLinkFile(open_required("featlink.dat"));
    CloseDataFile();
    // Compares the members of the classes, which featlink.dat has only now filled in.
    LinkNestedFeatureClasses();

    DataFolderPrefix = supportFolder;
    counter = 0;
    EntityList = read_list<EL>("sgmlfil3.dat", counter);
    NumberEntityList();
    BuildEntityNameTree();

    FunctionArray = MakeTermArray(FunctionList);
    CategoryArray = MakeTermArray(CategoryList);
    FeatureArray = MakeTermArray(FeatureList);
    ClassArray = MakeTermArray(ClassList);
    PseudoFeatureArray = MakeTermArray(PseudoFeatureList);
    FunctionIndex = BuildTermNameIndex(FunctionList);
    CategoryIndex = BuildTermNameIndex<EL>(CategoryList);
    FeatureIndex = BuildTermNameIndex(FeatureList);
    ClassIndex = BuildTermNameIndex<EL>(ClassList);
    InstallGrammarServices();
    // Index keys code label ids in one byte each: tell the user now when this
    // grammar's ids do not fit, rather than making wrong keys later.
    CheckLabelCodeRange();

    DataFolderPrefix = nullptr;
    // SetGrammarIds moved the generation on before the arrays and indexes existed; moving it again
    // makes anything worked out in between count as stale.
    ++GrammarGeneration;
}

void FreeGrammarData()
{
    // Trees handed to the tree cache are read with the grammar they were handed under.
    SettlePendingTrees();
    CloseDataFile();
    // The core's hooks answer from grammar data, so they are taken out before that data is freed.
    ReleaseGrammarServices();
    FreeTermList(FunctionList);
    FreeCategoryList(CategoryList);
    FreeTermList(FeatureList);
    FreeClassList(ClassList);
    FreeTermList(PseudoFeatureList);
    FunctionList = nullptr;
    CategoryList = nullptr;
    FeatureList = nullptr;
    ClassList = nullptr;
    PseudoFeatureList = nullptr;
    LastFunction = nullptr;
    LastCategory = nullptr;

    free_index(FunctionIndex);
    free_index(CategoryIndex);
    free_index(FeatureIndex);
    free_index(ClassIndex);
    FreeEntities();

    free_array(FunctionArray);
    free_array(CategoryArray);
    free_array(FeatureArray);
    free_array(ClassArray);
    free_array(PseudoFeatureArray);
    FunctionCount = CategoryCount = FeatureCount = ClassCount = PseudoFeatureCount = 0;
    MaxSlotCount = 0;
    // Also moves GrammarGeneration on, so results kept from the freed grammar are seen to be out
    // of date.
    ResetGrammarIds();
    DataFolderPrefix = nullptr;
}
