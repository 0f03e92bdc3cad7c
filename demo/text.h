#pragma once
// Lengths of texts as people count them: in characters (Unicode code points of
// UTF-8), never in bytes, so that "ééééé" is five characters and not ten.

#include <cstddef>
#include <string>
#include <string_view>

namespace demo {

std::size_t characters(std::string_view utf8);
// The first `count` characters, never cutting one in two.
std::string firstCharacters(std::string_view utf8, std::size_t count);
// The last `count` characters.
std::string lastCharacters(std::string_view utf8, std::size_t count);

} // namespace demo
