/*
 * Builds the school path that other endpoints' paths extend.
 */
#include "records/paths.h"

#include <QUrl>

using namespace Qt::StringLiterals;

QString schoolPath(const QString& slug) {
    return u"/schools/"_s + QString::fromUtf8(QUrl::toPercentEncoding(slug));
}
