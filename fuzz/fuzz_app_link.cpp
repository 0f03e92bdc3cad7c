// Fuzz target: an address handed to the program from outside (the command line,
// the desktop, a second start) read as an orlavi:// link.
//
// The input is the address as UTF-8 (invalid sequences included). Whatever it
// is, a link that reads holds only the characters of the form, is within the
// length limit, is written back exactly as it was given, and reads again as the
// same link.

#include "platform/app_link.h"

#include <cstddef>
#include <cstdint>

namespace {

bool plain(const QString& address) {
    for (QChar c : address) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || QStringView(u"-/:?=.").contains(c)))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString address = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<AppLink> link = AppLink::parse(address);
    if (!link)
        return 0;
    // Nothing that could reach past its part: no "..", no empty segment.
    if (address.size() > AppLink::maxLength || !plain(address) ||
        !address.startsWith(QLatin1String("orlavi://open/")) || address.contains(QLatin1String("..")) ||
        address.indexOf(QLatin1String("//"), 8) != -1)
        __builtin_trap();
    if (link->toString() != address)
        __builtin_trap();
    const std::optional<AppLink> again = AppLink::parse(link->toString());
    if (!again || !(*again == *link) || (link->kind != AppLink::Kind::page && link->id <= 0))
        __builtin_trap();
    return 0;
}
