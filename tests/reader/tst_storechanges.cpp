// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/MainWindow.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QtTest>

using namespace velmo;
using velmo::test::section;

namespace {

std::vector<data::Section> fourSections() {
    return {section(1, 1, QStringLiteral("I"), QStringLiteral("Alpha")),
            section(2, 1, QStringLiteral("II"), QStringLiteral("Beta")),
            section(3, 2, QStringLiteral("III"), QStringLiteral("Gamma")),
            section(4, 2, QStringLiteral("IV"), QStringLiteral("Delta"))};
}

const QString kCrLf2 = QStringLiteral("\r\n\r\n");

} // namespace

// The reader follows the settings store: a change made there by any window, with
// nothing said to the reader itself, is on the page at once.
class StoreChangesTest final : public test::ReaderTest {
    Q_OBJECT

    QString page() const { return platform::textbox::text(ui().txtMain()); }

private slots:
    void theFontsColoursAndSectionsPerPageReachThePage() {
        open(fourSections());
        QCOMPARE(page(), QStringLiteral("Alpha") + kCrLf2 + "Beta" + kCrLf2 + "Gamma" + kCrLf2 + "Delta" + kCrLf2);

        m_home->store.update([](settings::SettingsRecordType& s) {
            s.ParagraphsPerPage = 2;
            s.FontName = QStringLiteral("DejaVu Serif");
            s.FontSize = 20;
            s.ForeColor = 0x0000FF; // red, as BGR
        });
        QCOMPARE(page(), QStringLiteral("Alpha") + kCrLf2 + "Beta" + kCrLf2);
        QCOMPARE(ui().txtMain()->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(ui().txtMain()->font().pointSizeF(), 20.0);
        QCOMPARE(ui().txtNote()->font().pointSizeF(), 20.0);
        QCOMPARE(ui().txtMain()->palette().color(QPalette::Text), QColor(255, 0, 0));
        // The menus show the choices in force.
        QVERIFY(ui().item(reader::MenuItem::SectionsChoice, 2)->isChecked());
        QVERIFY(!ui().item(reader::MenuItem::SectionsChoice, 4)->isChecked());
    }

    void aChangeThatDrawsNothingLeavesThePageAsItIs() {
        open(fourSections());
        platform::textbox::select(ui().txtMain(), 7, 4);
        // The option of where to put a copied reference is not drawn; the note's height is the window's own.
        m_home->store.update([](settings::SettingsRecordType& s) {
            s.ReferenceAfter = !s.ReferenceAfter;
            s.NoteHeight = qint16(s.NoteHeight + 15);
        });
        QCOMPARE(platform::textbox::selStart(ui().txtMain()), 7);
        QCOMPARE(platform::textbox::selLength(ui().txtMain()), 4);
    }
};

VELMO_TEST(StoreChangesTest)
#include "tst_storechanges.moc"
