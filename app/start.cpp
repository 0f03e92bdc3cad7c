/*
 * Settles the start-up configuration, checks it and builds the session from it. resolveConfig only
 * merges the sources into an AppConfig; siteProblem and caFileProblem then each judge one value
 * and answer with a sentence to show, or an empty string. makeSession takes no configuration: it
 * reads Config::current(), so the resolved values have to be stored with Config::set before it is
 * called.
 */
#include "app/start.h"

#include "session/session.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QUrl>

namespace Start {

namespace {

QString _first(const std::optional<QString>& arg, const QProcessEnvironment& env, const char* envName,
               const QSettings& settings, const char* settingName, const char* fallback) {
    // A blank argument counts as not given, so "--site ' '" style input falls through to the next
    // source.
    if (arg && !arg->trimmed().isEmpty())
        return arg->trimmed();
    const QString fromEnv = env.value(QLatin1String(envName)).trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString fromSettings = settings.value(QLatin1String(settingName)).toString().trimmed();
    if (!fromSettings.isEmpty())
        return fromSettings;
    return QLatin1String(fallback);
}

// The certificates in `file`, PEM or DER; none when it cannot be read.
QList<QSslCertificate> _authoritiesIn(const QString& file) {
    QList<QSslCertificate> found = QSslCertificate::fromPath(file, QSsl::Pem);
    if (found.isEmpty())
        found = QSslCertificate::fromPath(file, QSsl::Der);
    // Null entries go, so that an empty list is the one sign of a file without a usable
    // certificate.
    found.removeIf([](const QSslCertificate& certificate) { return certificate.isNull(); });
    return found;
}

bool _isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

AppConfig resolveConfig(const std::optional<QString>& siteArg, const std::optional<QString>& supportEmailArg,
                        const QProcessEnvironment& env, const QSettings& settings,
                        const std::optional<QString>& caFileArg) {
    AppConfig config;
    config.site = _first(siteArg, env, "ORLAVI_SITE", settings, "site", defaultSite);
    while (config.site.endsWith(u'/'))
        config.site.chop(1);
    config.supportEmail =
        _first(supportEmailArg, env, "ORLAVI_SUPPORT_EMAIL", settings, "support_email", defaultSupportEmail);
    config.caFile = _first(caFileArg, env, "ORLAVI_CA_FILE", settings, "ca_file", "");
    return config;
}

QString caFileProblem(const QString& file) {
    if (file.isEmpty() || !_authoritiesIn(file).isEmpty())
        return {};
    return QStringLiteral("The certificate authority file \"%1\" cannot be read or holds no certificate.")
        .arg(file);
}

QString siteProblem(const QString& site) {
    const QUrl url(site, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"https" && url.scheme() != u"http"))
        return QStringLiteral(
                   "The site address \"%1\" is not a web address such as https://learn.example.org.")
            .arg(site);
    if (!url.path().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return QStringLiteral("The site address \"%1\" must be only a scheme and a host, such as "
                              "https://learn.example.org.")
            .arg(site);
    if (url.scheme() == u"http" && !_isLoopback(url.host()))
        return QStringLiteral("The site address \"%1\" must start with https:// so that your sign-in "
                              "stays private. Plain http:// is allowed only for this computer "
                              "(localhost or 127.0.0.1).")
            .arg(site);
    return {};
}

Session* makeSession(QObject* parent) {
    QList<QSslCertificate> authorities;
    // An unreadable file gives an empty list here and no error; only caFileProblem puts that into
    // words.
    if (!Config::current().caFile.isEmpty())
        authorities = _authoritiesIn(Config::current().caFile);
    auto* session = Session::forSite(Config::current().site, authorities, parent);
    session->restore();
    return session;
}

} // namespace Start
