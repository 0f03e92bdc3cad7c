#pragma once
// Small pieces that the family pages build their rows from.

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QVBoxLayout;
class QWidget;
class RowWidget;

namespace FamilyParts {

// The non-empty ones of `parts`, joined by `separator`.
QString joined(const QStringList& parts, const QString& separator = QStringLiteral(" · "));

// The page's own layout: the Loader fills it edge to edge.
QVBoxLayout* bareLayout(QWidget* page);

// A row of widgets: the subtitle muted and wrapping under the title.
RowWidget* widgetRow(QWidget* leading, QLabel* title, const QString& subtitle, QWidget* trailing);

// Widgets side by side at the right of a row.
QWidget* trailing(const QList<QWidget*>& parts);

} // namespace FamilyParts
