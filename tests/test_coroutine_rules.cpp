// The sources keep clear of what g++ 12 compiles wrong in coroutines: a
// lambda or a braced temporary inside a co_await expression is destroyed twice
// (a captured string then loses a reference and is freed under its other
// holders), and a co_await in an if or while condition resumes a corrupt frame.
// Neither shows in a test's results until the heap breaks somewhere else, so
// the sources themselves are read: such values are named before the co_await.

#include "runner/test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The text with comments, string and character literals blanked (lines kept).
QString _codeOnly(const QString& text) {
    QString out = text;
    enum { code, line, block, string, character, raw } state = code;
    QString rawEnd;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i], next = i + 1 < out.size() ? out[i + 1] : QChar();
        auto blank = [&](qsizetype at) {
            if (out[at] != u'\n')
                out[at] = u' ';
        };
        switch (state) {
        case code:
            if (c == u'/' && next == u'/') {
                state = line;
                blank(i);
            } else if (c == u'/' && next == u'*') {
                state = block;
                blank(i);
            } else if (c == u'R' && next == u'"' &&
                       (i == 0 || !(out[i - 1].isLetterOrNumber() || out[i - 1] == u'_'))) {
                const qsizetype open = out.indexOf(u'(', i + 2);
                if (open < 0)
                    break;
                rawEnd = QString(QChar(u')')) + out.mid(i + 2, open - i - 2) + u'"';
                state = raw;
                for (qsizetype j = i + 1; j <= open; ++j)
                    blank(j);
                i = open;
            } else if (c == u'"') {
                state = string;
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
                blank(i);
                if (i + 1 < out.size())
                    blank(++i);
            } else if (c == (state == string ? u'"' : u'\'')) {
                state = code;
            } else {
                blank(i);
            }
            break;
        case raw:
            if (out.mid(i, rawEnd.size()) == rawEnd) {
                for (qsizetype j = i; j < i + rawEnd.size() - 1; ++j)
                    blank(j);
                i += rawEnd.size() - 1;
                state = code;
            } else {
                blank(i);
            }
            break;
        }
    }
    return out;
}

// Each co_await expression that breaks a rule: "file:line: what".
QStringList _breaches(const QString& file, const QString& text) {
    QStringList found;
    const QString code = _codeOnly(text);
    qsizetype at = 0;
    while ((at = code.indexOf(u"co_await"_s, at)) >= 0) {
        const qsizetype start = at;
        at += 8;
        if ((start > 0 && (code[start - 1].isLetterOrNumber() || code[start - 1] == u'_')) ||
            (at < code.size() && (code[at].isLetterOrNumber() || code[at] == u'_')))
            continue;
        const int line = int(code.left(start).count(u'\n')) + 1;
        // The expression runs to the end of its statement or of its enclosing brackets.
        int depth = 0;
        qsizetype end = at;
        for (; end < code.size(); ++end) {
            const QChar c = code[end];
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if (c == u')' || c == u']' || c == u'}') {
                if (--depth < 0)
                    break;
            } else if (c == u';' && depth == 0)
                break;
        }
        const QString expression = code.mid(at, end - at);
        if (expression.contains(u'{'))
            found << u"%1:%2: a lambda or braced temporary inside a co_await expression"_s.arg(file).arg(
                line);
        // Inside a condition: the nearest unclosed '(' before it opens an if or while.
        int open = 0;
        for (qsizetype i = start - 1; i >= 0; --i) {
            const QChar c = code[i];
            if (c == u';' || c == u'{' || c == u'}')
                break;
            if (c == u')')
                ++open;
            else if (c == u'(' && open-- == 0) {
                const QString before = code.left(i).trimmed();
                if (before.endsWith(u"if"_s) || before.endsWith(u"while"_s))
                    found << u"%1:%2: a co_await inside an if or while condition"_s.arg(file).arg(line);
                break;
            }
        }
    }
    return found;
}

} // namespace

class TestCoroutineRules : public QObject {
    Q_OBJECT

private slots:
    void theCheckSeesEachBreach_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("breaches");
        QTest::newRow("named first")
            << u"auto make = [key] { return 1; };\nauto f = run(std::move(make));\nco_await f;"_s << 0;
        QTest::newRow("lambda") << u"const int r = co_await run([key] {\n  return key.size();\n});"_s << 1;
        QTest::newRow("aggregate") << u"co_await ask(this, Text{.title = t});"_s << 1;
        QTest::newRow("empty braces") << u"co_await open(title, {}, {});"_s << 1;
        QTest::newRow("condition") << u"if (!co_await allowed(x))\n  return;"_s << 1;
        QTest::newRow("inside an argument") << u"use(co_await next());"_s << 0;
        QTest::newRow("only in a comment or string")
            << u"// co_await run([] {});\nlog(\"co_await f({})\");\nauto s = R\"(co_await g({}))\";"_s << 0;
        QTest::newRow("a word that contains it") << u"my_co_await(run([] {}));"_s << 0;
    }
    void theCheckSeesEachBreach() {
        QFETCH(QString, source);
        QFETCH(int, breaches);
        QCOMPARE(_breaches(u"x.cpp"_s, source).size(), breaches);
    }

    void noSourceBreaksTheRules() {
        const QString root = QStringLiteral(ORLAVI_SOURCE_DIR);
        QStringList breaches;
        int files = 0;
        QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            if (relative.startsWith(u"build"_s) || relative.startsWith(u'.') ||
                relative.startsWith(u"third_party"_s))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++files;
            breaches << _breaches(relative, QString::fromUtf8(file.readAll()));
        }
        QVERIFY2(files > 100, "the sources were not found");
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u'\n')));
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestCoroutineRules)

#include "test_coroutine_rules.moc"
