// term_grammar_fixture.h: test fixtures that load a grammar (the sample's or the
// tiny one in tests/data) and free it again, with helpers to find its terms.
#pragma once

#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TermGrammarFixture : public ::testing::Test {
protected:
    explicit TermGrammarFixture(std::string folder) : folder_(std::move(folder)) {}
    void SetUp() override
    {
        ReadGrammarFiles(folder_.c_str(), folder_.c_str());
        ASSERT_NE(FunctionList, nullptr) << folder_;
        ASSERT_TRUE(errors_.texts().empty()) << errors_.texts().front();
    }
    void TearDown() override { FreeGrammarData(); }

    static EL* function(const char* name) { return FindTermByName(FunctionList, name); }
    static CAT* category(const char* name) { return static_cast<CAT*>(FindTermByName(CategoryList, name)); }
    static EL* feature(const char* name) { return FindTermByName(FeatureList, name); }
    static FCLASS* feature_class(const char* name)
    {
        return static_cast<FCLASS*>(FindTermByName(ClassList, name));
    }

    // A list of cells for the terms, in the order given, with the flags.
    static TermCell* list_of(std::initializer_list<EL*> terms, std::uint8_t flags = 0)
    {
        TermCell* head = nullptr;
        TermCell** tail = &head;
        for (EL* term : terms) {
            TermCell* cell = NewTermCell(term);
            cell->flag = flags;
            *tail = cell;
            tail = &cell->next;
        }
        return head;
    }
    // The identifiers of a list's terms, "~" before a negated cell and "!" before a class cell.
    static std::vector<std::string> names_of(const TermCell* list)
    {
        std::vector<std::string> names;
        for (; list; list = list->next) {
            std::string name;
            if (list->flag & TermCellNegated)
                name += "~";
            if (list->flag & TermCellClass)
                name += "!";
            names.push_back(name + (list->value ? list->value->identifier : "(none)"));
        }
        return names;
    }

    ErrorServiceDouble errors_;

private:
    std::string folder_;
};

class SampleTermGrammar : public TermGrammarFixture {
protected:
    SampleTermGrammar() : TermGrammarFixture(VORLAN_SOURCE_DIR "/sample/kavdata") {}
};

// Three functions, three categories, four features, two classes, five pseudo-features.
class TinyTermGrammar : public TermGrammarFixture {
protected:
    TinyTermGrammar() : TermGrammarFixture(VORLAN_TEST_DATA "/grammar/tiny") {}
};
