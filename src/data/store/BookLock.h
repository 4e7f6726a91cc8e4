// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

namespace velmo::data {

// One program at a time writes a book: a lock file beside it (velmo.mdb.lock)
// names the program that holds it. A holder that ended without letting go (a
// crash, a kill) leaves a stale lock, which the next taker removes, as it does a
// lock file left without a holder's name. The lock goes with this object.
class BookLock final : public QObject {
    Q_DISABLE_COPY_MOVE(BookLock)

public:
    enum class Outcome {
        Taken,
        HeldElsewhere, // by another program that is still running
        // Named as held on another computer (a shared folder, a moved disk): whether
        // it is still open there cannot be told from here.
        HeldOnOtherHost,
        NotPossible, // no lock file can be made there (a read-only folder): nothing can be written either
    };

    explicit BookLock(const QString& bookPath, QObject* parent = nullptr);
    Outcome take();
    // The name of the program holding the lock ("velmo", "velmo-book"), if any,
    // with the command velmo-book runs where it can be told ("velmo-book merge-notes").
    QString holder() const;
    // The computer named in the lock file, if any.
    QString holderHost() const;
    // Takes the lock over from a holder that the reader knows is gone (one on
    // another computer); false when it still cannot be taken.
    bool takeOver();

    static QString lockPath(const QString& bookPath);

private:
    QString m_path;
    QLockFile m_file;
};

// Said when the lock names another computer: "The book … was last opened on the
// computer HOST and not closed there. If it is not open there now, Velmo can take
// it over."; the asker adds how.
QString otherHostText(const QString& bookPath, const QString& host);

} // namespace velmo::data
