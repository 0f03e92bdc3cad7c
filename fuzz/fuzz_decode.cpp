// Fuzz target: decoding an answer and reading it with every reader.
//
// The input is an answer's body. Whatever it holds, decoding ends (in time
// linear in its size) with a value or nothing, and every reader and the text
// form take any decoded value without failing, except the documented type
// error of `list` and `asList`.

#include "api/json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Every reader on every key of `record`, and on a few keys it does not have.
void readAll(const Record& record) {
    for (auto it = record.json().cbegin(); it != record.json().cend(); ++it) {
        const std::string& key = it.key();
        (void)record.s(key);
        (void)record.sn(key);
        (void)record.i(key);
        (void)record.b(key);
        (void)record.obj(key);
        (void)record.contains(key);
        try {
            (void)record.list(key);
        } catch (const JsonTypeError&) {
        }
    }
    for (const char* absent : {"", "data", "id", "\xff"}) {
        (void)record.s(absent);
        (void)record.i(absent);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Json> decoded =
        decodeJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!decoded)
        return 0;
    const JsonRef root(*decoded);
    (void)textOf(*root);
    (void)intOf(*root);
    const Record top = asMap(root);
    readAll(top);
    try {
        for (const Record& item : asList(root))
            readAll(item);
    } catch (const JsonTypeError&) {
    }
    // The records a page is most likely to read, one level down.
    for (auto it = top.json().cbegin(); it != top.json().cend(); ++it) {
        const JsonRef member = top.value(it.key());
        readAll(asMap(member));
        try {
            for (const Record& item : asList(member))
                readAll(item);
        } catch (const JsonTypeError&) {
        }
    }
    // A changed copy, as a page makes one.
    if (top.json().size() < 1000)
        (void)top.with("unread_notifications", 3).i("unread_notifications");
    return 0;
}
