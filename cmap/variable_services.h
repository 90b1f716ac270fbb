// variable_services.h: installs the variables of the corpus map as the
// services of the layers below: loading the corpus reads them and a
// reference "NAME = VALUE" finds the value's sentences (corpus store); a
// variable leaf's selection and a map leaf's row give their sentences, and
// two variable leaves compare their selections (query engine).
#pragma once

// Installs them; RemoveVariableServices puts the defaults back.
void InstallVariableServices();
void RemoveVariableServices();
// The part of them the shell's Variable dialog reads (both called by the two above).
void InstallVariableListServices();
void RemoveVariableListServices();

// Reads the variables of a corpus from its variables folder as the corpus
// loader reads them, without the rest of the corpus: "HEADER.VAR", the text
// information "TEXTINFO.TIO" and the value tables from "HEADER.SSO". The
// corpus description must have been read. False when a file is missing
// (what was read stays, for FreeVariablesFolder).
bool LoadVariablesFolder(const char* folder);
// Frees what LoadVariablesFolder read.
void FreeVariablesFolder();
