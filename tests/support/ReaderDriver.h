// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reader/frmMain.h"

// The kinds of the controls it hands out, so that a test can work them at once.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QToolButton>

namespace velmo::data {
class BookCursor;
}

namespace velmo::navigation {
class History;
}

namespace velmo::reader {
class PageScrollBar;
}

namespace velmo::test {

// Works the real main window as a reader does: its controls are found by their
// objectName (an element of a control array by its name and index), and its menu
// items are chosen through frmMain::action. A control that is not there ends the
// test run with its name, as a broken window should.
class ReaderDriver final {
public:
    explicit ReaderDriver(reader::frmMain& main) : m_main(main) {}

    reader::frmMain& window() const { return m_main; }

    // The window's one child of that kind and name.
    template <class T = QWidget> T* find(const QString& name) const {
        T* found = m_main.findChild<T*>(name);
        if (!found)
            missing(name, -1);
        return found;
    }
    // Element index of the control array of that name.
    template <class T = QWidget> T* element(const QString& array, int index) const {
        T* found = elementOrNull<T>(array, index);
        if (!found)
            missing(array, index);
        return found;
    }
    // The elements 0 to size - 1 of a menu array, nullptr where an index is unused.
    QList<QAction*> menuArray(const QString& array, int size) const;

    // The controls, by the names they carry.
    QWidget* clientArea() const;
    QGroupBox* famHidden() const;
    QPlainTextEdit* txtMain() const;
    QPushButton* cmdBar() const;
    QPlainTextEdit* txtNote() const;
    QGroupBox* famTextToLookFor() const;
    QLineEdit* txtFind() const;
    QPushButton* cmdFind(int index) const; // 0 Next, 1 Previous, 2 First, 3 Last
    QRadioButton* optFind(int index) const;
    QGroupBox* famMove() const;
    QFrame* datMainControl() const;
    QToolButton* datMainButton(int index) const; // 0 first, 1 previous, 2 next, 3 last
    reader::PageScrollBar* hsbMain() const;
    QPushButton* cmdLocate() const;
    QGroupBox* famQuery() const;
    QPushButton* cmdQuery(int index) const; // 0 "&Query", 1 "&UnQuery"
    QGroupBox* famGoTo() const;
    QComboBox* cmbGoto() const;
    QPushButton* cmdGoTo() const;
    QMenu* mnuMain(int index) const; // 0 "&File" to 5 "&Help"

    // The window's book cursor.
    data::BookCursor& cursor() const;
    // The places left by its jumps, for Back and Forward.
    navigation::History& history() const;

    // A menu item, and choosing it.
    QAction* item(reader::MenuItem which, int k = 0) const;
    void choose(reader::MenuItem which, int k = 0) const;

private:
    template <class T> T* elementOrNull(const QString& array, int index) const;
    [[noreturn]] static void missing(const QString& name, int index);

    reader::frmMain& m_main;
};

template <class T> T* ReaderDriver::elementOrNull(const QString& array, int index) const {
    for (T* candidate : m_main.findChildren<T*>(array)) {
        if (candidate->property("index").toInt() == index)
            return candidate;
    }
    return nullptr;
}

} // namespace velmo::test
