#pragma once

// The preference store moved to core; this name stays until every branch includes it there.
#include "core/Preferences.h"
