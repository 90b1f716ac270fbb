// index_stage_services.h: connecting the matcher's index stage to the corpus
// indexes. The start-up calls it once the indexes are open.
#pragma once

// Installs the corpus indexes' lookups as the index stage's services.
void ConnectIndexStage();
