// variables_step.h: the builder's variables step: the variables file and the
// values the texts and speakers give become the variable header
// "HEADER.VAR" with its value sets "HEADER.SSO" and "header.SSI".
#pragma once

#include "tools/build_corpus/corpus_builder.h"

#include <string>

namespace build {

// The step for the variables file at `path`. A value a text or speaker
// names that its variable does not have (or not as a value without values
// below it) is a fault of that text.
BuildStep MakeVariablesStep(const std::string& path);

} // namespace build
