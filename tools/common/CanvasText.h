#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// The framework's XML object form of one canvas as a whole document: the XML declaration, the "OrvelStruct" root,
// and the canvas's dictionary holding its pixels as a zipped data block ("ZIP." text), its height, repHint and width.
std::string canvasXmlText(int width, int height, const std::vector<uint32_t>& pixels);

} // namespace art
