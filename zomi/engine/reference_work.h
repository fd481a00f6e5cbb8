// The work that depends on the reference picture alone, for an engine's held reference.
#pragma once

#include "factors/compute_factors.h"
