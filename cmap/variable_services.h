// variable_services.h: installs the variables of the corpus map as the
// corpus store's variable services, so that loading the corpus reads them
// and a reference "NAME = VALUE" finds the value's sentences.
#pragma once

// Installs them; RemoveVariableServices puts the defaults back.
void InstallVariableServices();
void RemoveVariableServices();
