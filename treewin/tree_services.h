// tree_services.h: what the tree drawings offer the layers below them: the
// query engine's font variants, colours and descriptions of node formulas,
// its fragment pictures, and the corpus store's view of a drawn node's flags.
#pragma once

// Installs them all (the program's start-up; tests that draw trees).
void InstallTreeDrawingServices();
