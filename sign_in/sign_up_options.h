#pragma once
// What the service lets a person register (the answer of GET
// /auth/register-options), read once into plain lists for the registration page.

#include "api/json.h"

#include <QList>
#include <QString>
#include <QStringList>

struct SignUpChoice {
    QString code;  // sent
    QString label; // shown
};

struct SignUpKind {
    QString kind; // "learner", "guardian", "professional", "school", "organisation", or one the page does not
                  // know
    QString title;
    QString summary;
};

struct ChildLevel {
    QString id;
    QString name;
    QStringList classes;
};

struct SignUpOptions {
    bool open = false;
    QList<SignUpKind> kinds;
    QList<SignUpChoice> learnerLevels;
    QList<ChildLevel> childLevels;
    QList<SignUpChoice> relationships;
    QList<SignUpChoice> docTypes;
    QList<SignUpChoice> schoolCategories;
    QList<SignUpChoice> orgCategories;
    QList<SignUpChoice> states;

    // Registration that is not open reads nothing else, so a paused answer shows
    // as paused whatever else it holds. Throws JsonTypeError for a `kinds` or
    // level list that is not a list.
    static SignUpOptions read(const Record& data);

    // The title of the first kind with this code; "" when none.
    QString titleOf(const QString& kind) const;
    // The classes of the first child stage whose id is `levelId`; empty when none.
    QStringList classesOf(const QString& levelId) const;
    QList<SignUpChoice> childLevelChoices() const;
};

// Educators, schools and organisations send a supporting document and are reviewed.
bool needsDocument(const QString& kind);
