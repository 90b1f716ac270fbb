// dialog_sink.h: the text sink. Text writers of other parts of the program
// (the tree writers, the corpus chooser) write lines into the pending line
// of the sink dialog; each flushed line becomes an entry of its list 12.
#pragma once

#include "platform/win_handles.h"

class Box;

// Empties the dialog's pending line; the dialog window becomes the
// OwnerWindow and the dialog the SinkDialog; its control 12 becomes the
// CurrentList and gets the program's text font.
void BindDialogTextSink(Box* dialog, HWND window);
// Appends text to the sink dialog's pending line (plain or display coded by
// SinkPlainText), cut where the line is full. Nothing without a sink.
void AppendSinkText(const char* text);
// Adds the pending line as a new last entry of CurrentList with the
// pending item data, raising TabColumnWidths[c] to the width of column c
// plus 2 where that is wider; then clears the line and its data.
void FlushSinkLineToList(Box* dialog);
