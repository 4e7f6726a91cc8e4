// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "feast/FeastActions.h"
#include "feast/FeastCalendar.h"
#include "feast/frmFeast.h"
#include "feast/frmFeastSelect.h"
#include "settings/Settings.h"
#include "support/FakeReader.h"
#include "support/ReaderHome.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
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

namespace velmo::test {

inline std::vector<data::Section> numberedBook(int count, const QString& body) {
    std::vector<data::Section> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(section(i, 2 + i, QStringLiteral("R%1").arg(i), body.arg(i)));
    return rows;
}

// The fake reader over the rows as its book (in a data folder of the test's own,
// with a fresh settings file and the feast tables filled), shown and active, and
// the recording services, with the community name given in the store.
struct WizardFixture {
    QTemporaryDir dir; // for the files the wizard saves
    RecordingServices services;
    ReaderHome home;
    std::unique_ptr<FakeReader> main;

    explicit WizardFixture(const std::vector<data::Section>& rows, const QString& communityName = QString()) {
        services = installRecordingServices();
        QVERIFY(home.writeBook(rows));
        feast::InitLookupTables(home.state);
        home.store.LoadSettings();
        main = std::make_unique<FakeReader>(home.bookPath(), home.state, home.store);
        QVERIFY(main->bookOpen());
        main->WriteTextToScreen();
        main->widget()->show();
        QApplication::setActiveWindow(main->widget());
        QVERIFY(QTest::qWaitForWindowActive(main->widget()));
        home.store.CommunityName = communityName;
    }

    ~WizardFixture() {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    feast::frmFeast* wizard() const { return main->widget()->findChild<feast::frmFeast*>(); }
    feast::frmFeastSelect* selection() const {
        auto* w = wizard();
        return w ? w->findChild<feast::frmFeastSelect*>() : nullptr;
    }

    feast::frmFeast* open() {
        feast::showFeastWizard(*main);
        auto* w = wizard();
        if (w && !QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }))
            qWarning("the wizard did not become active");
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

    // The buttons of the wizard, clicked: the way to a step for the tests that are
    // not about the keys that press them. Between two presses of the reader the
    // event loop runs, and the windows that closed are gone; so it is here.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void press(QAbstractButton* button) {
        QVERIFY(button);
        settle();
        button->click();
        settle();
    }
    void next() { press(wizard()->cmdNext[std::size_t(wizard()->CurrentStep - 1)]); }
    void print() { press(wizard()->cmdOutput[0]); }
    void save() { press(wizard()->cmdOutput[1]); }
    void cancel() { press(wizard()->cmdcancel); }

    QString counter() const { return wizard()->lblStepNumber->text(); }

    // The panel the reader sees: shown and in place; of two there, the later lies in front.
    int panelInSight() const {
        auto* w = wizard();
        int seen = -1;
        for (int k = 0; k < 5; ++k) {
            if (w->famFeast[k]->isVisible() && w->famFeast[k]->x() >= 0)
                seen = k;
        }
        return seen;
    }

    // Steps 1 to 3 with the values as loaded, then the topic and Next on step 4.
    void searchFor(const QString& topic) {
        auto* w = wizard();
        for (int step = w->CurrentStep; step < 4; ++step)
            next();
        QCOMPARE(w->CurrentStep, 4);
        w->txtConcept->setText(topic);
        next();
    }

    // Ticks list lines with the mouse (in the order given) and presses Ok.
    void tickAndOk(const std::vector<int>& lines) {
        auto* s = selection();
        QVERIFY(s);
        QVERIFY(QTest::qWaitForWindowExposed(s));
        for (int k : lines) {
            QListWidgetItem* item = s->lstFeast->item(k);
            QVERIFY(item);
            s->lstFeast->scrollToItem(item);
            QTest::mouseClick(s->lstFeast->viewport(), Qt::LeftButton, {}, s->lstFeast->visualItemRect(item).center());
        }
        QTest::mouseClick(s->cmdFeastSelect[1], Qt::LeftButton);
    }
};

} // namespace velmo::test
