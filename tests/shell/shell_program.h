// shell_program.h: what the shell's window tests share: the program started
// headless on a copy of the sample corpus (in a temporary current folder)
// and taken down again at the end, and a document class whose windows
// answer the kind they are given and log what they receive.
#pragma once

#include "platform/mdi.h"
#include "support/headless_test.h"
#include "support/temp_folder.h"

#include <functional>
#include <string>
#include <vector>

// A document of the test class: answers KindQueryMessage with its kind and
// WM_QUERYENDSESSION with `mayClose`; every message is logged.
struct TestDocument {
    int kind = 0;
    bool mayClose = true;
};
inline constexpr const char* kTestDocumentClass = "ShellTestDocument";
void RegisterTestDocumentClass();
// A document of the frame's client (the frame's own creation path).
HWND CreateTestDocument(HWND client, int kind, const char* title = "Document");
TestDocument* TestDocumentState(HWND window);

// The messages test documents received, in order.
struct DocumentMessage {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
std::vector<DocumentMessage>& DocumentMessages();

class ShellProgram : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program on the corpus copy; false when the sample corpus is
    // not built.
    bool Start();
    // Shuts the program down (once).
    void Stop();
    // Dispatches what the queue holds.
    void Pump();
    // Runs the program's own loop (its keys, its dialogs) until it would wait.
    void RunLoopUntilIdle();
    bool started() const { return started_; }
    const std::filesystem::path& corpus() const { return corpus_; }

    TempFolder cwd_{TempFolder::Enter::Yes};
    std::filesystem::path corpus_ = cwd_.path() / "corpus";

private:
    bool started_ = false;
};
