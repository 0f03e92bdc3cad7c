#pragma once
// Live classes: the row that shows one wherever the app lists them, the action
// that opens its room in the browser, and the page of the `live` key.
//
//   section rows:  new LiveTile(LiveClass::read(record))
//   join button:   joinLive(this, live)   // the room at /i/{school_slug}/live/{id}

#include "records/shapes.h"
#include "ui/row_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class Session;

// One live class as a list row: icon, title, subtitle (start, duration, class,
// host) and a trailing join button, pill or relative start time. Holds the one
// class it shows and nothing else. objectName "live-tile"; its button "join-live".
// Where the calendar is offered, a class still to come (or on, or cancelled)
// also has "Add to calendar" at the far right ("live-add-to-calendar").
class LiveTile : public RowWidget {
    Q_OBJECT
public:
    enum class Calendar { none, offered };

    explicit LiveTile(LiveClass live, Calendar calendar = Calendar::none, QWidget* parent = nullptr);

    const LiveClass& live() const { return live_; }

    // The subtitle items that are not empty, joined with " · ".
    static QString subtitleOf(const LiveClass& live);

private:
    LiveClass live_;
};

// Opens the room in the system browser. When the computer refuses and `context`
// is still shown, says "Could not open your web browser.".
QCoro::Task<> joinLive(QWidget* context, LiveClass live);

// The school's live classes: "Coming up" and "Recent", in the service's order.
class LivePage : public QWidget {
    Q_OBJECT
public:
    LivePage(Session* session, QString slug, QWidget* parent = nullptr);

private:
    QWidget* _build(const QList<LiveClass>& upcoming, const QList<LiveClass>& recent,
                    std::function<QCoro::Task<>()> reload);

    Session* session_;
    QString slug_;
};
