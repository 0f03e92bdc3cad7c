/*
 * Copies a page's link, or opens a web or mail address and, when that fails, offers the address
 * for copying in a notice.
 */
#include "ui/copy_link.h"

#include "platform/platform.h"
#include "ui/dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

void copyLink(QWidget* context, const AppLink& link) {
    // A page of a school whose slug the service spells otherwise would give an
    // address that no start of the program takes.
    const QString address = link.toString();
    if (!AppLink::parse(address)) {
        toast(context, QStringLiteral("This page has no link."));
        return;
    }
    QGuiApplication::clipboard()->setText(address);
    toast(context, QStringLiteral("Link copied."));
}

void offerAddress(QWidget* context, const QUrl& address) {
    if (!context)
        return;
    const bool mail = address.scheme() == u"mailto"_s;
    // A mail link is copied as the bare address, ready for any mail program.
    const QString text = mail ? address.path() : address.toString(QUrl::FullyEncoded);
    const QString said = mail ? u"Could not open your mail program. Write to "_s + text + u"."_s
                              : u"Could not open your web browser. The link is "_s + text;
    QPointer<QWidget> page = context;
    NoticeAction copy{.text = mail ? u"Copy address"_s : u"Copy link"_s,
                      .objectName = u"toast-copy-link"_s,
                      .run = [page, text, mail] {
                          // The text is the closure's own copy, so it reaches the clipboard even
                          // when the page has gone; only the notice that confirms it needs the
                          // page.
                          QGuiApplication::clipboard()->setText(text);
                          if (page)
                              toast(page, mail ? u"Address copied."_s : u"Link copied."_s);
                      }};
    toast(context, said, {copy});
}

// `address` is taken by value because it is used again after the wait, when a caller's own may be
// gone.
QCoro::Task<bool> openAddress(QWidget* context, QUrl address) {
    QPointer<QWidget> page = context;
    // Stays false when there is no opener, when it refuses and when it throws, so all three lead
    // to the same notice.
    bool opened = false;
    if (UrlOpener* opener = Platform::urlOpener()) {
        try {
            QCoro::Task<bool> opening = opener->open(address);
            opened = co_await std::move(opening);
        } catch (...) {
            opened = false;
        }
    }
    // The page may close during the wait: then no notice is shown, but the caller still gets the
    // result.
    if (!opened && page)
        offerAddress(page, address);
    co_return opened;
}
