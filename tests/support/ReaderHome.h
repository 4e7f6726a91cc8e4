// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"
#include "session/State.h"
#include "settings/Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace velmo::test {

// A data folder and a settings folder of the test's own, so the reader finds the
// test's book where it looks first ($XDG_DATA_HOME/velmo/velmo.mdb) and keeps its
// settings in a fresh file; the working folder is an empty one of its own. The end of the program is recorded instead
// of ending the test run. Everything is put back when it goes.
class ReaderHome final {
public:
    ReaderHome();
    ~ReaderHome();
    ReaderHome(const ReaderHome&) = delete;
    ReaderHome& operator=(const ReaderHome&) = delete;

    QString bookPath() const;
    QString settingsPath() const;
    // Writes the rows as the book; false when it could not be written.
    bool writeBook(const std::vector<data::Section>& rows) const;
    // Writes the settings file as given (lines joined with line ends).
    void writeSettings(const QStringList& lines) const;
    QString readSettings() const;

    // The state a run of the program in this home shares among its windows.
    session::State state;
    // The settings store of such a run.
    settings::Store store;

    // How often the program was ended, and with what exit code last.
    int ends = 0;
    int lastExitCode = -1;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
    QString m_oldWork;
};

} // namespace velmo::test
