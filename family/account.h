#pragma once
// The page of the page key "account": who is signed in and in which schools, the
// children's profiles a parent may open on this computer, the devices signed in
// to the account (any other one can be signed out), links to the site and to
// support, and signing this computer out.

#include "ui/loader.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class Session;
struct DeviceSignIn;

class AccountPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountPage(Session* session, QWidget* parent = nullptr);
    ~AccountPage() override;

private:
    QWidget* _build(const QList<DeviceSignIn>& devices, Loader::Reload reload);
    QWidget* _deviceRow(const DeviceSignIn& device, const Loader::Reload& reload);
    // Asks, then signs that device out and reloads the list.
    QCoro::Task<> _signOutDevice(DeviceSignIn device, Loader::Reload reload, QWidget* button);
    QCoro::Task<> _signOutHere();

    struct Private;
    Private* d;
};
