// SPDX-License-Identifier: GPL-3.0-or-later
// bench_reader_start [--steps]: the reader started as the program starts it, on
// the book that the usual search finds (the benchmark points XDG_DATA_HOME at it),
// ended once its first page has been painted (see FirstPaint.h).
//
// With --steps it goes on, in the same window, to time the reader's steps, each
// from the click to the page painted again, and prints one line per step ("NAME
// MILLISECONDS", the median of its runs) before it ends:
//   query        a query of seven texts, OK to its first page painted
//   query-count  the same, to its count told (a message box answered at once); the count
//                is read between the events, a slice at a time, after the first page
//   query-count-held  the longest the reader's events waited meanwhile (OK included)
//   locate       a section label chosen in the go-to list ("Part Two")
//   go-to-page   "&Go!" in the page window, a page in the middle of the book
//   headers      the headers index from the first section, to the list shown
//   first-find   find bar First of words not looked for before
//   first-wild   find bar First of wildcard patterns without a plain run of three
//   later-find   find bar Last of a word just looked for
//   find-next    find bar Next of a word, from its first match on
//   find-all     the hit list of the first-find words, to its first rows and count painted
//                (the hits are counted after, a slice at a time, while the reader can type)
//   next-page    the next-section button
//   note-save    a typed note written as the reader moves to the next section
// The note written is put back as it was before the program ends.

#include "FirstPaint.h"
#include "app/Startup.h"
#include "data/finding/BookCursor.h"
#include "data/finding/FindEngine.h"
#include "data/store/BookLock.h"
#include "navigation/NavigationActions.h"
#include "navigation/frmGoto.h"
#include "platform/Services.h"
#include "reader/frmMain.h"
#include "search/FindBar.h"
#include "search/GoToBar.h"
#include "search/SearchActions.h"
#include "search/frmFindAll.h"
#include "search/frmHeaders.h"
#include "search/frmQuery.h"
#include "session/State.h"
#include "settings/Settings.h"
#include "support/ReaderDriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace velmo;

namespace {

// Message boxes answered at once: a find that fails must not wait for a click.
int messagesShown = 0;
class QuietMessages final : public platform::MessageService {
public:
    platform::Answer show(QWidget*, platform::Icon, platform::Buttons buttons, const QString&,
                          const QString&) override {
        ++messagesShown;
        return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
    }
};

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

// A step timed to the page painted: what it left to the event loop runs, and
// the page is painted before the clock stops.
template <class Step> double timed(reader::frmMain& main, Step step) {
    QWidget* page = test::ReaderDriver(main).txtMain()->viewport();
    QElapsedTimer t;
    t.start();
    step();
    QCoreApplication::processEvents();
    page->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

template <class Window> Window* openWindow(reader::frmMain& main) {
    for (Window* w : main.findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
        if (w->isLoaded())
            return w;
    }
    return nullptr;
}

void print(const char* name, const std::vector<double>& ms) {
    std::printf("%s %.3f\n", name, median(ms));
}

// When the page was first painted after start(), in milliseconds (-1: not yet).
class PaintClock final : public QObject {
public:
    explicit PaintClock(QWidget* page) : m_page(page) { page->installEventFilter(this); }
    void start() {
        m_painted = -1;
        m_clock.start();
    }
    double painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_page && event->type() == QEvent::Paint && m_painted < 0)
            m_painted = double(m_clock.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    QWidget* m_page;
    QElapsedTimer m_clock;
    double m_painted = -1;
};

void timeQueries(reader::frmMain& main) {
    const test::ReaderDriver ui(main);
    // love AND God OR fire AND light OR water AND earth OR a seventh text that
    // changes from run to run, so that each query is worked out anew.
    const QStringList texts{QStringLiteral("love"),  QStringLiteral("God"),   QStringLiteral("fire"),
                            QStringLiteral("light"), QStringLiteral("water"), QStringLiteral("earth")};
    const QStringList seventh = QStringLiteral("kings houses lands peoples days sons hands").split(u' ');
    std::vector<double> ms;
    std::vector<double> firstPage;
    std::vector<double> held;
    PaintClock clock(ui.txtMain()->viewport());
    for (const QString& last : seventh) {
        search::cmdQuery_Click(main, 0);
        search::frmQuery* dialog = openWindow<search::frmQuery>(main);
        if (!dialog)
            return;
        for (int row = 0; row < 6; ++row)
            dialog->txtQuery[row]->setText(texts[row]);
        dialog->txtQuery[6]->setText(last);
        for (int k = 0; k < 6; ++k)
            dialog->cboAndOr[k]->setCurrentIndex(k % 2);
        clock.start();
        const int told = messagesShown;
        QElapsedTimer t;
        t.start();
        dialog->cmdQuery[0]->click();
        double longest = double(t.nsecsElapsed()) / 1e6;
        // The count follows between the events: each pass of the loop is as long as a key would wait.
        while (messagesShown == told && t.elapsed() < 60000) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(pass.nsecsElapsed()) / 1e6);
        }
        ui.txtMain()->viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        held.push_back(longest);
        firstPage.push_back(clock.painted());
        search::cmdQuery_Click(main, 1); // UnQuery
        QCoreApplication::processEvents();
    }
    print("query", firstPage);
    print("query-count", ms);
    print("query-count-held", held);
}

void timeGoing(reader::frmMain& main) {
    const test::ReaderDriver ui(main);
    std::vector<double> locate;
    std::vector<double> page;
    std::vector<double> headers;
    for (int run = 0; run < 7; ++run) {
        ui.cursor().moveFirst();
        locate.push_back(timed(main, [&] { search::cmbGoto_Click(main, QStringLiteral("Part Two")); }));
        navigation::showGotoPage(main);
        // The page window closes itself and is deleted once it has gone to the page.
        for (navigation::frmGoto* shown : main.findChildren<navigation::frmGoto*>()) {
            if (!shown->isVisible())
                continue;
            const QPointer<navigation::frmGoto> dialog(shown);
            dialog->cmbPage->setCurrentIndex(dialog->cmbPage->count() / 2);
            page.push_back(timed(main, [&] { dialog->cmdGoto[0]->click(); }));
            if (dialog)
                dialog->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui.cursor().moveFirst();
        headers.push_back(timed(main, [&] { ui.cmdGoTo()->click(); }));
        if (auto* index = openWindow<search::frmHeaders>(main))
            index->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    print("locate", locate);
    print("go-to-page", page);
    print("headers", headers);
}

void timeFinds(reader::frmMain& main) {
    const test::ReaderDriver ui(main);
    const QStringList words = QStringLiteral("firmament locust charity vineyard trumpet shepherd wilderness "
                                             "covenant harvest chariot")
                                  .split(u' ');
    const QStringList wild = QStringLiteral("l?ve g?d [!a-z]an ?ea [xz]? so#").split(u' ');
    ui.optFind(1)->setChecked(true);
    std::vector<double> first;
    std::vector<double> later;
    for (const QString& word : words) {
        ui.cursor().moveFirst();
        ui.txtFind()->setText(word);
        first.push_back(timed(main, [&] { ui.cmdFind(2)->click(); }));
        later.push_back(timed(main, [&] { ui.cmdFind(3)->click(); }));
    }
    std::vector<double> firstWild;
    for (const QString& pattern : wild) {
        ui.cursor().moveFirst();
        ui.txtFind()->setText(pattern);
        firstWild.push_back(timed(main, [&] { ui.cmdFind(2)->click(); }));
    }
    std::vector<double> next;
    ui.txtFind()->setText(QStringLiteral("love"));
    ui.cmdFind(2)->click();
    for (int i = 0; i < 41; ++i)
        next.push_back(timed(main, [&] { ui.cmdFind(0)->click(); }));
    // The hit list of the same words, each not looked for before, as it lists after the pause.
    std::vector<double> findAll;
    ui.txtFind()->setText(words[0]);
    main.findChild<QAction*>(QStringLiteral("mnuEditFindAll"))->trigger();
    if (auto* list = main.findChild<search::frmFindAll*>()) {
        QCoreApplication::processEvents();
        for (const QString& word : words) {
            ui.txtFind()->setText(word);
            ui.cursor().book()->findEngine().forgetMatchSets();
            QElapsedTimer t;
            t.start();
            list->refresh();
            list->lstHits->viewport()->repaint();
            findAll.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        list->close();
    }
    print("first-find", first);
    print("first-wild", firstWild);
    print("later-find", later);
    print("find-next", next);
    print("find-all", findAll);
    std::printf("find-all-ratio %.2f\n", median(findAll) / std::max(median(first), 1e-6));
}

void timePaging(reader::frmMain& main) {
    const test::ReaderDriver ui(main);
    std::vector<double> paging;
    ui.cursor().moveFirst();
    for (int i = 0; i < 41; ++i)
        paging.push_back(timed(main, [&] { ui.datMainButton(2)->click(); }));
    print("next-page", paging);

    // A note typed in the panel, written as the reader moves on; then put back.
    std::vector<double> save;
    for (int i = 0; i < 7; ++i) {
        ui.cursor().moveFirst();
        const QString before = ui.txtNote()->toPlainText();
        ui.txtNote()->setPlainText(before + QStringLiteral(" (a note of the benchmark)"));
        save.push_back(timed(main, [&] { ui.datMainButton(2)->click(); }));
        ui.cursor().moveFirst();
        ui.txtNote()->setPlainText(before);
        ui.datMainButton(2)->click();
    }
    print("note-save", save);
}

void timeSteps(reader::frmMain& main) {
    timeQueries(main);
    timeGoing(main);
    timeFinds(main);
    timePaging(main);
    std::fflush(stdout);
}

// The window holds the book's lock as one of its children.
void releaseTheBook(reader::frmMain& main) {
    for (QObject* child : main.children()) {
        if (auto* lock = dynamic_cast<data::BookLock*>(child)) {
            delete lock;
            return;
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool steps = argc > 1 && QByteArray(argv[1]) == "--steps";
    auto services = platform::makeQtServices();
    if (steps)
        services->messages = std::make_unique<QuietMessages>();
    platform::install(std::move(services));
    // Before the window, which outlives neither.
    session::State state;
    settings::Store store;
    std::unique_ptr<reader::frmMain> main;
    bench::FirstPaint painted([&] {
        if (steps && main)
            timeSteps(*main);
        // The book is let go of as the program lets go of it at its end, so that the
        // next start finds it free (not a stale lock to take over) as a reader's does.
        if (main)
            releaseTheBook(*main);
        std::_Exit(0);
    });
    main = app::startProgram(state, store);
    if (!main)
        return 1;
    return app.exec();
}
