// The SMBIOS block builder moved to tests/support/; this name stays until every include uses that.
#pragma once
#include "support/smbiosTableBuilder.h"
