#include "Params.h"

TParams Params;
QString IniFileName;
QString LangFile;
