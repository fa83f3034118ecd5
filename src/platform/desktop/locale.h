#pragma once
// The user locale's number conventions.
#include "platform/system/types.h"

// The first unit of the user locale's decimal separator. It is read once, on first use, and
// kept for the life of the process; '.' when the locale gives none.
WCHAR DecimalSeparator();
