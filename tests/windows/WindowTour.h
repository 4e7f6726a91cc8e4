// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reader/frmMain.h"
#include "support/MainWindow.h"
#include "support/TestBook.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <vector>

// The windows a reader can open, each reached as the reader reaches it: from the menus and buttons of a main
// window over a small book.
namespace velmo::test {

inline std::vector<data::Section> tourBook() {
    std::vector<data::Section> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back(section(i, 2 + i / 3, i == 1 ? QStringLiteral("Part One") : QStringLiteral("R%1").arg(i),
                               QStringLiteral("Section %1 speaks of unity and of light.").arg(i),
                               QStringLiteral("A note on %1").arg(i)));
    return rows;
}

// The menu item of the main window with this caption, wherever it sits.
inline QAction* menuItem(const reader::frmMain& main, const QString& caption) {
    for (QAction* action : main.menuBar()->findChildren<QAction*>()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// The button of the window with this caption.
inline QAbstractButton* button(const QWidget& window, const QString& caption) {
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (b->text() == caption && b->isVisible())
            return b;
    }
    return nullptr;
}

// The program's windows shown at the moment, the main window first.
inline QList<QWidget*> shownWindows() {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->inherits("QMenu"))
            windows << w;
    }
    std::stable_sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        return a->inherits("velmo::reader::frmMain") > b->inherits("velmo::reader::frmMain");
    });
    return windows;
}

using Opening = std::function<void(reader::frmMain&)>;

inline Opening fromMenu(const QString& caption) {
    return [caption](reader::frmMain& main) {
        QAction* action = menuItem(main, caption);
        QVERIFY2(action, qPrintable(caption));
        action->trigger();
    };
}

inline Opening fromButton(const QString& caption) {
    return [caption](reader::frmMain& main) {
        QAbstractButton* b = button(main, caption);
        QVERIFY2(b, qPrintable(caption));
        b->click();
    };
}

// The feast wizard at a step (1 to 4), Next pressed on each step before it. Past step 4 the writings on the
// topic "unity" are found and their selection window opens beside the wizard; with tick set, the first of them
// is ticked and Ok pressed, which brings the wizard to its last step.
inline Opening feastWizardAt(int step, bool tick = false) {
    return [step, tick](reader::frmMain& main) {
        fromMenu(QStringLiteral("&Feast Preparation Wizard..."))(main);
        QWidget* wizard = main.findChild<QDialog*>(QStringLiteral("frmFeast"));
        QVERIFY(wizard);
        for (int k = 1; k < std::min(step, 5); ++k) {
            if (k == 4) {
                auto* topic = wizard->findChild<QLineEdit*>(QStringLiteral("txtConcept"));
                QVERIFY(topic);
                topic->setText(QStringLiteral("unity"));
            }
            QAbstractButton* next = button(*wizard, QStringLiteral(">> &Next"));
            QVERIFY(next);
            next->click();
        }
        if (!tick)
            return;
        auto* selection = wizard->findChild<QDialog*>(QStringLiteral("frmFeastSelect"));
        QVERIFY(selection);
        auto* list = selection->findChild<QListWidget*>();
        QVERIFY(list && list->count() > 0);
        list->item(0)->setSelected(true);
        button(*selection, QStringLiteral("&Ok"))->click();
    };
}

// Opens each window of the tour as one data row: its name and how it is opened.
inline void addTourRows() {
    QTest::addColumn<Opening>("opening");
    QTest::newRow("main window") << Opening([](reader::frmMain&) {});
    QTest::newRow("main window, note panel hidden") << fromMenu(QStringLiteral("&Note Window"));
    QTest::newRow("temporary window") << fromMenu(QStringLiteral("&This text in new window..."));
    QTest::newRow("headers index") << fromMenu(QStringLiteral("&Headers Index..."));
    QTest::newRow("options") << fromMenu(QStringLiteral("&Options..."));
    QTest::newRow("note search") << fromMenu(QStringLiteral("&Find Your Note..."));
    QTest::newRow("go to page") << fromMenu(QStringLiteral("&Goto Page..."));
    QTest::newRow("add bookmark") << fromMenu(QStringLiteral("&Add Bookmark"));
    QTest::newRow("bookmarks") << fromMenu(QStringLiteral("&Edit/Remove BookMarks"));
    QTest::newRow("about") << fromMenu(QStringLiteral("&About..."));
    QTest::newRow("query") << fromButton(QStringLiteral("&Query"));
    for (int step = 1; step <= 4; ++step)
        QTest::newRow(qPrintable(QStringLiteral("feast wizard, step %1").arg(step))) << feastWizardAt(step);
    QTest::newRow("feast wizard with its selection window") << feastWizardAt(5);
    QTest::newRow("feast wizard, step 5") << feastWizardAt(5, true);
}

} // namespace velmo::test

Q_DECLARE_METATYPE(velmo::test::Opening)
