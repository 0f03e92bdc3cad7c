#pragma once
// A page's content keeps its place when it grows taller than its scroll area:
// the vertical scroll bar's room is always kept, and the bar (styled by the
// theme) shows its handle only while there is something to scroll.

class QAbstractScrollArea;

void keepContentSteady(QAbstractScrollArea* area);
