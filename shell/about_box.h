// about_box.h: the start-up box and the About box, one dialog in three uses.
// When the frame is made it is the splash (on top, loading the corpus while
// it shows, closing itself after five seconds); with several corpora
// installed it grows a list of them and loads the one chosen when it
// closes; from the About command it is an ordinary About box.
#pragma once

#include "shell/dialog_box.h"

inline constexpr int AboutBoxTemplate = 103;
inline constexpr int LoadCorpusCommand = 150;
inline constexpr int AboutCommand = 540;
inline constexpr UINT_PTR SplashTimer = 54;
inline constexpr UINT SplashMilliseconds = 5000;
inline constexpr int StartHereHelpTopic = 902;

class AboutBox : public Box {
public:
    // The list of installed corpora is kept by the caller; count 0: no chooser.
    AboutBox(HWND owner, int splash, const char* const* names, int count);
    int TemplateId() override { return AboutBoxTemplate; }
    int HelpTopicId() const override { return StartHereHelpTopic; }
    INT_PTR DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void OnInitDialog(HWND window) override;
    void OnActionButton(HWND window) override;
    void OnTimer(HWND window, UINT_PTR id) override;
    void OnCancel(HWND window, int code) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message) override;

    int splash;
    UINT_PTR splashTimer = 0;
    HFONT titleFont = nullptr;
    HWND titleLines[2] = {}; // controls 14 and 15
    const char* const* corpusNames;
    int corpusCount;
};

// The steps of loading the corpus, in their order (defaults: the corpus
// store's own); tests replace them.
struct CorpusLoadingSteps {
    bool (*loaded)();           // the corpus-loaded flag
    void (*loadGrammarData)();  // corpus description, grammar, variables, text information
    void (*initAudio)();        // the sound indexes
    bool (*recordingsFolder)(); // a speech-recordings folder is configured
    void (*openCorpusIndexes)();
    void (*switchCorpusFolder)(int index);
};
extern CorpusLoadingSteps CorpusLoading;
CorpusLoadingSteps DefaultCorpusLoadingSteps();

// Loads the corpus unless it is loaded: the grammar data, the sound indexes,
// the speech buttons taken out of the main bar when no recordings folder is
// configured, the index files, and the main bar's title.
void LoadCorpusFromStartupBox();
// The start-up box over the frame being made, with the corpora installed
// below the current folder (none when there is only the current one).
void RunStartupBox(HWND frame);
// The About box of command 540.
void RunAboutBox(HWND owner);
