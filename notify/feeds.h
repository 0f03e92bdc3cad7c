#pragma once
// The answers the watch reads, each read once into the values it plans from.

#include "notify/notes.h"
#include "notify/reminders.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class Api;
struct HomeAnswer;
struct Me;

// The home answer as the watch needs it: what is coming, and a parent's children.
struct HomeFeed {
    Upcoming upcoming;
    QList<QPair<qint64, QString>> children; // id and name
};

// What the watch takes from a home answer that a page has read.
HomeFeed homeFeedOf(const HomeAnswer& home);

// GET /me.
QCoro::Task<Me> readMe(Api* api);
// GET /home.
QCoro::Task<HomeFeed> readHome(Api* api);
// GET /children/{id}: the child's upcoming live classes, as the child's.
QCoro::Task<QList<WatchedClass>> readChildClasses(Api* api, qint64 childId, QString childName);
// GET /notifications: the newest unread alert; none when every alert on the first page is read.
QCoro::Task<std::optional<Notes::NewestAlert>> readNewestUnread(Api* api);
