/*
 * Holds one process-wide list of callbacks, which lines() runs afresh and merges by key.
 */
#include "ui/unsent_work.h"

#include <QPointer>

#include <vector>

namespace {

struct Entry {
    QPointer<QObject> owner;
    UnsentWork::Describe describe;
};

std::vector<Entry>& _entries() {
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

void UnsentWork::add(QObject* owner, Describe describe) {
    auto& entries = _entries();
    std::erase_if(entries, [](const Entry& e) { return !e.owner; });
    entries.push_back({owner, std::move(describe)});
}

QStringList UnsentWork::lines() {
    auto& entries = _entries();
    // Entries of destroyed owners must go first, since a callback may capture its owner.
    std::erase_if(entries, [](const Entry& e) { return !e.owner; });
    QStringList keys, lines;
    // A callback must not call add: growing the vector would invalidate this loop.
    for (const Entry& e : entries)
        for (const auto& [key, line] : e.describe())
            if (!keys.contains(key)) {
                // The first wording for a key wins.
                keys.append(key);
                lines.append(line);
            }
    return lines;
}
