#pragma once

#include "app/Globals.h"
#include "data/BookCursor.h"
#include "feast/FeastActions.h"
#include "feast/FeastCalendar.h"
#include "feast/frmFeast.h"
#include "feast/frmFeastSelect.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

// A main window over a small book, and the wizard opened from it.
namespace velmo::test {

inline std::vector<data::Section> numberedBook(int count, const QString& body) {
    std::vector<data::Section> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(section(i, 2 + i, QStringLiteral("R%1").arg(i), body.arg(i)));
    return rows;
}

struct WizardFixture {
    QTemporaryDir dir;
    std::unique_ptr<reader::frmMain> main;
    RecordingServices services;

    explicit WizardFixture(const std::vector<data::Section>& rows) {
        services = installRecordingServices();
        feast::InitLookupTables();
        // Every case starts without a settings file; the community name is the test's own.
        QFile::remove(settings::settingsFilePath());
        const QString book = makeBook(dir.filePath(QStringLiteral("velmo.mdb")), rows);
        QVERIFY(!book.isEmpty());
        main = std::make_unique<reader::frmMain>();
        if (!main->datMain)
            main->datMain = new data::BookCursor(main.get());
        main->datMain->setDatabasePath(book);
        QVERIFY(main->datMain->open());
    }

    ~WizardFixture() {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    feast::frmFeast* wizard() const { return main->findChild<feast::frmFeast*>(); }
    feast::frmFeastSelect* selection() const {
        auto* w = wizard();
        return w ? w->findChild<feast::frmFeastSelect*>() : nullptr;
    }

    feast::frmFeast* open() {
        feast::showFeastWizard(*main);
        auto* w = wizard();
        if (w) {
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w))
                qWarning("the wizard did not become active");
        }
        return w;
    }

    // A key press on the wizard, made active first as the reader would have it. A
    // button pressed by its access key clicks a moment later (it is drawn down
    // first), so this waits until no button of the wizard is down.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier) {
        auto* w = wizard();
        QVERIFY(w);
        w->activateWindow();
        // Not qWaitForWindowActive: it counts the wizard active while its selection window is.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(w));
        QList<QPointer<QAbstractButton>> buttons;
        for (auto* b : w->findChildren<QAbstractButton*>())
            buttons << b;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(w), key,
                        modifiers);
        QTRY_VERIFY(std::none_of(buttons.begin(), buttons.end(), [](const auto& b) { return b && b->isDown(); }));
    }

    QString counter() const { return wizard()->lblStepNumber->text(); }

    // The panel the reader sees: shown, not hidden, in place and on top of any other there.
    int panelInSight() const {
        auto* w = wizard();
        int seen = -1;
        for (int k = 0; k < 5; ++k) {
            if (w->famFeast[k]->isVisible() && w->famFeast[k]->x() >= 0)
                seen = k; // later panels lie in front
        }
        return seen;
    }

    // Steps 1 to 3 with the values as loaded, then the topic and Next on step 4.
    void searchFor(const QString& topic) {
        auto* w = wizard();
        for (int step = w->CurrentStep; step < 4; ++step)
            key(Qt::Key_N);
        QCOMPARE(w->CurrentStep, 4);
        w->txtConcept->setText(topic);
        key(Qt::Key_N);
    }

    // Ticks list lines (in the order given) and presses Ok.
    void tickAndOk(const std::vector<int>& lines) {
        auto* s = selection();
        QVERIFY(s);
        for (int k : lines) {
            QListWidgetItem* item = s->lstFeast->item(k);
            QVERIFY(item);
            QTest::mouseClick(s->lstFeast->viewport(), Qt::LeftButton, {}, s->lstFeast->visualItemRect(item).center());
        }
        QTest::mouseClick(s->cmdFeastSelect[1], Qt::LeftButton);
    }
};

} // namespace velmo::test
