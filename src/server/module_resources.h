#pragma once
// The one resource table of the module: the tables that its parts compile in, joined.
#include "platform/system/resources.h"

// The joined table, built on first use; its entries point into the parts' own byte arrays.
// nullptr when memory runs out.
const platform::ResourceEntry* ModuleResources();
