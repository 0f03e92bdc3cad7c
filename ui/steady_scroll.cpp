/*
 * Fixes the scroll bar's room and keeps its idle property, true while the range is empty, in step
 * with range changes.
 */
#include "ui/steady_scroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStyle>

void keepContentSteady(QAbstractScrollArea* area) {
    QScrollBar* bar = area->verticalScrollBar();
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // "idle": nothing to scroll; the theme's style sheet hides the handle then.
    auto mark = [bar](int minimum, int maximum) {
        const bool idle = minimum == maximum;
        // An unset property would also read as false, so isValid lets the first call through.
        if (bar->property("idle").isValid() && bar->property("idle").toBool() == idle)
            return;
        bar->setProperty("idle", idle);
        // A style sheet rule on a property takes effect only when the widget is polished again.
        bar->style()->unpolish(bar);
        bar->style()->polish(bar);
        bar->update();
    };
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, mark);
    mark(bar->minimum(), bar->maximum());
}
