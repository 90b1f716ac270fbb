// corpus_summary.h: one line on standard output saying what the start-up
// loaded (corpus, grammar, character sets, variables, indexes, editing, the
// own screen font), for whoever started the program from a terminal.
#pragma once

void PrintCorpusSummary();
