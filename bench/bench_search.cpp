// SPDX-License-Identifier: GPL-3.0-or-later
// bench_search [BOOK] — times the search tools on the real reader window.
//
// Without BOOK it builds the whole King James Bible (31,102 sections, one verse
// each, from Debian's bible-kjv) as a book in a temporary folder. It then opens the
// reader on it under the offscreen platform, with message boxes answered at once,
// and times:
//   - the headers index built from the first section (500 lines), from the
//     "&Headers" button to the list shown;
//   - one find of a common word on the book cursor, and the find bar's First;
//   - the find bar's Next walked from the first to the last section containing
//     that word, every step timed;
//   - a seven-row AND/OR query, from OK to the first page of the result shown.
// Figures are medians of several runs unless said otherwise.
#include "data/finding/BookCursor.h"
#include "data/store/Book.h"
#include "feast/FeastCalendar.h"
#include "platform/Services.h"
#include "reader/frmMain.h"
#include "search/SearchActions.h"
#include "search/frmHeaders.h"
#include "search/frmQuery.h"
#include "session/State.h"
#include "settings/Settings.h"
#include "support/ReaderDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velmo;

namespace {

class QuietMessages final : public platform::MessageService {
public:
    platform::Answer show(QWidget*, platform::Icon, platform::Buttons buttons, const QString&,
                          const QString& text) override {
        shown.append(text);
        return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
    }
    QStringList shown;
};

QString roman(int n) {
    static const std::pair<int, const char*> digits[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                         {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                         {5, "V"},    {4, "IV"},   {1, "I"}};
    QString out;
    for (const auto& [value, letters] : digits) {
        for (; n >= value; n -= value)
            out += QLatin1String(letters);
    }
    return out;
}

// The whole KJV, one verse a section: a chapter's first verse carries the chapter
// in roman numerals, Genesis 1:1 and Matthew 1:1 the two parts; 25 verses a page.
std::vector<data::Section> kjvSections() {
    QProcess bible;
    bible.start(QStringLiteral("bible"),
                {QStringLiteral("-l"), QStringLiteral("100000"), QStringLiteral("Ge1:1-Re22:21")});
    if (!bible.waitForFinished(60000) || bible.exitCode() != 0)
        return {};
    const QStringList lines = QString::fromUtf8(bible.readAllStandardOutput()).split(QLatin1Char('\n'));
    static const QRegularExpression chapter(QStringLiteral("^(\\S.*) (\\d+)$"));
    static const QRegularExpression verse(QStringLiteral("^\\s+(\\d+) (.*)$"));
    std::vector<data::Section> rows;
    QString book;
    int chapterNumber = 0;
    for (const QString& line : lines) {
        if (const auto c = chapter.match(line); c.hasMatch()) {
            book = c.captured(1);
            chapterNumber = c.captured(2).toInt();
            continue;
        }
        const auto v = verse.match(line);
        if (!v.hasMatch())
            continue;
        data::Section s;
        s.id = qint64(rows.size() + 1);
        s.page = 3 + qint64(rows.size()) / 25;
        const bool first = v.captured(1) == QLatin1String("1");
        if (first && book == QLatin1String("Genesis") && chapterNumber == 1)
            s.roman = QStringLiteral("Part One");
        else if (first && book == QLatin1String("Matthew") && chapterNumber == 1)
            s.roman = QStringLiteral("Part Two");
        else
            s.roman = first ? roman(chapterNumber) : QString();
        s.body = v.captured(2);
        rows.push_back(std::move(s));
    }
    return rows;
}

struct Figures {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double median() const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double percentile(double p) const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[std::min(s.size() - 1, std::size_t(p * double(s.size())))];
    }
    double total() const {
        double t = 0;
        for (double v : ms)
            t += v;
        return t;
    }
};

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

template <class Window> Window* openWindow(reader::frmMain& main) {
    for (Window* w : main.findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
        if (w->isLoaded())
            return w;
    }
    return nullptr;
}

constexpr int kRuns = 15;
const QString kWord = QStringLiteral("love");

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The reader finds the book and keeps its settings under these: never the user's own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);

    const QString bookPath = home.filePath(QStringLiteral("data/velmo/velmo.mdb"));
    QDir().mkpath(QFileInfo(bookPath).path());
    if (argc > 1) {
        if (!QFile::copy(QString::fromLocal8Bit(argv[1]), bookPath)) {
            std::fprintf(stderr, "bench_search: cannot copy %s\n", argv[1]);
            return 1;
        }
    } else {
        const std::vector<data::Section> rows = kjvSections();
        if (rows.empty()) {
            std::fprintf(stderr, "bench_search: the bible program (Debian's bible-kjv) gave no verses\n");
            return 1;
        }
        if (const Status made = data::Book::create(bookPath, rows); !made) {
            std::fprintf(stderr, "bench_search: %s\n", qPrintable(made.error()));
            return 1;
        }
    }

    auto services = platform::makeQtServices();
    auto quiet = std::make_unique<QuietMessages>();
    QuietMessages* messages = quiet.get();
    services->messages = std::move(quiet);
    platform::install(std::move(services));

    session::State state;
    feast::InitLookupTables(state);
    settings::Store store;
    store.LoadSettings();
    store.update([](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 4; });
    reader::frmMain main(state, store);
    if (!main.load()) {
        std::fprintf(stderr, "bench_search: the reader did not open the book: %s\n",
                     qPrintable(messages->shown.join(QLatin1Char('\n'))));
        return 1;
    }
    main.show();
    settle();
    const test::ReaderDriver ui(main);
    data::BookCursor& cursor = ui.cursor();
    std::printf("book: %d sections\n", cursor.recordCount());

    // The headers index from the first section.
    Figures headers;
    int lines = 0;
    for (int run = 0; run < kRuns; ++run) {
        cursor.moveFirst();
        QElapsedTimer t;
        t.start();
        ui.cmdGoTo()->click();
        headers.add(msSince(t));
        search::frmHeaders* index = openWindow<search::frmHeaders>(main);
        lines = index ? index->lstAll->count() : -1;
        if (index)
            index->close();
        settle();
    }
    std::printf("headers index from the first section (%d lines): median %.2f ms, max %.2f ms\n", lines,
                headers.median(), headers.max());

    // One find on the book cursor, and the find bar's First: each with a word not
    // looked for before, so that no kept match set helps. The very first find of the
    // run also folds the book's text once.
    const QStringList words = QStringLiteral("love God fire light water earth king house land people day son hand "
                                             "city word")
                                  .split(QLatin1Char(' '));
    const QStringList otherWords = QStringLiteral("lord father mother brother sister heart soul spirit bread wine "
                                                  "gold silver stone tree field")
                                       .split(QLatin1Char(' '));
    Figures cursorFind;
    Figures first;
    ui.optFind(1)->setChecked(true);
    for (int run = 0; run < int(words.size()); ++run) {
        const QString& word = words[run];
        cursor.moveLast();
        QElapsedTimer t;
        t.start();
        cursor.findFirst(data::Criterion::like(data::Field::Body, QLatin1Char('*') + word + QLatin1Char('*')));
        cursorFind.add(msSince(t));
        ui.txtFind()->setText(otherWords[run]);
        cursor.moveLast();
        t.restart();
        ui.cmdFind(2)->click();
        first.add(msSince(t));
    }
    std::printf("single find on the cursor (find first, a new word each time): median %.3f ms, max %.3f ms\n",
                cursorFind.median(), cursorFind.max());
    std::printf("find bar First (a new word each time; find, page drawn, highlight): median %.3f ms, max %.3f ms\n",
                first.median(), first.max());

    // Next walked from the first match to the last.
    ui.txtFind()->setText(kWord);
    ui.cmdFind(2)->click();
    Figures walk;
    int sections = 1;
    const qsizetype before = messages->shown.size();
    for (;;) {
        const auto mark = cursor.bookmark();
        QElapsedTimer t;
        t.start();
        ui.cmdFind(0)->click();
        const double ms = msSince(t);
        if (messages->shown.size() != before)
            break; // the walk's end: "There were no more paragraphs found ..."
        walk.add(ms);
        if (cursor.bookmark() != mark)
            ++sections;
    }
    std::printf("find bar Next walk over \"%s\": %zu steps (%d sections), median %.3f ms, 99th percentile %.3f ms, "
                "slowest %.3f ms, total %.0f ms\n",
                qPrintable(kWord), walk.ms.size(), sections, walk.median(), walk.percentile(0.99), walk.max(),
                walk.total());

    // A seven-row query, from OK to the first page shown. Row 7 changes from run to
    // run so that each query is worked out anew.
    const QStringList texts{QStringLiteral("love"),  QStringLiteral("God"),   QStringLiteral("fire"),
                            QStringLiteral("light"), QStringLiteral("water"), QStringLiteral("earth")};
    const int connectors[6] = {0, 1, 0, 1, 0, 1}; // love AND God OR fire AND light OR water AND earth OR ...
    Figures query;
    int found = 0;
    for (int run = 0; run < int(words.size()); ++run) {
        search::cmdQuery_Click(main, 1);
        search::cmdQuery_Click(main, 0);
        search::frmQuery* dialog = openWindow<search::frmQuery>(main);
        if (!dialog) {
            std::fprintf(stderr, "bench_search: the query dialog did not open\n");
            return 1;
        }
        for (int row = 0; row < 6; ++row)
            dialog->txtQuery[row]->setText(texts[row]);
        dialog->txtQuery[6]->setText(words[run] + QStringLiteral("s"));
        for (int k = 0; k < 6; ++k)
            dialog->cboAndOr[k]->setCurrentIndex(connectors[k]);
        QElapsedTimer t;
        t.start();
        dialog->cmdQuery[0]->click();
        query.add(msSince(t));
        if (run == 0)
            found = cursor.recordCount();
        settle();
    }
    std::printf("seven-row query, OK to the first page shown (%d sections for the first): median %.2f ms, "
                "max %.2f ms\n",
                found, query.median(), query.max());
    search::cmdQuery_Click(main, 1);
    return 0;
}
