// services.h: everything the core needs from the layers above it, in one place.
//
// The core links without corpus, query, shell or the windows (the build links
// each folder only with the folders below it). What it needs from them comes
// through the hooks and values below, which the layer that owns the answer
// installs: the shell at start-up, the grammar store (corpus) when it reads a
// grammar and again when it frees it, the pattern engine (query) when it reads
// the predefined sets, the editors when they open. A test installs its own
// double over any of them. Until one is installed, each default below stands
// in: it never blocks, needs no window and answers as if nothing were loaded.
//
// The behaviour behind each hook lives with the part of the core that uses it
// (named beside each group); only the declarations are gathered here.
#pragma once

#include <cstdint>

class ABSTREE;
struct UndoRecord;
struct TreeUndoOutput;

// ---------------------------------------------------------------------------
// From the shell (core/services.cpp).

// The error box: shows `text` under `title` and returns when the user has closed
// it. `fatal` is set after an allocation failure: the box then offers only
// Cancel. Default: title and text are written to standard error.
using ErrorBoxService = void (*)(const char* title, const char* text, bool fatal);
// Installs a service (nullptr restores the default) and returns the one it replaces.
ErrorBoxService SetErrorBoxService(ErrorBoxService service);
void RunErrorBox(const char* title, const char* text, bool fatal);

// The string table, as LoadString reads it: copies the text of `id` into
// `buffer` (at most size - 1 characters, always terminated) and answers its
// length; 0 and an empty buffer when there is no such string. Default: the
// program's own string table.
using StringTableService = int (*)(unsigned id, char* buffer, int size);
StringTableService SetStringTableService(StringTableService service);
int LoadTableString(unsigned id, char* buffer, int size);

// Posts WM_COMMAND `command` to the frame window. Default: there is no frame, so
// nothing is posted.
using FrameCommandService = void (*)(unsigned command);
FrameCommandService SetFrameCommandService(FrameCommandService service);
void PostFrameCommand(unsigned command);

// ---------------------------------------------------------------------------
// From the grammar store (corpus installs all of these in one call when it has
// read a grammar, and puts the defaults back when it frees it).

// The entity list, for the character set's entity references
// (core/charset_entities.cpp). Each lookup takes the name of a reference and
// tries it exactly, then, with `ignoreCase`, ignoring the case of ASCII letters.
// value: a decimal byte value ("233"), or "n" and the entity number ("n6");
// null when there is no such entity. alias: alias `index` as listed in the file
// ("accent", "ligature"), null when none. aliasCount: the number of those
// aliases, 0 when there is no such entity. Default: no entity at all.
struct EntityLookups {
    const char* (*value)(const char* name, bool ignoreCase);
    const char* (*alias)(const char* name, bool ignoreCase, int index);
    int (*aliasCount)(const char* name, bool ignoreCase);
};
// Installs the lookups (null, or one with a null member, restores the default)
// and returns those it replaces.
EntityLookups SetEntityLookups(const EntityLookups* lookups);

// The extended letter ranges (core/charset.cpp): the upper-case Greek letters
// from the entity "Alpha" to the entity "Zeta", the lower-case ones from
// "alpha" on, in the same order and number. Each holds an entity number + 256,
// as the entity numbering records it; 0 while no entity list is loaded (then no
// code from 256 on is a letter or changes case). The grammar store sets them
// when it numbers its entities.
extern int ExtendedUpperFirst;
extern int ExtendedUpperLast;
extern int ExtendedLowerFirst;

// What the feature sets need of the loaded grammar (core/pseudo_features.cpp).
struct FeatureSetGrammar {
    // Bits of a set of label ids: the largest of the function, category and
    // feature counts plus 4.
    std::uint32_t idSetBits = 258;
    // One more than the largest id of a feature-context term: features,
    // classes and pseudo-features together, plus one.
    std::uint32_t termIdBits = 0;
    // K, the number of pseudo-features.
    int pseudoFeatureCount = 0;
    // The name of pseudo-feature v (0 to K - 1); none, or none for a v, gives "".
    const char* (*pseudoFeatureName)(int v) = nullptr;
};
// Installs the grammar's sizes and makes AllowedCombinationSet for them.
// A grammar of more than MaxSummaryPseudoFeatures pseudo-features is
// installed with that many (the summaries have room for no more); false then.
bool InstallFeatureSetGrammar(const FeatureSetGrammar& grammar);
// Back to the state before any grammar: AllowedCombinationSet freed, the summary cleared.
void ResetFeatureSetGrammar();
const FeatureSetGrammar& InstalledFeatureSetGrammar();

// The grammar's figures the key order needs (core/sort_keys.cpp). Default:
// none, both 0.
struct KeyOrderGrammar {
    int pseudoFeatureCount; // K
    int maxSlotCount;       // M, the most class slots of any category
};
using KeyOrderGrammarHook = KeyOrderGrammar (*)();
// Installs the hook (null: none) and returns the one it replaces.
KeyOrderGrammarHook SetKeyOrderGrammarHook(KeyOrderGrammarHook hook);

// ---------------------------------------------------------------------------
// From the pattern engine (query), once it has read the predefined sets.

// The predefined character sets of the wildcard patterns, for entity references
// in patterns (core/charset_entities.cpp): the key letter of the set of this
// name, or 0. Default: no name is a set.
using PredefSetLookup = int (*)(const char* name);
// Installs the lookup (null restores the default) and returns the one it
// replaces (null for the default).
PredefSetLookup SetPredefSetLookup(PredefSetLookup lookup);

// ---------------------------------------------------------------------------
// From the editors (core/undo_record.cpp).

// The editors' side of undo, installed by the layers that own them; a hook
// left none skips that part (the core does what it can alone: see
// undo_record.h).
struct UndoServices {
    // Tree editor: the undo action of a record of ops 0 to 22 (ops 3 and 19
    // are done here), and the release of its nodes and words.
    void (*applyTreeOp)(const UndoRecord& record, TreeUndoOutput& out) = nullptr;
    void (*deleteEditableNode)(void* node) = nullptr;
    void (*freeWord)(void* word) = nullptr; // what a word record owns
    // Logic editor: op 34 refreshes the query's linked window, op 36 removes
    // a group keeping its children (the new root), op 37 unlinks and deletes.
    // (Ops 39 and 40, the negation and connective bits, the core undoes alone.)
    void (*refreshLinkedWindow)(ABSTREE* node) = nullptr;
    ABSTREE* (*removeNodeKeepChildren)(ABSTREE* node) = nullptr;
    void (*unlinkAndDelete)(ABSTREE* node) = nullptr;
    // Unregisters a query tree's leaves from the result registry before the
    // tree is deleted.
    void (*unregisterLeaves)(ABSTREE* query) = nullptr;
    // For one old logic record's node: -1 when its result's hit set was
    // already released (the trim stops), 1 when it released it now, else 0.
    int (*releaseResultSet)(ABSTREE* node) = nullptr;
    // Column table: the undo action of ops 45 to 50 on the map window, and the
    // release of a saved derived-column record (default: a plain pool block).
    void (*applyTableOp)(const UndoRecord& record, void* mapWindow) = nullptr;
    void (*freeDerivedColumn)(void* record) = nullptr;
};
extern UndoServices UndoHooks;
