/*
 * Supplies the version of the utility library as fixed text.
 */
#include "VtlVersion.h"

std::string Vtl::getVersion() { return "0.0.1-2310"; }
