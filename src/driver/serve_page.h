// The page of `velbrick --serve`: one HTML document with its script and style.
#pragma once

#include <string_view>

namespace driver {

std::string_view ServePage();

}  // namespace driver
