// The reference reader and its document, for tests that compare the engine with it.
#pragma once
#include "support/iniReference/iniReader.h"
#include "support/iniReference/tIniDocument.h"
