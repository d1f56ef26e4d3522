#pragma once

#include <string>

namespace artsheet {

// Every built-in image by id, pass chains tinted, in the normal and the inverted scheme.
bool writeContactSheet(const std::string& path);

} // namespace artsheet
