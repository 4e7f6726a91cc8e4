// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"
#include "reader/frmMain.h"
#include "session/State.h"
#include "support/ReaderDriver.h"
#include "support/ReaderHome.h"
#include "support/RecordingServices.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmo::test {

// Fills the fixed tables of state, loads the settings and then a main window over
// the home's book and state, as the program starts it (without the splash); shown and active when show is set. Empty
// when the load step ended the program.
std::unique_ptr<reader::frmMain> loadMainWindow(session::State& state, settings::Store& store, bool show = true);

// Lets the event loop go round its queue turns times, so that what the last step set
// going (a window's activation and another's answer to it, a repeat left queued) has
// run: the positive end a test waits for where it checks that something does not happen.
void runQueuedEvents(int turns = 5);

// The frame of every test on the real reader: fresh recording services and a home
// of its own for every case, and the main window over the rows it opens, worked
// through ui(). A case whose frame holds more calls init() and cleanup() from its own.
class ReaderTest : public QObject {
    Q_OBJECT

protected:
    // Opens the main window, shown and active, on a fresh book of these rows, with
    // sectionsPerPage sections to a page when it is given (else the settings' own),
    // once the book's find index is built.
    void open(const std::vector<data::Section>& rows, std::optional<int> sectionsPerPage = std::nullopt);
    ReaderDriver ui() const { return ReaderDriver(*m_main); }

    RecordingServices m_services;
    std::unique_ptr<ReaderHome> m_home;
    std::unique_ptr<reader::frmMain> m_main;

protected slots:
    void init();
    void cleanup();
};

} // namespace velmo::test
