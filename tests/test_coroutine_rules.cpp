// The sources keep clear of what g++ 12 compiles wrong in coroutines: a
// lambda or a braced temporary inside a co_await expression is destroyed twice
// (a captured string then loses a reference and is freed under its other
// holders), and a co_await in an if or while condition resumes a corrupt frame.
// Neither shows in a test's results until the heap breaks somewhere else, so
// the sources themselves are read: such values are named before the co_await.

#include "runner/test_registry.h"
#include "support/source_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each co_await expression that breaks a rule: "file:line: what".
QStringList _breaches(const QString& file, const QString& text) {
    QStringList found;
    const QString code = codeOnly(text);
    qsizetype at = 0;
    while ((at = code.indexOf(u"co_await"_s, at)) >= 0) {
        const qsizetype start = at;
        at += 8;
        if ((start > 0 && (code[start - 1].isLetterOrNumber() || code[start - 1] == u'_')) ||
            (at < code.size() && (code[at].isLetterOrNumber() || code[at] == u'_')))
            continue;
        const int line = lineAt(code, start);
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
        const QList<SourceFile> files = readSources();
        QStringList breaches;
        for (const SourceFile& file : files)
            breaches << _breaches(file.path, file.text);
        QVERIFY2(files.size() > 100, "the sources were not found");
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u'\n')));
    }
};

ORLAVI_TEST_GUILESS_MAIN(TestCoroutineRules)

#include "test_coroutine_rules.moc"
