#pragma once
// Live classes: the row that shows one wherever the app lists them, the action
// that opens its room in the browser, and the page of the `live` key.
//
//   section rows:  new LiveTile(record)
//   join button:   joinLive(this, record)   // the room at /i/{school_slug}/live/{id}

#include "api/json.h"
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
// record it shows and nothing else. objectName "live-tile"; its button "join-live".
class LiveTile : public RowWidget {
    Q_OBJECT
public:
    explicit LiveTile(Record record, QWidget* parent = nullptr);

    const Record& record() const { return record_; }

    // The subtitle items that are not empty, joined with " · ".
    static QString subtitleOf(const Record& record);

private:
    Record record_;
};

// The web address of a live class's room on the site:
// the site address + "/i/" + school_slug + "/live/" + id.
QUrl liveRoomUrl(const Record& record);

// Opens the room in the system browser. When the computer refuses and `context`
// is still shown, says "Could not open your web browser.".
QCoro::Task<> joinLive(QWidget* context, Record record);

// The school's live classes: "Coming up" and "Recent", in the service's order.
class LivePage : public QWidget {
    Q_OBJECT
public:
    LivePage(Session* session, QString slug, QWidget* parent = nullptr);

private:
    QWidget* _build(const QList<Record>& upcoming, const QList<Record>& recent,
                    std::function<QCoro::Task<>()> reload);

    Session* session_;
    QString slug_;
};
