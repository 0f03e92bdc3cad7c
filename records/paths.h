#pragma once
// The service's paths that several endpoints share, written once.

#include <QString>

// "/schools/{slug}" with the slug percent-encoded, so that a slug can never
// reach another path: "/schools/green%2Ffield".
QString schoolPath(const QString& slug);
