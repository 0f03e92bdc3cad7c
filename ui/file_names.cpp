#include "ui/file_names.h"

using namespace Qt::StringLiterals;

namespace {

bool _unsafe(QChar c) {
    static const QString reserved = u"<>:\"/\\|?*"_s;
    const char16_t u = c.unicode();
    return reserved.contains(c) || u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// Where the extension starts: the last dot after the first character, or -1.
// A long "extension" (over 32 characters) is only part of the name.
qsizetype _extensionAt(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && name.size() - dot <= 32 ? dot : -1;
}

// The UTF-8 length of the character at `at` and how many UTF-16 units it takes
// (a lone surrogate is written as U+FFFD, three bytes).
std::pair<qsizetype, qsizetype> _character(const QString& text, qsizetype at) {
    const char16_t u = text.at(at).unicode();
    if (QChar::isHighSurrogate(u) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return {4, 2};
    return {u < 0x80 ? 1 : u < 0x800 ? 2 : 3, 1};
}

// The longest start of `stem` (never ending inside a surrogate pair) that fits
// with `tail` in maxFileNameBytes, followed by `tail`. One pass, however long
// the name the service sent.
QString _fit(QString stem, const QString& tail) {
    const qsizetype budget = maxFileNameBytes - tail.toUtf8().size();
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < stem.size()) {
        const auto [size, units] = _character(stem, end);
        if (bytes + size > budget)
            break;
        bytes += size;
        end += units;
    }
    stem.truncate(end);
    return stem + tail;
}

// Keeps the extension.
QString _shorten(const QString& name) {
    if (name.toUtf8().size() <= maxFileNameBytes)
        return name;
    const qsizetype dot = _extensionAt(name);
    if (dot > 0)
        return _fit(name.left(dot), name.mid(dot));
    return _fit(name, {});
}

} // namespace

QString cleanFileName(const QString& name) {
    QString clean;
    clean.reserve(name.size());
    for (QChar c : name)
        clean.append(_unsafe(c) ? u'_' : c);
    while (!clean.isEmpty() && (clean.back() == u'.' || clean.back() == u' '))
        clean.chop(1);
    if (clean.isEmpty())
        return u"download"_s;
    return _shorten(clean);
}

QString numberedFileName(const QString& name, int n) {
    const QString number = u" ("_s + QString::number(n) + u')';
    const qsizetype dot = _extensionAt(name);
    if (dot < 0)
        return _fit(name, number);
    return _fit(name.left(dot), number + name.mid(dot));
}

QString partialFileName(const QString& name) {
    return _fit(name, u".part"_s);
}
