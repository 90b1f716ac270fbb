// variable_services.h: installs the variables of the corpus map as the
// services of the layers below: loading the corpus reads them and a
// reference "NAME = VALUE" finds the value's sentences (corpus store); a
// variable leaf's selection and a map leaf's row give their sentences, and
// two variable leaves compare their selections (query engine).
#pragma once

// Installs them; RemoveVariableServices puts the defaults back.
void InstallVariableServices();
void RemoveVariableServices();
