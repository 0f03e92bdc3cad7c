/*
 * Fetches the account's children through a loader and turns the list into clickable rows. Each
 * load ends in _build, which creates a complete new body and passes the reload callback on to it.
 * From there a click on a row goes to openChildPage and a click on its button to openChildProfile,
 * both with the session kept in d.
 */
#include "family/children_page.h"

#include "family/child_page.h"
#include "family/child_profiles.h"
#include "family/family_parts.h"
#include "platform/config.h"
#include "records/family.h"
#include "session/session.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace FamilyParts;

struct ChildrenPage::Private {
    Session* session;
};

ChildrenPage::ChildrenPage(Session* session, QWidget* parent)
    : QWidget(parent)
    , d(new Private{session}) {
    setObjectName(u"children-page"_s);
    auto* loader = new Loader([session] { return fetchChildren(&session->api()); },
                              [this](const QList<ChildSummary>& children, Loader::Reload reload) {
                                  return _build(children, std::move(reload));
                              },
                              this);
    loader->setObjectName(u"children-loader"_s);
    bareLayout(this)->addWidget(loader);
}

ChildrenPage::~ChildrenPage() {
    // The child widgets still exist here and are deleted afterwards by the QWidget destructor, so
    // nothing they do while being destroyed may read d.
    delete d;
}

QWidget* ChildrenPage::_build(const QList<ChildSummary>& children, Loader::Reload reload) {
    QList<QWidget*> rows;
    for (const ChildSummary& child : children) {
        QList<QWidget*> parts;
        // Both conditions must hold: a child with a PIN and a login of its own gets the chevron
        // alone.
        if (child.hasPin && !child.ownLogin) {
            auto* open = new QPushButton(u"Open profile"_s);
            open->setObjectName(u"open-profile"_s);
            open->setCursor(Qt::PointingHandCursor);
            // The profile is captured by value, because `child` refers into a list that the button
            // may outlive.
            connect(open, &QPushButton::clicked, this,
                    [this, profile = child.profile()] { openChildProfile(this, d->session, profile); });
            parts.append(open);
        }
        parts.append(Brand::iconLabel(u"chevron_right"_s, Brand::muted, 20));

        // joined() skips empty values, so a child without a level shows relationship and class
        // year with a single separator.
        auto* row = widgetRow(initialBadge(child.name), RowWidget::titleLabel(child.name),
                              joined({child.relationship, child.level, child.classYear}), trailing(parts));
        row->setObjectName(u"child-row"_s);
        row->setClickable(true);
        connect(row, &RowWidget::clicked, this,
                [this, id = child.id] { openChildPage(this, d->session, id); });
        rows.append(row);
    }
    auto* section =
        new Section(u"Children"_s, rows,
                    u"No children linked yet. You can add a child on "_s + Config::siteHost() + u"."_s);
    section->setObjectName(u"children"_s);
    return new PageBody(
        {new PageTitle(u"Your children"_s, u"Their classes, work, marks, missed classes and school fees."_s),
         section},
        980, std::move(reload));
}
