#pragma once
// Values given at start: the site address and the support e-mail address.

#include <QString>
#include <QUrl>

struct AppConfig {
    QString site;         // scheme and host (and port), no trailing slash
    QString supportEmail; // the address of the help mail link
};

namespace Config {
const AppConfig& current();
void set(AppConfig config);

// The site's web address for `path` ("/forgot-password"): the page opened in the browser.
QUrl webUrl(const QString& path);
// The site's host name, as shown in texts ("learn.example.org").
QString siteHost();
} // namespace Config
