// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Book.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "search/FindBar.h"
#include "settings/Settings.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace velmo;

namespace {

std::vector<data::Section> tenSections() {
    std::vector<data::Section> rows;
    for (int i = 1; i <= 10; ++i)
        rows.push_back(test::section(i, i, QString::number(i), QStringLiteral("Section %1").arg(i)));
    return rows;
}

#ifdef Q_OS_UNIX
// Another program that holds the book in an exclusive transaction until it is let go.
class ExclusiveHolder final {
public:
    explicit ExclusiveHolder(const QString& book) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(m_release) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(m_release[1]); // the end of the pipe, seen once the test closes its side
            sqlite3* db = nullptr;
            const bool held =
                sqlite3_open_v2(book.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            const char byte = held ? 1 : 0;
            char go = 0;
            if (write(ready[1], &byte, 1) == 1 && held && read(m_release[0], &go, 1) >= 0)
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        close(ready[1]);
        close(m_release[0]);
        char byte = 0;
        m_holds = m_pid > 0 && read(ready[0], &byte, 1) == 1 && byte == 1;
        close(ready[0]);
    }
    ~ExclusiveHolder() { letGo(); }
    bool holds() const { return m_holds; }
    void letGo() {
        if (m_pid > 0) {
            close(m_release[1]);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    bool m_holds = false;
};
#endif

} // namespace

// Another program holding the book for a while (a write of its own) is no end of the
// book: the reader is told, and the page, the place and the note are kept.
class BusyBookTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    // The note panel on the page's first section, or on its third, chosen with Alt+Down.
    void aMoveWhileAnotherProgramHoldsTheBookKeepsThePlaceAndTheNote_data() {
        QTest::addColumn<int>("noteSection");
        QTest::newRow("the first section's note") << 0;
        QTest::newRow("the third section's note") << 2;
    }
    void aMoveWhileAnotherProgramHoldsTheBookKeepsThePlaceAndTheNote() {
#ifndef Q_OS_UNIX
        QSKIP("the other program is a forked process");
#else
        open(tenSections());
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 3; });
        m_main->WriteTextToScreen();
        QFETCH(int, noteSection);
        for (int i = 0; i < noteSection; ++i)
            QTest::keyClick(ui().txtMain(), Qt::Key_Down, Qt::AltModifier);
        const QString page = platform::textbox::text(ui().txtMain());
        const QString title = m_main->windowTitle();
        QCOMPARE(ui().cursor().current()->id.value_or(-1), 1);

        ExclusiveHolder other(m_home->bookPath());
        QVERIFY(other.holds());
        const QString told = QStringLiteral("The book is in use by another program; try again in a moment.");
        // The next page, and ">" (one section on, which used to take the busy book for its end and go to the last).
        for (const auto& move : std::vector<std::function<void()>>{
                 [&] { QTest::keyClick(ui().txtMain(), Qt::Key_PageDown, Qt::ControlModifier); },
                 [&] { ui().datMainButton(2)->click(); }}) {
            m_services.messages->shown.clear();
            move();
            QTRY_COMPARE(m_services.messages->shown.size(), std::size_t(1));
            QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Exclamation);
            QCOMPARE(m_services.messages->shown[0].text, told);
            QCOMPARE(ui().cursor().bookmark(), data::BookCursor::Mark(1));
            QCOMPARE(platform::textbox::text(ui().txtMain()), page);
            QCOMPARE(m_main->windowTitle(), title);
            // The page drawing left half-way lowers the flag it raised, so the next move draws again.
            QVERIFY(!m_main->state().ScreenBusy);
        }

        // A note typed meanwhile is kept for the section the page shows, and written once the book is free.
        ui().txtNote()->setFocus();
        QTest::keyClicks(ui().txtNote(), QStringLiteral("kept"));
        QVERIFY(ui().cursor().hasPendingNote());
        other.letGo();
        m_services.messages->shown.clear();
        QTest::keyClick(ui().txtMain(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(ui().cursor().current()->id.value_or(-1), 4);
        QVERIFY(m_services.messages->shown.empty());
        const auto rows = data::Book::open(m_home->bookPath()).value()->readAll();
        for (std::size_t i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].note,
                     i == std::size_t(noteSection) ? std::optional(QStringLiteral("kept")) : std::nullopt);
        // The page keys work on as before.
        QTest::keyClick(ui().txtMain(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(ui().cursor().current()->id.value_or(-1), 7);
#endif
    }

    // A find, a list of finds, a query or the headers index asked for while another program holds the book:
    // the reader is told that the book is in use, never that nothing was found, and the page, the place and
    // the rows shown stay.
    void aSearchWhileAnotherProgramHoldsTheBookSaysSo_data() {
        QTest::addColumn<std::function<void(reader::frmMain&)>>("step");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("queried"); // a query in force before
        const QString inUse = QStringLiteral("The book is in use by another program; try again in a moment.");
        const auto findBar = [](int button) {
            return [button](reader::frmMain& main) {
                const test::ReaderDriver ui(main);
                ui.txtFind()->setText(QStringLiteral("Section 9"));
                ui.cmdFind(button)->click();
            };
        };
        QTest::newRow("find next") << std::function<void(reader::frmMain&)>(findBar(0)) << inUse << false;
        QTest::newRow("find last") << std::function<void(reader::frmMain&)>(findBar(3)) << inUse << true;
        QTest::newRow("query") << std::function<void(reader::frmMain&)>([](reader::frmMain& main) {
            main.showRows(data::Criterion::like(data::Field::Body, QStringLiteral("*9*")));
        }) << inUse << false;
        const std::function<void(reader::frmMain&)> headers = [](reader::frmMain& main) {
            main.action(reader::MenuItem::HeadersIndex)->trigger();
        };
        QTest::newRow("headers index") << headers << inUse << false;
        QTest::newRow("headers index of a query") << headers << inUse << true;
        QTest::newRow("find all")
            << std::function<void(reader::frmMain&)>([](reader::frmMain& main) {
                   test::ReaderDriver(main).txtFind()->setText(QStringLiteral("Section 9"));
                   main.findChild<QAction*>(QStringLiteral("mnuEditFindAll"))->trigger();
               })
            << QStringLiteral("The book %1 cannot be read now: another program is using it. Close that program and "
                              "try again.")
            << false;
    }
    void aSearchWhileAnotherProgramHoldsTheBookSaysSo() {
#ifndef Q_OS_UNIX
        QSKIP("the other program is a forked process");
#else
        QFETCH(std::function<void(reader::frmMain&)>, step);
        QFETCH(QString, told);
        QFETCH(bool, queried);
        open(tenSections());
        m_home->store.update([](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 3; });
        const QString query = QStringLiteral("*Section*");
        if (queried) {
            m_main->state().QueryActive = true;
            m_main->showRows(data::Criterion::like(data::Field::Body, query));
        }
        m_main->WriteTextToScreen();
        const QString page = platform::textbox::text(ui().txtMain());
        const QString title = m_main->windowTitle();

        ExclusiveHolder other(m_home->bookPath());
        QVERIFY(other.holds());
        m_services.messages->shown.clear();
        step(*m_main);
        QTRY_COMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Exclamation);
        QCOMPARE(m_services.messages->shown[0].text,
                 told.arg(u'"' + QDir::toNativeSeparators(m_home->bookPath()) + u'"'));
        QCOMPARE(ui().cursor().bookmark(), data::BookCursor::Mark(1));
        QCOMPARE(ui().cursor().query().has_value(), queried);
        if (queried)
            QCOMPARE(ui().cursor().query()->toString(), data::Criterion::like(data::Field::Body, query).toString());
        QCOMPARE(m_main->state().QueryActive, queried);
        QCOMPARE(platform::textbox::text(ui().txtMain()), page);
        QCOMPARE(m_main->windowTitle(), title);

        // Once the book is free, finds answer again.
        other.letGo();
        QTRY_VERIFY(!ui().cursor().isBusy());
        m_services.messages->shown.clear();
        QVERIFY(ui().cursor().findFirst(data::Criterion::like(data::Field::Body, QStringLiteral("*Section 9*"))));
        QCOMPARE(ui().cursor().current()->id.value_or(-1), 9);
#endif
    }
};

VELMO_TEST(BusyBookTest)
#include "tst_busybook.moc"
