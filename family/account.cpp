/*
 * Shows who is signed in and carries out the two kinds of sign-out. The constructor takes the user
 * record from the session and sets up a Loader that fetches the device list; its answer goes to
 * _build, which makes the whole body anew, from schools to the sign-out button. Device rows carry
 * the Loader's reload handle, so signing out another device ends by asking for the list again.
 * Both sign-outs are coroutines that ask first and, after that wait, check through a QPointer that
 * the page still exists.
 */
#include "family/account.h"

#include "api/api_exception.h"
#include "family/child_profiles.h"
#include "family/desktop_notifications.h"
#include "platform/config.h"
#include "platform/platform.h"
#include "records/family.h"
#include "session/session.h"
#include "ui/copy_link.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// An approved school shows no pill. Any other status is shown with its underscores turned into
// spaces, so "on_hold" would read "on hold".
RowWidget* _schoolRow(const SchoolMembership& school) {
    Row row;
    row.icon = u"apartment"_s;
    row.iconColor = Tone::info.fg;
    row.title = school.name;
    row.subtitles = {school.roleNames};
    if (school.status != u"approved"_s) {
        row.pillLabel = QString(school.status).replace(u'_', u' ');
        row.pillTone = Tone::neutral;
    }
    auto* widget = new RowWidget(row);
    widget->setObjectName(u"school-row"_s);
    return widget;
}

// Web pages of the site only over http(s); the one mail link is the support address.
void _openSite(QWidget* context) {
    const QUrl url = Config::webUrl(u"/dashboard"_s);
    const QString scheme = url.scheme().toLower();
    // Anything else, a file: address for instance, ends here without a message.
    if (!url.isValid() || (scheme != u"https"_s && scheme != u"http"_s))
        return;
    openAddress(context, url);
}

void _mailSupport(QWidget* context) {
    const QString address = Config::current().supportEmail.trimmed();
    // A bare address: anything that would add headers or a body to the mail link is refused.
    if (address.isEmpty() || address.contains(u'?') || address.contains(u'&') || !address.contains(u'@'))
        return;
    // The address becomes the path of the link, with no query after it, so the link itself fills
    // in neither subject nor body.
    QUrl url;
    url.setScheme(u"mailto"_s);
    url.setPath(address);
    openAddress(context, url);
}

// The row is made without a click action. The caller adds one where it is wanted: the site and
// help rows get it, the version row does not.
RowWidget* _moreRow(const QString& icon, const QString& title, const QString& subtitle, const QString& name) {
    Row row;
    row.icon = icon;
    row.title = title;
    row.subtitles = {subtitle};
    auto* widget = new RowWidget(row);
    widget->setObjectName(name);
    return widget;
}

} // namespace

// --- AccountPage ---

struct AccountPage::Private {
    // Not owned: the page's destructor frees this struct and leaves the session alone.
    Session* session;
    // This and childProfile are read once, when the page is made; a reload builds from the same
    // answers.
    bool isParent;
    bool childProfile;
    // The user record, taken once when the page is built; a record that cannot be
    // read fails the page's content as an answer of the wrong shape does.
    AccountHolder holder;
    // Null when the record was read. Otherwise it holds what was thrown, and _build throws it
    // again on every load.
    std::exception_ptr holderError;
};

AccountPage::AccountPage(Session* session, QWidget* parent)
    : QWidget(parent)
    , d(new Private{session, session->isParent(), session->childProfile(), {}, {}}) {
    setObjectName(u"account-page"_s);
    try {
        d->holder = AccountHolder::of(*session);
    } catch (...) {
        // Kept for _build instead of leaving the constructor, where it would stop the page from
        // being made at all.
        d->holderError = std::current_exception();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* loader = new Loader([session] { return fetchDevices(&session->api()); },
                              [this](const QList<DeviceSignIn>& devices, Loader::Reload reload) {
                                  return _build(devices, std::move(reload));
                              },
                              this);
    loader->setObjectName(u"account-loader"_s);
    layout->addWidget(loader);
}

// This runs before QWidget's own destructor deletes the child widgets, so nothing that happens
// while they are destroyed may use d.
AccountPage::~AccountPage() {
    delete d;
}

QWidget* AccountPage::_build(const QList<DeviceSignIn>& devices, Loader::Reload reload) {
    if (d->holderError)
        std::rethrow_exception(d->holderError);

    // The handle is copied, not moved: the device rows below still need it.
    auto* body = new PageBody(760, reload);
    body->add(new PageTitle(d->holder.name, d->holder.email));

    QList<QWidget*> schools;
    for (const SchoolMembership& institution : d->holder.institutions)
        schools.append(_schoolRow(institution));
    auto* schoolSection = new Section(u"Your schools"_s, schools, u"You are not part of a school yet."_s);
    schoolSection->setObjectName(u"schools"_s);
    body->add(schoolSection);

    // This block has a Loader of its own, apart from the page's. Each build makes a new block, so
    // its list is fetched separately from the devices.
    if (d->isParent)
        body->add(new ChildProfiles(d->session));

    QList<QWidget*> deviceRows;
    for (const DeviceSignIn& device : devices)
        deviceRows.append(_deviceRow(device, reload));
    auto* deviceSection = new Section(u"Signed in on these devices"_s, deviceRows, u"No app sign-ins."_s);
    deviceSection->setObjectName(u"devices"_s);
    body->add(deviceSection);

    // A child's profile is told nothing on the desktop, and leaves the parent's choices alone.
    if (!d->childProfile)
        body->add(new DesktopNotificationsBlock);

    auto* site = _moreRow(u"language"_s, u"Open "_s + Config::siteHost(),
                          u"For things the app does not do yet"_s, u"open-site"_s);
    site->setClickable(true);
    connect(site, &RowWidget::clicked, this, [this] { _openSite(this); });
    auto* help = _moreRow(u"help"_s, u"Help and support"_s, Config::current().supportEmail, u"help"_s);
    help->setClickable(true);
    connect(help, &RowWidget::clicked, this, [this] { _mailSupport(this); });
    // The keys are many: their line wraps, so that every one is shown.
    auto* keys = new RowWidget(
        {.leading = Brand::iconLabel(u"keyboard"_s, Brand::muted, RowMetrics::iconSize),
         .title = RowWidget::titleLabel(u"Keyboard shortcuts"_s),
         .subtitle = RowWidget::subtitleLabel(
             u"Ctrl+1 to Ctrl+9 the menu's items · Esc or Alt+Left back · F5 refresh · "
             u"Ctrl+F search · Ctrl+P print · Enter sends a form or presses the focused button · Ctrl+Enter "
             u"sends from a box of several lines · Esc closes a dialog · Tab goes in screen order"_s)});
    keys->setObjectName(u"shortcuts"_s);
    auto* version = _moreRow(u"info"_s, u"App version"_s, QStringLiteral(ORLAVI_VERSION), u"app-version"_s);
    auto* more = new Section(u"More"_s, {site, help, keys, version});
    more->setObjectName(u"more"_s);
    body->add(more);

    // A child profile leaves through the parent's password, never by signing out.
    if (!d->childProfile) {
        // The button sits in a row of its own with a stretch after it, which keeps it at the left
        // at its natural width.
        auto* signOut = new QPushButton(Brand::icon(u"logout"_s, Brand::accentColour(Brand::Accent::red), 18),
                                        u"Sign out of this PC"_s);
        signOut->setObjectName(u"sign-out-pc"_s);
        signOut->setCursor(Qt::PointingHandCursor);
        Brand::outlineButton(signOut, Brand::Accent::red);
        connect(signOut, &QPushButton::clicked, this, [this] { _signOutHere(); });
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(signOut);
        row->addStretch(1);
        body->add(holder);
    }
    return body;
}

// The device in use gets the "This PC" pill and no button, so signOut stays null for it; it is
// signed out with the button at the foot of the page.
QWidget* AccountPage::_deviceRow(const DeviceSignIn& device, const Loader::Reload& reload) {
    Row row;
    row.icon = device.platform == u"windows"_s ? u"desktop_windows"_s : u"devices_other"_s;
    row.title = device.deviceName;
    QString subtitle =
        u"Signed in "_s + when(device.signedInAt, false) + u" · Last used "_s + relative(device.lastUsedAt);
    if (!device.appVersion.isEmpty())
        subtitle += u" · App "_s + device.appVersion;
    row.subtitles = {subtitle};

    QPushButton* signOut = nullptr;
    if (device.current) {
        row.pillLabel = u"This PC"_s;
        row.pillTone = Tone::info;
    } else {
        signOut = new QPushButton(u"Sign out"_s);
        signOut->setObjectName(u"device-sign-out"_s);
        signOut->setFlat(true);
        signOut->setCursor(Qt::PointingHandCursor);
        // Device and reload are captured by value, as the references passed in do not last until a
        // click.
        connect(signOut, &QPushButton::clicked, this,
                [this, device, reload, signOut] { _signOutDevice(device, reload, signOut); });
    }
    auto* widget = new RowWidget(row, signOut);
    widget->setObjectName(device.current ? u"device-row-current"_s : u"device-row"_s);
    return widget;
}

// The parameters are values because the coroutine goes on after its caller has returned. The
// button is tracked apart from the page, since a reload can replace the rows while the page lives
// on.
QCoro::Task<> AccountPage::_signOutDevice(DeviceSignIn device, Loader::Reload reload, QWidget* button) {
    QPointer<AccountPage> self = this;
    QPointer<QWidget> pressed = button;
    // Named, not a temporary in the co_await expression (g++ 12 destroys those twice).
    const ConfirmText ask{.title = u"Sign out that device?"_s,
                          .body = device.deviceName + u" will need to sign in again."_s,
                          .action = u"Sign out"_s};
    const bool agreed = co_await confirm(this, ask);
    if (!self || !agreed)
        co_return;
    // One revoke at a time for a row.
    if (pressed)
        pressed->setEnabled(false);
    // Being set is what marks a failure, not its text: an error with an empty message still takes
    // the failure path below.
    std::optional<QString> failure;
    try {
        co_await revokeDevice(&d->session->api(), device.id);
    } catch (const ApiException& error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    if (failure) {
        // Only a failure turns the button on again, so that the user can retry. After a success it
        // stays off while the list is fetched anew.
        if (pressed)
            pressed->setEnabled(true);
        toast(this, *failure);
        co_return;
    }
    co_await reload();
}

QCoro::Task<> AccountPage::_signOutHere() {
    const ConfirmText ask{.title = u"Sign out?"_s,
                          .body = u"You will need your email and password to sign in again."_s,
                          .action = u"Sign out"_s};
    QPointer<AccountPage> self = this;
    const bool agreed = co_await confirm(this, ask);
    if (!self || !agreed)
        co_return;
    // Nothing after this wait touches the page, so no further check is needed if signing out takes
    // the page away.
    co_await d->session->signOut();
}
