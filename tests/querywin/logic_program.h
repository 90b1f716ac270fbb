// logic_program.h: the program with its query windows' logic panels as the
// program installs them and the logic area shown, with small builders of
// queries of selection leaves and their one-line text spelled out.
#pragma once

#include "query_window_program.h"

#include "querywin/logic_panel.h"

#include <string>
#include <utility>
#include <vector>

inline CQUERY* L(const char* label) { return SelectionLeaf(label); }
inline CQUERY* And(std::vector<CQUERY*> children) { return JoinLeaves(std::move(children), true); }
inline CQUERY* Or(std::vector<CQUERY*> children) { return JoinLeaves(std::move(children), false); }

// The query's one-line text with its glyphs as "and", "or" and "not ".
inline std::string Text(const CQUERY* query)
{
    if (!query)
        return "(none)";
    std::string buffer(1024, '\0');
    ExpressionBuffer = buffer.data();
    ExpressionBufferSize = buffer.size();
    ExpressionLengthLimit = buffer.size() - 8;
    query->AppendExpressionText(1);
    ExpressionBuffer = nullptr;
    ExpressionBufferSize = 0;
    std::string text;
    for (char c : std::string(buffer.c_str())) {
        switch (static_cast<unsigned char>(c)) {
            case 0x8C: text += "and"; break;
            case 0x8D: text += "or"; break;
            case 0x80: text += "not "; break;
            default: text += c;
        }
    }
    return text;
}

class LogicWindowProgram : public QueryWindowProgram {
protected:
    void SetUp() override
    {
        ShellServices services = InstalledShellServices();
        services.procedures.CQueryV = CQueryVWndProc;
        SetShellServices(services);
        InstallLogicDiagramServices();
        DisplayOptions |= ShowLogicAreaOption;
        QueryWindowProgram::SetUp();
    }
    static HWND LeftPanel(HWND window) { return State(window)->logicPanels[0]; }
};
