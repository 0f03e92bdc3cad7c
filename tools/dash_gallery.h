#pragma once
// A development page that shows every piece of the dashboard kit with
// representative data, so their look can be checked while they change: the
// screenshot tour takes its picture, the layout test lays it out at both window
// widths, and `orlavi-dash-gallery` opens it in a window. Not part of the app.

class QWidget;

QWidget* makeDashGallery(QWidget* parent = nullptr);
