// services.cpp: the installed upward services of the corpus store and their stand-ins.
#include "corpus/services.h"

#include "core/pool.h"

namespace {

std::uint8_t no_editable_flags(const TreeNode*) { return 0; }

EditableNodeFlagsService g_editable_flags = no_editable_flags;

void drop_token(const LayoutToken& token)
{
    // A token with `owned` set hands its text over to the receiver, so dropping it without this
    // free would leak the block; other texts are left alone.
    if (token.owned)
        FreeBlock(const_cast<char*>(token.text));
}

LayoutTokenService g_layout_token = drop_token;

template <typename Hook>
Hook replace(Hook& slot, Hook service, Hook fallback)
{
    Hook old = slot;
    slot = service ? service : fallback;
    return old;
}

} // namespace

EditableNodeFlagsService SetEditableNodeFlagsService(EditableNodeFlagsService service)
{
    return replace(g_editable_flags, service, &no_editable_flags);
}

std::uint8_t EditableNodeFlags(const TreeNode* node) { return g_editable_flags(node); }

namespace {
bool shift_not_held() { return false; }
ShiftKeyDownService g_shift_key = shift_not_held;
} // namespace

ShiftKeyDownService SetShiftKeyDownService(ShiftKeyDownService service)
{
    return replace(g_shift_key, service, &shift_not_held);
}

bool ShiftKeyDown() { return g_shift_key(); }

TextViewOptionSet TextViewOptions;

LayoutTokenService SetLayoutTokenService(LayoutTokenService service)
{
    return replace(g_layout_token, service, &drop_token);
}

void AddLayoutToken(const LayoutToken& token) { g_layout_token(token); }

namespace {
TextSinkDialogService g_sink_dialog;
} // namespace

TextSinkDialogService SetTextSinkDialogService(TextSinkDialogService service)
{
    TextSinkDialogService old = g_sink_dialog;
    g_sink_dialog = service;
    return old;
}

char* TextSinkDialogLine() { return g_sink_dialog.pendingLine ? g_sink_dialog.pendingLine() : nullptr; }

void FlushSinkLineToList()
{
    if (g_sink_dialog.flushLine)
        g_sink_dialog.flushLine();
}

namespace {
HitSetChunk* no_variable_set(const char*, std::uint32_t& count)
{
    // The count is cleared as well, so a caller's uninitialised variable never goes with the null
    // set.
    count = 0;
    return nullptr;
}
VariableReferenceService g_variable_reference = no_variable_set;
} // namespace

VariableReferenceService SetVariableReferenceService(VariableReferenceService service)
{
    return replace(g_variable_reference, service, &no_variable_set);
}

HitSetChunk* VariableReferenceHits(const char* reference, std::uint32_t& count)
{
    return g_variable_reference(reference, count);
}

namespace {
SoundRecordingService g_recordings;
} // namespace

SoundRecordingService SetSoundRecordingService(SoundRecordingService service)
{
    SoundRecordingService old = g_recordings;
    g_recordings = service;
    return old;
}

void SentenceRecordingName(int text, int sentence, char* name, std::size_t size)
{
    if (!name || size == 0)
        return;
    // Emptied first, so the caller gets a valid string even when no service is installed or the
    // service writes nothing.
    name[0] = '\0';
    if (g_recordings.recordingName) {
        g_recordings.recordingName(text, sentence, name, size);
        // Ends a name that filled the buffer: with size 8, at most 7 characters remain. The
        // service must still keep within `size` itself.
        name[size - 1] = '\0';
    }
}

bool TextHasRecordings(int text)
{
    return g_recordings.textHasRecordings && g_recordings.textHasRecordings(text);
}

int PlayingRecordingText() { return g_recordings.playingText ? g_recordings.playingText() : -1; }

ABSTREE* VariablesTree = nullptr;

namespace {
VariableServices g_variables;
void no_audio_tables() {}
AudioTablesService g_audio_tables = no_audio_tables;
ScreenFontService g_screen_fonts;
TreeEditorLoadService g_tree_editor_load;

// There is no fallback here: installing a default-made struct clears the service, and a partly
// filled one leaves its other members null.
template <typename Services>
Services swap_services(Services& slot, Services services)
{
    Services old = slot;
    slot = services;
    return old;
}
} // namespace

VariableServices SetVariableServices(VariableServices services)
{
    return swap_services(g_variables, services);
}

const VariableServices& InstalledVariableServices() { return g_variables; }

AudioTablesService SetAudioTablesService(AudioTablesService service)
{
    return replace(g_audio_tables, service, &no_audio_tables);
}

void InitAudio() { g_audio_tables(); }

ScreenFontService SetScreenFontService(ScreenFontService service)
{
    return swap_services(g_screen_fonts, service);
}

const ScreenFontService& InstalledScreenFontService() { return g_screen_fonts; }

TreeEditorLoadService SetTreeEditorLoadService(TreeEditorLoadService service)
{
    return swap_services(g_tree_editor_load, service);
}

// The reference is to the live slot, so a later installation shows through it; copy the struct to
// keep the present one.
const TreeEditorLoadService& InstalledTreeEditorLoadService() { return g_tree_editor_load; }
