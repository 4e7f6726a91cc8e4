// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReaderDriver.h"

#include "data/finding/BookCursor.h"
#include "navigation/History.h"
#include "reader/PageScrollBar.h"

namespace velmo::test {

// Hands out the live main window's controls by looking them up again at every call, so no pointer
// is kept that the window could have replaced. Single controls go through find() and array members
// through element(); both end the run in missing() when nothing matches, so callers use the result
// without a null check. The list built here is the exception: it takes elementOrNull() as it
// comes, so that a position in the list stays equal to the index even across gaps.
QList<QAction*> ReaderDriver::menuArray(const QString& array, int size) const {
    QList<QAction*> items;
    // With indexes 0 and 2 in use and size 3, the list is item, nullptr, item.
    for (int i = 0; i < size; ++i)
        items << elementOrNull<QAction>(array, i);
    return items;
}

QWidget* ReaderDriver::clientArea() const {
    return find<QWidget>(QStringLiteral("clientArea"));
}

QGroupBox* ReaderDriver::famHidden() const {
    return find<QGroupBox>(QStringLiteral("famHidden"));
}

QPlainTextEdit* ReaderDriver::txtMain() const {
    return find<QPlainTextEdit>(QStringLiteral("txtMain"));
}

QPushButton* ReaderDriver::cmdBar() const {
    return find<QPushButton>(QStringLiteral("cmdBar"));
}

QPlainTextEdit* ReaderDriver::txtNote() const {
    return find<QPlainTextEdit>(QStringLiteral("txtNote"));
}

QGroupBox* ReaderDriver::famTextToLookFor() const {
    return find<QGroupBox>(QStringLiteral("famTextToLookFor"));
}

QLineEdit* ReaderDriver::txtFind() const {
    return find<QLineEdit>(QStringLiteral("txtFind"));
}

QPushButton* ReaderDriver::cmdFind(int index) const {
    return element<QPushButton>(QStringLiteral("cmdFind"), index);
}

QRadioButton* ReaderDriver::optFind(int index) const {
    return element<QRadioButton>(QStringLiteral("optFind"), index);
}

QGroupBox* ReaderDriver::famMove() const {
    return find<QGroupBox>(QStringLiteral("famMove"));
}

QFrame* ReaderDriver::datMainControl() const {
    return find<QFrame>(QStringLiteral("datMain"));
}

QToolButton* ReaderDriver::datMainButton(int index) const {
    return element<QToolButton>(QStringLiteral("datMainButton"), index);
}

reader::PageScrollBar* ReaderDriver::hsbMain() const {
    return find<reader::PageScrollBar>(QStringLiteral("hsbMain"));
}

QPushButton* ReaderDriver::cmdLocate() const {
    return find<QPushButton>(QStringLiteral("cmdLocate"));
}

QGroupBox* ReaderDriver::famQuery() const {
    return find<QGroupBox>(QStringLiteral("famQuery"));
}

QPushButton* ReaderDriver::cmdQuery(int index) const {
    return element<QPushButton>(QStringLiteral("cmdQuery"), index);
}

QGroupBox* ReaderDriver::famGoTo() const {
    return find<QGroupBox>(QStringLiteral("famGoTo"));
}

QComboBox* ReaderDriver::cmbGoto() const {
    return find<QComboBox>(QStringLiteral("cmbGoto"));
}

QPushButton* ReaderDriver::cmdGoTo() const {
    return find<QPushButton>(QStringLiteral("cmdGoTo"));
}

QMenu* ReaderDriver::mnuMain(int index) const {
    return element<QMenu>(QStringLiteral("mnuMain"), index);
}

data::BookCursor& ReaderDriver::cursor() const {
    // No name is given, so the type alone picks the cursor; the search stops at direct children so
    // that one held by a deeper object is not taken.
    auto* cursor = m_main.findChild<data::BookCursor*>(QString(), Qt::FindDirectChildrenOnly);
    if (!cursor)
        missing(QStringLiteral("the book cursor"), -1);
    return *cursor;
}

navigation::History& ReaderDriver::history() const {
    // Unlike the cursor, this is found by its name and at any depth below the window.
    auto* history = m_main.findChild<navigation::History*>(QStringLiteral("history"));
    if (!history)
        missing(QStringLiteral("history"), -1);
    return *history;
}

QAction* ReaderDriver::item(reader::MenuItem which, int k) const {
    QAction* found = m_main.action(which, k);
    if (!found)
        missing(QStringLiteral("menu item %1").arg(int(which)), k);
    return found;
}

// Triggers the action without opening its menu, so nothing tied to the menu being shown runs
// first.
void ReaderDriver::choose(reader::MenuItem which, int k) const {
    item(which, k)->trigger();
}

void ReaderDriver::missing(const QString& name, int index) {
    // A negative index marks a name that is no array element: "cmdFind" with 7 gives "cmdFind(7)",
    // "txtFind" with -1 gives "txtFind".
    const QString what = index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name;
    // qFatal ends the process, which is what lets the callers dereference their pointer after the
    // check.
    qFatal("The main window has no %s", qPrintable(what));
}

} // namespace velmo::test
