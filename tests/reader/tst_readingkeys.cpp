// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/BookCursor.h"
#include "data/finding/Criterion.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "settings/frmoptions.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextDocument>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

using namespace velmo;

namespace {

// Ten sections, one a page number of its own, "odd" in the odd ones.
std::vector<data::Section> tenSections() {
    std::vector<data::Section> rows;
    for (int i = 1; i <= 10; ++i)
        rows.push_back(
            test::section(i, i, QString::number(i), QStringLiteral("Section %1%2").arg(i).arg(i % 2 ? " odd" : "")));
    return rows;
}

qint64 firstId(const test::ReaderDriver& ui) {
    return ui.cursor().current()->id.value_or(-1);
}

void wheel(QWidget* over, int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(over, &event);
}

} // namespace

// Zoom and keyboard paging, with the keys pressed on the real window.
class ReadingKeysTest final : public test::ReaderTest {
    Q_OBJECT

    QAction* item(const char* name) const { return m_main->findChild<QAction*>(QLatin1String(name)); }

    // The checked Font Size item, or -1.
    int checkedFontItem() const {
        for (int k = 0; k < 5; ++k) {
            if (ui().item(reader::MenuItem::FontSizeChoice, k)->isChecked())
                return k;
        }
        return -1;
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(ui().txtMain(), key, modifiers);
    }

private slots:
    void theViewMenuShowsEachItemWithItsKey() {
        open(tenSections());
        const QList<QAction*> view = ui().mnuMain(2)->actions();
        const std::vector<std::pair<const char*, QString>> items{{"mnuViewZoomIn", QStringLiteral("Ctrl++")},
                                                                 {"mnuViewZoomOut", QStringLiteral("Ctrl+-")},
                                                                 {"mnuViewResetZoom", QStringLiteral("Ctrl+0")},
                                                                 {"mnuViewNextPage", QStringLiteral("Ctrl+PgDown")},
                                                                 {"mnuViewPreviousPage", QStringLiteral("Ctrl+PgUp")}};
        for (const auto& [name, key] : items) {
            QAction* action = item(name);
            QVERIFY2(action && view.contains(action), name);
            QCOMPARE(action->shortcut().toString(), key);
        }
        QCOMPARE(item("mnuViewZoomIn")->shortcuts().size(), 2);
        QCOMPARE(item("mnuViewZoomIn")->shortcuts()[1].toString(), QStringLiteral("Ctrl+="));

        // No two items of the menus answer one key, and no access letter comes twice in the View menu.
        QSet<QKeySequence> keys;
        for (const QAction* action : m_main->findChildren<QAction*>()) {
            for (const QKeySequence& key : action->shortcuts()) {
                QVERIFY2(!keys.contains(key), qPrintable(key.toString()));
                keys.insert(key);
            }
        }
        QSet<int> letters;
        for (const QAction* action : view) {
            const QKeySequence letter = QKeySequence::mnemonic(action->text());
            if (letter.isEmpty())
                continue;
            QVERIFY2(!letters.contains(letter[0].toCombined()), qPrintable(action->text()));
            letters.insert(letter[0].toCombined());
        }
    }

    void zoomKeysStepTheFontSize() {
        open(tenSections());
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 12);
        const auto check = [this](int size, int fontItem) {
            QCOMPARE(int(m_home->store.SettingsRecord().FontSize), size);
            QCOMPARE(ui().txtMain()->font().pointSizeF(), double(size));
            QCOMPARE(ui().txtNote()->font().pointSizeF(), double(size));
            QCOMPARE(checkedFontItem(), fontItem);
        };
        // The keys work where the reader writes too.
        QTest::keyClick(ui().txtNote(), Qt::Key_Equal, Qt::ControlModifier);
        check(14, 1); // "&Medium"
        press(Qt::Key_Plus);
        check(16, -1);
        press(Qt::Key_Plus);
        check(17, 2); // "&Large"
        press(Qt::Key_Minus);
        press(Qt::Key_Minus);
        press(Qt::Key_Minus);
        check(12, -1);
        ui().item(reader::MenuItem::FontSizeChoice, 4)->trigger(); // "&Really too large", 30
        press(Qt::Key_Minus);
        check(28, -1);
        press(Qt::Key_0);
        check(12, -1);
        // The steps end at either end of the ladder.
        for (int i = 0; i < 40; ++i)
            press(Qt::Key_Minus);
        check(6, -1);
        for (int i = 0; i < 40; ++i)
            press(Qt::Key_Plus);
        check(72, -1);
    }

    // Zoom In goes grey at the largest size and Zoom Out at the smallest, whichever way the size got there.
    void theZoomItemsGoGreyAtTheEnds() {
        open(tenSections());
        QAction* zoomIn = item("mnuViewZoomIn");
        QAction* zoomOut = item("mnuViewZoomOut");
        QVERIFY(zoomIn->isEnabled());
        QVERIFY(zoomOut->isEnabled());
        for (int i = 0; i < 6; ++i)
            press(Qt::Key_Minus);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 6);
        QVERIFY(!zoomOut->isEnabled());
        QVERIFY(zoomIn->isEnabled());
        press(Qt::Key_Minus);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 6);
        press(Qt::Key_Plus);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 7);
        QVERIFY(zoomOut->isEnabled());
        ui().item(reader::MenuItem::FontSizeChoice, 4)->trigger(); // 30
        for (int i = 0; i < 10; ++i)
            press(Qt::Key_Plus);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 72);
        QVERIFY(!zoomIn->isEnabled());
        QVERIFY(zoomOut->isEnabled());
        press(Qt::Key_Plus);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 72);
        ui().item(reader::MenuItem::FontSizeChoice, 0)->trigger(); // 10
        QVERIFY(zoomIn->isEnabled());
        QVERIFY(zoomOut->isEnabled());
    }

    // Ctrl+0 goes back to the size the reader started with until Options chooses one, then to that one; Options
    // closed with Ok but without a font chosen keeps it.
    void resetZoomGoesBackToTheSizeChosen() {
        open(tenSections());
        press(Qt::Key_Plus);
        press(Qt::Key_Plus);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 16);
        press(Qt::Key_0);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 12);

        const auto options = [this](std::optional<platform::FontChoice> font) {
            m_main->action(reader::MenuItem::Options)->trigger();
            auto* dialog = m_main->findChild<settings::frmoptions*>();
            QVERIFY(dialog);
            if (font) {
                m_services.dialogs->fontAnswers.push_back(font);
                dialog->cmdChangeFont->click();
            }
            dialog->cmdOptions[0]->click();
            QTRY_VERIFY(!m_main->findChild<settings::frmoptions*>());
            // The reader turns back to the page.
            m_main->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_main.get()));
        };
        options(platform::FontChoice{QStringLiteral("DejaVu Sans"), 20, false, false});
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 20);
        press(Qt::Key_Plus);
        press(Qt::Key_Plus);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 24);
        options(std::nullopt);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 24);
        press(Qt::Key_0);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 20);
        QCOMPARE(ui().txtMain()->font().pointSizeF(), 20.0);
    }

    // The note panel grows with the zoom: as many lines fit in it as at the size chosen, and Ctrl+0 gives back its
    // height. A height the splitter gives while zoomed holds for that zoom.
    void theNotePanelKeepsItsLinesThroughTheZoom() {
        open(tenSections());
        QVERIFY(m_home->store.SettingsRecord().ViewNote);
        QPlainTextEdit* note = ui().txtNote();
        const auto room = [note] {
            const double height = note->viewport()->height() - 2 * note->document()->documentMargin();
            return height / QFontMetricsF(note->font()).lineSpacing();
        };
        const auto linesThatFit = [&room] { return int(room()); };
        // Taller through the splitter's keys, until the panel ends half a line past a whole one: a pixel of
        // rounding then changes no count.
        const auto growTo = [&](int least) {
            for (int press = 0; press < 40; ++press) {
                QTest::keyClick(ui().cmdBar(), Qt::Key_Up);
                const double past = room() - linesThatFit();
                if (linesThatFit() >= least && past >= 0.25 && past <= 0.75)
                    return true;
            }
            return false;
        };
        QVERIFY(growTo(4));
        const int lines = linesThatFit();
        const int height = note->height();
        for (const int size : {14, 16, 17, 18, 20, 22, 24}) {
            press(Qt::Key_Plus);
            QCOMPARE(int(m_home->store.SettingsRecord().FontSize), size);
            QTRY_COMPARE(linesThatFit(), lines);
        }
        QVERIFY2(note->height() > height * 3 / 2, qPrintable(QString::number(note->height())));
        press(Qt::Key_Minus);
        QTRY_COMPARE(linesThatFit(), lines);
        press(Qt::Key_0);
        QTRY_COMPARE(note->height(), height);
        QCOMPARE(linesThatFit(), lines);

        // Made taller at 24 points, the panel holds more lines at 12 too.
        for (int i = 0; i < 7; ++i)
            press(Qt::Key_Plus);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 24);
        QVERIFY(growTo(lines + 1));
        const int zoomedLines = linesThatFit();
        press(Qt::Key_0);
        QTRY_COMPARE(linesThatFit(), zoomedLines);
        QVERIFY(note->height() > height);
    }

    void ctrlWheelOverThePageZooms() {
        open(tenSections());
        QWidget* page = ui().txtMain()->viewport();
        wheel(page, 120, Qt::ControlModifier);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 14);
        QCOMPARE(ui().txtMain()->font().pointSizeF(), 14.0);
        // Half notches add up to a step.
        wheel(page, -60, Qt::ControlModifier);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 14);
        wheel(page, -60, Qt::ControlModifier);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 12);
        QCOMPARE(ui().txtMain()->font().pointSizeF(), 12.0);
        // Without Ctrl the wheel scrolls, as ever.
        wheel(page, -120, Qt::NoModifier);
        QCOMPARE(int(m_home->store.SettingsRecord().FontSize), 12);
        QCOMPARE(ui().txtMain()->font().pointSizeF(), 12.0);
    }

    void pageKeysShowTheNextAndPreviousPage() {
        open(tenSections());
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 3; });
        m_main->WriteTextToScreen();
        QList<qint64> seen;
        for (int i = 0; i < 4; ++i) {
            press(Qt::Key_PageDown);
            seen << firstId(ui());
        }
        // The last page (section 10 alone) stays.
        QCOMPARE(seen, (QList<qint64>{4, 7, 10, 10}));
        QVERIFY(m_main->windowTitle().startsWith(QStringLiteral("The Velmoran - Section: 10")));
        seen.clear();
        for (int i = 0; i < 4; ++i) {
            press(Qt::Key_PageUp);
            seen << firstId(ui());
        }
        QCOMPARE(seen, (QList<qint64>{7, 4, 1, 1}));
        ui().datMainButton(2)->click(); // one section on: back a page begins at the first section
        press(Qt::Key_PageUp);
        QCOMPARE(firstId(ui()), 1);
        QVERIFY(m_services.messages->shown.empty());
    }

    void pageKeysPageThroughAQuery() {
        open(tenSections());
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 2; });
        m_main->state().QueryActive = true;
        ui().cursor().setRecordSource(data::Criterion::like(data::Field::Body, QStringLiteral("*odd*")));
        ui().cursor().refresh();
        press(Qt::Key_PageDown);
        QCOMPARE(firstId(ui()), 5);
        QCOMPARE(ui().txtMain()->toPlainText(), QStringLiteral("Section 5 odd\n\nSection 7 odd\n\n"));
        press(Qt::Key_PageDown);
        press(Qt::Key_PageDown);
        QCOMPARE(firstId(ui()), 9);
        press(Qt::Key_PageUp);
        QCOMPARE(firstId(ui()), 5);
        QVERIFY(m_services.messages->shown.empty());
    }
};

VELMO_TEST(ReadingKeysTest)
#include "tst_readingkeys.moc"
