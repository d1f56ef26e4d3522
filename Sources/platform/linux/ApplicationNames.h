#pragma once

#include "core/String.h"

namespace orvel {

// The application's name and its maker's name ("Quillframe", "Tessaly"). The application
// object gives them once, before anything reads them; the data folders, the preference file
// and the crash journal are named after them. Both are empty until then.
void setApplicationNames(const String& application, const String& maker);
String applicationName();
String makerName();

} // namespace orvel
