#pragma once
// "Copy link": the orlavi:// address of a page, on the clipboard, for pasting
// into a message or a desktop shortcut; and the way to a web address when no
// program on this computer opens it.

#include "platform/app_link.h"

#include <QCoro/QCoroTask>
#include <QUrl>

class QWidget;

// Puts `link`'s address on the clipboard and says so in a notice over `context`'s window.
void copyLink(QWidget* context, const AppLink& link);

// Opens a web address (or a mail link) with the computer's program for it. When
// none can (no browser on a locked-down computer, no opener registered, the
// system refusing), a notice over `context`'s window, while it is still shown,
// gives the address with "Copy link" ("Copy address" for a mail link), which
// puts it on the clipboard. Yields whether it opened.
//
//   openAddress(this, Config::webUrl(u"/teach"_s));
QCoro::Task<bool> openAddress(QWidget* context, QUrl address);

// The notice itself, for a refusal heard elsewhere (a desktop notification's button).
void offerAddress(QWidget* context, const QUrl& address);
