#pragma once
// What the learner has typed, picked or is sending and that closing the window
// would lose: forms and the run's drafts say so here, and the window asks
// before it closes while there is any.
//
//   UnsentWork::add(this, [this] { return hasDraft() ? Lines{{key, u"Your work for “…”"_s}} : Lines{}; });
//   const QStringList lost = UnsentWork::lines();   // each kind of work once, in the order added

#include "orlavi_export.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace UnsentWork {

// A line per piece of work, keyed so that the same work told by two owners
// (a form on show and the draft kept of it) is said once.
using Lines = QList<QPair<QString, QString>>;
using Describe = std::function<Lines()>;

// `describe` is asked each time; it goes when `owner` is destroyed.
ORLAVI_EXPORT void add(QObject* owner, Describe describe);
ORLAVI_EXPORT QStringList lines();

} // namespace UnsentWork
