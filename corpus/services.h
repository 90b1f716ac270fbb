// services.h: what the corpus store needs from the layers above it.
//
// The store cannot include the windows that use it, so each service is a hook
// that the owning layer installs at start-up (and a test installs its double
// over). Until one is installed, the default stands in: it never blocks, needs
// no window and answers "nothing there".
#pragma once

#include "corpus/layout_token.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class ABSTREE;
class TreeNode;
struct HitSetChunk;

// The display flags byte of a node of a tree window's drawn tree (the tree
// windows' EditableNode); bit value 8 marks a selected node. Default: 0.
using EditableNodeFlagsService = std::uint8_t (*)(const TreeNode* node);
EditableNodeFlagsService SetEditableNodeFlagsService(EditableNodeFlagsService service);
std::uint8_t EditableNodeFlags(const TreeNode* node);
inline constexpr std::uint8_t EditableNodeSelected = 8;

// Whether the Shift key is held down now (the letter queries of the map
// windows collect features with it). Default: not held.
using ShiftKeyDownService = bool (*)();
ShiftKeyDownService SetShiftKeyDownService(ShiftKeyDownService service);
bool ShiftKeyDown();

// The display options of the text view being laid out, set by the view each
// time it begins a layout (before TreeNode::LayoutTreeText runs), bit for bit
// from the line layout's text flags, Show, focus and syntax bits.
struct TextViewOptionSet {
    bool showIgnored = false; // ignored words
    bool showPlus = false;    // "+" stretches
    bool showDigits = false;  // the digits of "[" stretches
    bool showEmptyWords = false;
    int textListLevels = 0;   // levels of text lists shown, 0 none
    int structureMode = 0;    // 4: labels follow the words; below 4: bracketed constituents
    int displayDistance = 15; // 1 to 15; 15 shows every level
    int labelOptions = 0;     // 1 function, 2 category, 4 features
};
extern TextViewOptionSet TextViewOptions;

// Each token of a sentence laid out for the text view goes to the line
// layout being filled (corpus/layout_token.h says what its fields mean).
// Default: tokens are dropped (owned texts freed).
using LayoutTokenService = void (*)(const LayoutToken& token);
LayoutTokenService SetLayoutTokenService(LayoutTokenService service);
void AddLayoutToken(const LayoutToken& token);

// The dialog bound as text sink, when one is: its pending line (300 bytes,
// zero-terminated) and the hand-over of that line to the dialog's list as a
// new item. Default: no dialog is bound (the line is none).
struct TextSinkDialogService {
    char* (*pendingLine)() = nullptr;
    void (*flushLine)() = nullptr;
};
TextSinkDialogService SetTextSinkDialogService(TextSinkDialogService service);
char* TextSinkDialogLine();
void FlushSinkLineToList();
inline constexpr int TextSinkLineSize = 300;

// The set a variable value holds, named by a reference "name = value" (the
// variable's name, one separator, "=", one separator, the value's name): a
// copy the caller owns, with its entry count. The variables of the corpus
// map install it. Default: none, count 0 (no variables are open).
using VariableReferenceService = HitSetChunk* (*)(const char* reference, std::uint32_t& count);
VariableReferenceService SetVariableReferenceService(VariableReferenceService service);
HitSetChunk* VariableReferenceHits(const char* reference, std::uint32_t& count);

// The sound recordings of the corpus, as the sound player knows them: the
// recording name of a sentence (written zero-terminated into the buffer, cut
// to its size; empty when the sentence has none), whether a text has
// recordings at all, and the number of the text being played (-1 when none).
// The sound player installs it. Default: no text has recordings.
struct SoundRecordingService {
    void (*recordingName)(int text, int sentence, char* name, std::size_t size) = nullptr;
    bool (*textHasRecordings)(int text) = nullptr;
    int (*playingText)() = nullptr;
};
SoundRecordingService SetSoundRecordingService(SoundRecordingService service);
void SentenceRecordingName(int text, int sentence, char* name, std::size_t size);
bool TextHasRecordings(int text);
int PlayingRecordingText();

// ---------------------------------------------------------------------------
// What the corpus loading at start-up and its release at exit need from above
// (corpus/corpus_loading.cpp).

// The tree of the corpus's sociolinguistic variables, made from
// "HEADER.VAR" at load (none without the file, or without the variables'
// service); its nodes are the variables' own class.
extern ABSTREE* VariablesTree;

// The variables and their statistics captions, as the corpus map keeps them:
// reading the variable header from an open file (making it the token
// stream, numbering the namesakes) into a new root; freeing that tree; the
// per-text value arrays hung on TextInfo for `variables` variables, filled
// from the open "HEADER.SSO" and freed; the captions of the statistics
// columns loaded from the string table. The corpus map installs it. Default:
// no variables are read, no captions loaded.
struct VariableServices {
    ABSTREE* (*readVariableTree)(std::FILE* file) = nullptr;
    void (*freeVariableTree)(ABSTREE* root) = nullptr;
    void (*allocTextValueArrays)(int variables) = nullptr;
    void (*loadVariableValueTables)(std::FILE* file) = nullptr;
    void (*freeTextValueArrays)() = nullptr;
    void (*loadStatCaptions)() = nullptr;
};
VariableServices SetVariableServices(VariableServices services);
const VariableServices& InstalledVariableServices();

// The sound indexes and recordings tables of the sound player, read when the
// corpus is loaded (after the grammar and variables, before the index files).
// Default: there are none.
using AudioTablesService = void (*)();
AudioTablesService SetAudioTablesService(AudioTablesService service);
void InitAudio();

// The screen fonts of the windows: `load` adds the program's own font file
// privately (answering whether it is present and is the symbol set) and
// makes the font records; `free` frees the records and removes the file.
// Default: no fonts, the own font absent.
struct ScreenFontService {
    bool (*load)() = nullptr;
    void (*free)() = nullptr;
};
ScreenFontService SetScreenFontService(ScreenFontService service);
const ScreenFontService& InstalledScreenFontService();

// The tree editor's part of loading: its drawing direction recomputed from
// the loaded TreeOrientation (`setTreeOrientation(-1)`), the top-tag sources
// opened with the indexes and closed at exit. Default: nothing to do.
struct TreeEditorLoadService {
    void (*setTreeOrientation)(int orientation) = nullptr;
    void (*openTopTagSources)() = nullptr;
    void (*closeTopTagSources)() = nullptr;
};
TreeEditorLoadService SetTreeEditorLoadService(TreeEditorLoadService service);
const TreeEditorLoadService& InstalledTreeEditorLoadService();
