#include "ui/copy_link.h"

#include "ui/dialogs.h"

#include <QClipboard>
#include <QGuiApplication>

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
