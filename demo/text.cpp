/*
 * Counts and cuts UTF-8 text by looking only for the bytes that begin a character; the bytes are
 * not checked for validity.
 */
#include "text.h"

namespace demo {

namespace {
// A byte that goes on a character begun before it.
bool continues(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
} // namespace

std::size_t characters(std::string_view utf8) {
    std::size_t count = 0;
    for (char byte : utf8)
        count += continues(byte) ? 0 : 1;
    return count;
}

std::string firstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t end = 0, seen = 0;
    while (end < utf8.size()) {
        // Stops at the first byte of the character after the last wanted one: two characters of
        // "éab" end at byte 3, giving "éa".
        if (!continues(utf8[end]) && seen++ == count)
            break;
        ++end;
    }
    return std::string(utf8.substr(0, end));
}

std::string lastCharacters(std::string_view utf8, std::size_t count) {
    std::size_t begin = utf8.size(), seen = 0;
    while (begin > 0 && seen < count) {
        --begin;
        if (!continues(utf8[begin]))
            ++seen;
    }
    return std::string(utf8.substr(begin));
}

} // namespace demo
