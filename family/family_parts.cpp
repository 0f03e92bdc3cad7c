/*
 * Helpers that assemble rows from optional pieces, leaving out empty text so that no stray
 * separators or blank subtitle labels appear.
 */
#include "family/family_parts.h"

#include "ui/row_list.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace FamilyParts {

// With parts "A", "" and "B" the result is "A · B". If all are empty it is an empty string, for
// which widgetRow creates no subtitle.
QString joined(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(separator);
}

QVBoxLayout* bareLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

RowWidget* widgetRow(QWidget* leading, QLabel* title, const QString& subtitle, QWidget* trailing) {
    return new RowWidget(
        {leading, title, subtitle.isEmpty() ? nullptr : RowWidget::subtitleLabel(subtitle), trailing});
}

// An empty list still gives a widget, not null.
QWidget* trailing(const QList<QWidget*>& parts) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(RowMetrics::trailingGap);
    for (QWidget* part : parts)
        row->addWidget(part, 0, Qt::AlignVCenter);
    return box;
}

} // namespace FamilyParts
