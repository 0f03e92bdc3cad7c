#pragma once
// Links into the program: `orlavi://open/...` addresses that an e-mail, a
// desktop shortcut or a notification hands to the program, and that the
// program writes itself ("Copy link").
//
//   orlavi://open/page/{page key}[?school={slug}]
//   orlavi://open/assignment/{slug}/{id}
//   orlavi://open/exam/{slug}/{id}
//   orlavi://open/child/{id}
//   orlavi://open/invoice/{child id}/{id}
//   orlavi://open/application/{institutions|professionals}/{id}
//   orlavi://open/account/{id}
//
// A link only says where to go. Its text comes from outside the program, so
// every part is checked against exactly this form: anything else (another
// scheme or host, an unknown kind or page key, a slug with other characters,
// an id that is not a positive integer, percent-encoding, extra segments or
// queries, white space, an overlong address) is refused as a whole.

#include "orlavi_export.h"

#include <QString>

#include <optional>

struct ORLAVI_EXPORT AppLink {
    enum class Kind { page, assignment, exam, child, invoice, application, account };

    Kind kind = Kind::page;
    // kind page: the page key ("assignments", "admin.users", "school:{slug}").
    QString page;
    // kind page: the school chosen for a page that works on one (may be empty);
    // assignment and exam: the school the record belongs to.
    QString school;
    // application: "institutions" or "professionals".
    QString queue;
    // The record's number (not for kind page); for an invoice, the invoice's.
    qint64 id = 0;
    // invoice: the child the invoice is for.
    qint64 child = 0;

    // Longer addresses are refused unread (the longest valid one is under 150).
    static constexpr int maxLength = 256;

    static std::optional<AppLink> parse(const QString& address);
    // The address of this link, in the one form parse() takes.
    QString toString() const;

    static AppLink toPage(QString key, QString school = {});
    static AppLink toAssignment(QString school, qint64 id);
    static AppLink toExam(QString school, qint64 id);
    static AppLink toChild(qint64 id);
    static AppLink toInvoice(qint64 child, qint64 id);
    static AppLink toApplication(QString queue, qint64 id);
    static AppLink toAccount(qint64 id);

    // Whether a page key is one the program has ("school:{slug}" with a valid slug).
    static bool isPageKey(const QString& key);
    // Page keys whose page works on one school (the sidebar's "needs a school").
    static bool pageNeedsSchool(const QString& key);
    static bool isSlug(const QString& text);

    bool operator==(const AppLink&) const = default;
};
