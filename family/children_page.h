#pragma once
// The page of the page key "children": every child linked to the account, each
// opening its child page, and "Open profile" for a child who has a profile PIN
// and no login of its own.
//
//   shell root for "children":   new ChildrenPage(session)

#include "ui/loader.h"

#include <QList>
#include <QWidget>

class Session;
struct ChildSummary;

class ChildrenPage : public QWidget {
    Q_OBJECT
public:
    explicit ChildrenPage(Session* session, QWidget* parent = nullptr);
    ~ChildrenPage() override;

private:
    QWidget* _build(const QList<ChildSummary>& children, Loader::Reload reload);

    struct Private;
    Private* d;
};
