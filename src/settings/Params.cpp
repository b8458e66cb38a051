/*
 * Defines the two process-wide objects that hold the settings in memory.
 */
#include "settings/Params.h"

TParams Params;
QString IniFileName;
