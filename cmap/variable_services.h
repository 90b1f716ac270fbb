// variable_services.h: installs the variables of the corpus map as the
// corpus store's variable services, so that loading the corpus reads them.
#pragma once

// Installs them; returns nothing, the defaults stand back with
// RemoveVariableServices.
void InstallVariableServices();
void RemoveVariableServices();
