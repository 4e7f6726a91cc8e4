// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "app/BookHold.h"
#include "app/FirstRun.h"
#include "app/OpenWindow.h"
#include "app/SessionEnd.h"
#include "app/frmSplash.h"
#include "data/store/Book.h"
#include "data/store/DatabaseLocation.h"
#include "feast/FeastCalendar.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWindow>

namespace velmo::app {

namespace {

// The window system maps a new window and asks for its picture a moment after it
// is shown, so one pass over the pending events can leave the splash unpainted
// (an empty space on the screen) for the whole of the load. Wait, briefly, until
// it is on the screen, then paint it at once.
void paintSplash() {
    QCoreApplication::processEvents();
    frmSplash* window = splash();
    if (!window || !window->windowHandle())
        return;
    const QDeadlineTimer deadline(2000);
    while (!window->windowHandle()->isExposed() && !deadline.hasExpired()) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    window->repaint();
    QCoreApplication::processEvents();
}

} // namespace

std::unique_ptr<reader::frmMain> startProgram(session::State& state, settings::Store& store) {
    feast::InitLookupTables(state);
    store.LoadSettings();
    const bool found = !data::LoadDataBasePath(store.bookPlaces()).isEmpty();
    // A second start on a book already open ends here, before its splash.
    std::unique_ptr<data::BookLock> bookLock;
    if (found && !(bookLock = holdTheBook(store)))
        return nullptr;
    showSplash();
    // The splash is painted before the slower work begins.
    paintSplash();
    // Without a book the reader is offered one, over the splash, and the book chosen is held as any other.
    if (!found && (!offerABook(store) || !(bookLock = holdTheBook(store)))) {
        closeSplash();
        return nullptr;
    }
    auto main = std::make_unique<reader::frmMain>(state, store);
    bookLock.release()->setParent(main.get()); // held as long as the window lives
    QObject::connect(main.get(), &reader::frmMain::laidOut, main.get(), [] { closeSplash(); });
    if (!main->load()) {
        closeSplash();
        return nullptr;
    }
    main->show();
    // Ended from outside, the reader keeps what it would keep when closed, and lets go of the book.
    endOnSessionEnd(main.get(), [window = main.get()] { window->endSession(); });
    answerLaterStarts(main->book()->path(), main.get());
    return main;
}

} // namespace velmo::app
