// bench_reader_start [--finds]: the reader started as the program starts it, on
// the book that the usual search finds (the benchmark points XDG_DATA_HOME at it),
// ended once its first page has been painted (see FirstPaint.h).
//
// With --finds it goes on, in the same window, to time the find bar and paging
// and prints one line per figure ("NAME MILLISECONDS") before it ends:
//   first-find   find bar First of words not looked for before (median)
//   later-find   find bar Last of a word just looked for (median)
//   next-page    the next-section button, page drawn (median)

#include "FirstPaint.h"
#include "app/Startup.h"
#include "data/BookLock.h"
#include "platform/Services.h"
#include "reader/frmMain.h"
#include "search/SearchActions.h"
#include "session/State.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace velmo;

namespace {

// Message boxes answered at once: a find that fails must not wait for a click.
class QuietMessages final : public platform::MessageService {
public:
    platform::Answer show(QWidget*, platform::Icon, platform::Buttons buttons, const QString&,
                          const QString&) override {
        return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
    }
};

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

template <class Step> double timed(Step step) {
    QElapsedTimer t;
    t.start();
    step();
    return double(t.nsecsElapsed()) / 1e6;
}

void timeFinds(reader::frmMain& main) {
    const QStringList words = QStringLiteral("firmament locust charity vineyard trumpet shepherd wilderness "
                                             "covenant harvest chariot")
                                  .split(u' ');
    main.famTextToLookFor->optFind[1]->setChecked(true);
    std::vector<double> first;
    std::vector<double> later;
    for (const QString& word : words) {
        main.datMain->moveFirst();
        main.famTextToLookFor->txtFind->setText(word);
        first.push_back(timed([&] { main.famTextToLookFor->cmdFind_Click(2); }));
        later.push_back(timed([&] { main.famTextToLookFor->cmdFind_Click(3); }));
    }
    std::vector<double> paging;
    main.datMain->moveFirst();
    for (int i = 0; i < 41; ++i)
        paging.push_back(timed([&] { main.datMainButtons[2]->click(); }));
    std::printf("first-find %.3f\nlater-find %.3f\nnext-page %.3f\n", median(first), median(later), median(paging));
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
    const bool finds = argc > 1 && QByteArray(argv[1]) == "--finds";
    auto services = platform::makeQtServices();
    if (finds)
        services->messages = std::make_unique<QuietMessages>();
    platform::install(std::move(services));
    // Before the window, which outlives neither.
    session::State state;
    std::unique_ptr<reader::frmMain> main;
    bench::FirstPaint painted([&] {
        if (finds && main)
            timeFinds(*main);
        // The book is let go of as the program lets go of it at its end, so that the
        // next start finds it free (not a stale lock to take over) as a reader's does.
        if (main)
            releaseTheBook(*main);
        std::_Exit(0);
    });
    main = app::startProgram(state);
    if (!main)
        return 1;
    return app.exec();
}
