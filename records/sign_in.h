#pragma once
// Registration's answers: what the service lets a person register (GET
// /auth/register-options), read once into plain lists for the registration
// page, and the registration itself (POST /auth/register).

#include "api/upload_file.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Api;
class Record;
class Session;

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

QCoro::Task<SignUpOptions> fetchSignUpOptions(Api* api);

// The form's fields as they are sent, in order: a text field, or a multipart
// part beside the document.
using SignUpFields = QList<QPair<QString, QString>>;

// The answer of a registration: the account exists, signed in with `token`.
struct Registration {
    bool review = false; // the application waits for the platform's review
    QString message;
    QString token;
    std::shared_ptr<const Record> user; // "user", the empty map when absent

    static Registration read(const Record& answer);
};

// The name this computer goes by in the account's devices, as every sign-in sends it.
QString thisDeviceName();

// Sends the form: with a document as multipart (reporting its progress), else as JSON.
QCoro::Task<Registration> registerAccount(Api* api, SignUpFields fields, std::optional<UploadFile> document,
                                          std::function<void(qint64 sent, qint64 total)> progress);

// Signs in with the account a registration made.
QCoro::Task<> adoptRegistration(Session* session, Registration registration);
