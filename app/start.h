#pragma once
// Start-up: where the configuration comes from, which site addresses are allowed,
// and making the one Api and Session.

#include "orlavi_export.h"
#include "platform/config.h"

#include <QProcessEnvironment>
#include <QSettings>

#include <optional>

class QWidget;
class Session;

namespace Start {

inline constexpr auto defaultSite = "https://app.orlavi.example";
inline constexpr auto defaultSupportEmail = "support@orlavi.example";

// Each value is the first of: the command line, the environment (ORLAVI_SITE,
// ORLAVI_SUPPORT_EMAIL, ORLAVI_CA_FILE), the settings file (site, support_email,
// ca_file), the default (none for the authority file).
ORLAVI_EXPORT AppConfig resolveConfig(const std::optional<QString>& siteArg,
                                      const std::optional<QString>& supportEmailArg,
                                      const QProcessEnvironment& env, const QSettings& settings,
                                      const std::optional<QString>& caFileArg = std::nullopt);

// Empty when the site address may be used; otherwise the sentence that says why not.
// The token travels with every request, so only https is allowed, except to this
// computer itself.
ORLAVI_EXPORT QString siteProblem(const QString& site);

// Empty when no authority file is configured or the one configured holds
// certificates; otherwise the sentence that says why it cannot be used.
ORLAVI_EXPORT QString caFileProblem(const QString& file);

// Makes the network client, the Api and the Session for the configured site and
// starts restoring the previous sign-in without waiting for it. The client
// trusts the system's certificate authorities and the configured file's.
ORLAVI_EXPORT Session* makeSession(QObject* parent);

} // namespace Start
