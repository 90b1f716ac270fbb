// grammar_services.h: what the grammar store hands down to the core once a
// grammar is read: the entity lookups of the character set, the figures of the
// key order and the sizes of the feature sets (all declared in core/services.h).
#pragma once

// Installs the loaded grammar's services in the core; the ones in place before
// are kept and put back by ReleaseGrammarServices.
void InstallGrammarServices();
// Forgets the grammar's feature-set sizes and puts back the services in place
// before InstallGrammarServices.
void ReleaseGrammarServices();
