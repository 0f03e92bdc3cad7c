#pragma once
// Values given at start: the site address, the support e-mail address and an
// extra certificate authority.

#include "orlavi_export.h"

#include <QString>
#include <QUrl>

struct AppConfig {
    QString site;         // scheme and host (and port), no trailing slash
    QString supportEmail; // the address of the help mail link
    QString caFile;       // a certificate authority trusted besides the system's (PEM or DER); empty: none
};

namespace Config {
ORLAVI_EXPORT const AppConfig& current();
ORLAVI_EXPORT void set(AppConfig config);

// The site's web address for `path` ("/forgot-password"): the page opened in the browser.
ORLAVI_EXPORT QUrl webUrl(const QString& path);
// The site's host name, as shown in texts ("learn.example.org").
ORLAVI_EXPORT QString siteHost();
} // namespace Config
