// The kinds of hardware description, for the database's users; defined with the kinds'
// directories.
#pragma once
#include "pxipaths/tDeviceKind.h"
