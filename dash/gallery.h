#pragma once
// One page that shows every piece of the dashboard kit with representative
// data, so their look can be checked before the dashboards exist (the
// screenshot tour takes its picture).

class QWidget;

QWidget* makeDashGallery(QWidget* parent = nullptr);
