#pragma once
// Reading the program's own sources, for tests that check rules a compiler
// cannot: what may appear in which layer, and what g++ 12 compiles wrong.

#include <QList>
#include <QString>
#include <QStringList>

struct SourceFile {
    QString path; // relative to the source tree: "learning/home.cpp"
    QString text;
};

// The .cpp and .h files below `folders` of the source tree (all of it when
// empty, leaving out build folders, hidden ones and third-party code).
QList<SourceFile> readSources(const QStringList& folders = {});

// The text with comments, string and character literals blanked: every other
// character, and every line break, stays where it was.
QString codeOnly(const QString& text);
// The same with the literals kept.
QString withoutComments(const QString& text);

// The string literals outside comments, ordinary and raw, each with the offset
// of its first character; an ordinary one's escapes are kept as written.
struct StringLiteral {
    qsizetype offset;
    QString text;
};
QList<StringLiteral> stringLiterals(const QString& text);

// The 1-based line of the character at `offset`.
int lineAt(const QString& text, qsizetype offset);
