// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/IndexBuilder.h"

#include "data/finding/TextIndex.h"
#include "data/store/Sqlite.h"

#include <sqlite3.h>

namespace velmo::data {

IndexBuilder::IndexBuilder(QString path, QString key, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_key(std::move(key)) {}

IndexBuilder::~IndexBuilder() {
    // Set before the join: run() looks at it between steps, so the join waits for the step under
    // way, not the whole build.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void IndexBuilder::start() {
    // The thread stays joinable after run() returns, so a second call does nothing, even once a
    // build has ended.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void IndexBuilder::run() {
    sqlite::Database db;
    if (!db.open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX)) {
        emit finished(Outcome::Failed, db.lastError());
        return;
    }
    textindex::Build build(db, m_key, textindex::Build::Mode::Shared);
    // Starting below 0 lets the first percentage be reported even when it is 0.
    int shown = -1;
    textindex::Build::Step step = textindex::Build::Step::Going;
    while (!m_stop && (step = build.step()) == textindex::Build::Step::Going) {
        if (build.percent() != shown)
            emit progress(shown = build.percent());
    }
    // Tested before step: a stop seen here emits no finished, even when the last step was Done.
    if (m_stop)
        return; // what was built stays marked as being built, and is built anew next time
    if (step == textindex::Build::Step::Done) {
        emit progress(100);
        emit finished(Outcome::Built, {});
    } else {
        emit finished(build.diskFull() ? Outcome::DiskFull : Outcome::Failed, build.error());
    }
}

} // namespace velmo::data
