/*
 * Keeps the program's one AppConfig, built on first use; set() strips every trailing slash from
 * the site, so webUrl() can append a path that starts with one.
 */
#include "platform/config.h"

namespace {
AppConfig& _config() {
    static AppConfig config{
        QStringLiteral("https://app.orlavi.example"), QStringLiteral("support@orlavi.example"), {}};
    return config;
}
} // namespace

namespace Config {

const AppConfig& current() {
    return _config();
}

void set(AppConfig config) {
    while (config.site.endsWith(u'/'))
        config.site.chop(1);
    _config() = std::move(config);
}

QUrl webUrl(const QString& path) {
    return QUrl(_config().site + path);
}

QString siteHost() {
    return QUrl(_config().site).host();
}

} // namespace Config
