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
// ORLAVI_SUPPORT_EMAIL), the settings file (site, support_email), the default.
ORLAVI_EXPORT AppConfig resolveConfig(const std::optional<QString>& siteArg, const std::optional<QString>& supportEmailArg,
                        const QProcessEnvironment& env, const QSettings& settings);

// Empty when the site address may be used; otherwise the sentence that says why not.
// The token travels with every request, so only https is allowed, except to this
// computer itself.
ORLAVI_EXPORT QString siteProblem(const QString& site);

// Makes the network client, the Api and the Session for the configured site and
// starts restoring the previous sign-in without waiting for it.
ORLAVI_EXPORT Session* makeSession(QObject* parent);

} // namespace Start
