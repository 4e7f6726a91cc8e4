// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"
#include "reader/frmMain.h"
#include "session/State.h"
#include "support/RecordingServices.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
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

    // How often the program was ended, and with what exit code last.
    int ends = 0;
    int lastExitCode = -1;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
    QString m_oldWork;
};

// Fills the fixed tables of state, loads the settings and then a main window over
// the home's book and state, as the program starts it (without the splash); shown and active when show is set. Empty
// when the load step ended the program.
std::unique_ptr<reader::frmMain> loadMainWindow(session::State& state, bool show = true);

// The main window over a home of its own that lasts as long as the window does;
// used like a pointer to the window. Empty when the reader did not open.
class OpenedReader final {
public:
    OpenedReader() = default;
    OpenedReader(std::unique_ptr<ReaderHome> home, std::unique_ptr<reader::frmMain> main)
        : m_home(std::move(home)), m_main(std::move(main)) {}
    OpenedReader(OpenedReader&&) = default;
    OpenedReader& operator=(OpenedReader&&) = default;

    reader::frmMain* get() const { return m_main.get(); }
    reader::frmMain& operator*() const { return *m_main; }
    reader::frmMain* operator->() const { return m_main.get(); }
    explicit operator bool() const { return m_main != nullptr; }
    ReaderHome& home() const { return *m_home; }
    // The window goes first, then its home.
    void reset() {
        m_main.reset();
        m_home.reset();
    }

private:
    std::unique_ptr<ReaderHome> m_home;
    std::unique_ptr<reader::frmMain> m_main; // after m_home, so that it goes first
};

// Opens the main window, shown and active, on a fresh book of these rows with
// sectionsPerPage sections to a page, in a home of its own.
OpenedReader openReader(const std::vector<data::Section>& rows, int sectionsPerPage = 4);

// The frame of a test case on the real reader: fresh recording services and a
// home of its own for every case, and the main window over the rows it opens.
// A case whose frame holds more calls init() and cleanup() from its own.
class ReaderTest : public QObject {
    Q_OBJECT

protected:
    void open(const std::vector<data::Section>& rows);

    RecordingServices m_services;
    std::unique_ptr<ReaderHome> m_home;
    std::unique_ptr<reader::frmMain> m_main;

protected slots:
    void init();
    void cleanup();
};

} // namespace velmo::test
