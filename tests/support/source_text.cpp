/*
 * Reads source files and tells code from comments and literals with one character-by-character
 * state machine. _scan works on a copy of the text and overwrites characters with spaces, without
 * removing or inserting any, so an offset or line found in its result holds for the original too.
 * The public functions on top of it differ in whether literals are blanked and whether they are
 * collected.
 */
#include "support/source_text.h"

#include <QDirIterator>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Whether a raw string's R at `at` stands alone or after an encoding prefix
// (u, U, L, u8), not at the end of a longer name.
bool _rawStart(const QString& text, qsizetype at) {
    // Walks back over the name that ends at R: for u8R the prefix is u8, which counts, while for
    // FOOR it is FOO, so the quote after it opens an ordinary string.
    qsizetype start = at;
    while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == u'_'))
        --start;
    const QString prefix = text.mid(start, at - start);
    return prefix.isEmpty() || prefix == u"u"_s || prefix == u"U"_s || prefix == u"L"_s || prefix == u"u8"_s;
}

// Walks the text as C++: blanks comments, and literals too when `blankLiterals`;
// notes each string literal in `strings`.
QString _scan(const QString& text, bool blankLiterals, QList<StringLiteral>* strings = nullptr) {
    QString out = text;
    enum { code, line, block, string, character, raw } state = code;
    QString rawEnd;
    qsizetype literalStart = 0;
    auto blank = [&](qsizetype at) {
        if (out[at] != u'\n')
            out[at] = u' ';
    };
    auto blankLiteral = [&](qsizetype at) {
        if (blankLiterals)
            blank(at);
    };
    // Cuts the literal from `text`, because `out` may already be blanked over that span; offsets
    // are the same in both.
    auto endString = [&](qsizetype end) {
        if (strings)
            strings->append({literalStart, text.mid(literalStart, end - literalStart)});
    };
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i], next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case code:
            if (c == u'/' && next == u'/') {
                state = line;
                blank(i);
            } else if (c == u'/' && next == u'*') {
                state = block;
                blank(i);
            } else if (c == u'R' && next == u'"' && _rawStart(out, i)) {
                const qsizetype open = out.indexOf(u'(', i + 2);
                if (open < 0)
                    break;
                // For R"x(a)x" the delimiter is x and rawEnd becomes )x", so a plain )" inside the
                // literal does not end it.
                rawEnd = QString(QChar(u')')) + out.mid(i + 2, open - i - 2) + u'"';
                state = raw;
                // The opening quote, delimiter and parenthesis are blanked with the literal; the R
                // stays, and so does the closing quote further down.
                for (qsizetype j = i + 1; j <= open; ++j)
                    blankLiteral(j);
                i = open;
                literalStart = i + 1;
            } else if (c == u'"') {
                state = string;
                literalStart = i + 1;
            } else if (c == u'\'' && !(i > 0 && out[i - 1].isDigit())) { // not a digit separator
                state = character;
            }
            break;
        case line:
            if (c == u'\n')
                state = code;
            else
                blank(i);
            break;
        case block:
            if (c == u'*' && next == u'/') {
                blank(i);
                blank(i + 1);
                ++i;
                state = code;
            } else {
                blank(i);
            }
            break;
        case string:
        case character:
            if (c == u'\\') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the literal.
                blankLiteral(i);
                if (i + 1 < out.size())
                    blankLiteral(++i);
            } else if (c == (state == string ? u'"' : u'\'')) {
                if (state == string)
                    endString(i);
                state = code;
            } else {
                blankLiteral(i);
            }
            break;
        case raw:
            if (out.mid(i, rawEnd.size()) == rawEnd) {
                endString(i);
                for (qsizetype j = i; j < i + rawEnd.size() - 1; ++j)
                    blankLiteral(j);
                // Stops on the closing quote, and the loop's own ++i goes on behind it: with )x"
                // as the end, i moves by 2 here and by 1 there.
                i += rawEnd.size() - 1;
                state = code;
            } else {
                blankLiteral(i);
            }
            break;
        }
    }
    // A string still open at the end of the text has not been added to `strings`, since that
    // happens at its closing quote.
    return out;
}

} // namespace

QList<SourceFile> readSources(const QStringList& folders) {
    const QString root = QStringLiteral(ORLAVI_SOURCE_DIR);
    QStringList starts;
    for (const QString& folder : folders)
        starts << root + u'/' + folder;
    if (starts.isEmpty())
        starts << root;
    QList<SourceFile> files;
    for (const QString& start : starts) {
        QDirIterator it(start, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            // The test looks at the start of the path below the root, so build/ and build-debug/
            // both drop out, also when the caller names the folders.
            if (relative.startsWith(u"build"_s) || relative.startsWith(u'.') ||
                relative.startsWith(u"third_party"_s))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                files.append({relative, QString::fromUtf8(file.readAll())});
        }
    }
    return files;
}

QString codeOnly(const QString& text) {
    return _scan(text, true);
}

QString withoutComments(const QString& text) {
    return _scan(text, false);
}

QList<StringLiteral> stringLiterals(const QString& text) {
    QList<StringLiteral> strings;
    // Only the list matters here; blanking the scanned copy does not touch it.
    _scan(text, true, &strings);
    return strings;
}

int lineAt(const QString& text, qsizetype offset) {
    return int(text.left(offset).count(u'\n')) + 1;
}
