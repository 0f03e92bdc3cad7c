#pragma once
// "Copy link": the orlavi:// address of a page, on the clipboard, for pasting
// into a message or a desktop shortcut.

#include "platform/app_link.h"

class QWidget;

// Puts `link`'s address on the clipboard and says so in a notice over `context`'s window.
void copyLink(QWidget* context, const AppLink& link);
