// Fuzz target: a file name from the service made safe to create here, and the
// numbered names tried when it is taken.
//
// The input is the name as UTF-8 (invalid sequences included). Whatever it is,
// the clean name is not empty, not "." or "..", holds no separator, reserved or
// control character, fits in 255 bytes of UTF-8 and is whole characters; so are
// its numbered forms.

#include "ui/file_names.h"

#include <cstddef>
#include <cstdint>

namespace {

bool safe(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.toUtf8().size() > maxFileNameBytes)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || QStringView(u"<>:\"/\\|?*").contains(QChar(u)))
            return false;
    }
    // Never the first half of a pair cut off from its second.
    return !name.back().isHighSurrogate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString clean = cleanFileName(name);
    if (!safe(clean))
        __builtin_trap();
    for (int n : {1, 12, 9999})
        if (!safe(numberedFileName(clean, n)))
            __builtin_trap();
    return 0;
}
