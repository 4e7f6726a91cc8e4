// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTour.h"
#include "platform/AccessibleNames.h"
#include "platform/ControlArray.h"
#include "platform/Services.h"
#include "reader/frmMain.h"
#include "support/MainWindow.h"
#include "support/TestRegistry.h"

#include <QAccessible>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

using namespace velmo;

namespace {

// Where a control sits, for the failure message: the window's class, the control's role, class and name.
QString describe(QAccessibleInterface* face, const QWidget* window) {
    const QObject* object = face->object();
    return QStringLiteral("%1: %2 %3 \"%4\"")
        .arg(QString::fromLatin1(window->metaObject()->className()), qAccessibleRoleString(face->role()),
             object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("(item)"),
             object ? object->objectName() : QString());
}

// What a screen reader meets walking the window: every shown control that takes the focus or a press,
// and has no name to be read by.
void collectUnnamed(QAccessibleInterface* face, const QWidget* window, QStringList& unnamed) {
    if (!face || !face->isValid() || face->state().invisible)
        return;
    const QAccessibleActionInterface* actions = face->actionInterface();
    const bool pressable = actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
    // Qt reads a drop-down list by its shown entry; its name is what labels it, where the desktop takes it
    // from (a label or frame of its own), or the name it was given.
    const bool named = face->role() == QAccessible::ComboBox
                           ? !face->relations(QAccessible::Label).isEmpty() ||
                                 (face->object() && !static_cast<QWidget*>(face->object())->accessibleName().isEmpty())
                           : !face->text(QAccessible::Name).trimmed().isEmpty();
    if ((face->state().focusable || pressable) && !named)
        unnamed << describe(face, window);
    for (int i = 0; i < face->childCount(); ++i)
        collectUnnamed(face->child(i), window, unnamed);
}

} // namespace

// Each window as a screen reader reads it: every control a reader reaches by Tab or a click has a name, the
// page and the note panel say what they are, and a message box is read out as an alert.
class AccessibilityTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    void initTestCase() {
        // As when a screen reader is running; the program names its controls as main() has it do.
        QAccessible::setActive(true);
        platform::nameControlsWhenShown();
    }

    void init() {
        ReaderTest::init();
        open(test::tourBook());
    }

    void everyReachableControlHasAName_data() { test::addTourRows(); }
    void everyReachableControlHasAName() {
        QFETCH(test::Opening, opening);
        opening(*m_main);
        if (QTest::currentTestFailed())
            return;
        QStringList unnamed;
        for (QWidget* window : test::shownWindows())
            collectUnnamed(QAccessible::queryAccessibleInterface(window), window, unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("unnamed:\n") + unnamed.join(u'\n')));
    }

    // What a reader hears on reaching a control: its name, and where the name is not enough, the start of its
    // description.
    void controlsSayWhatTheyAre_data() {
        QTest::addColumn<test::Opening>("opening");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        const test::Opening mainWindow = [](reader::frmMain&) {};
        QTest::newRow("page text") << mainWindow << "txtMain"
                                   << "Page text"
                                   << "The sections of the page shown";
        QTest::newRow("note panel") << mainWindow << "txtNote"
                                    << "Note on section Part One (page 2)"
                                    << "Your own note on the section tinted on the page";
        QTest::newRow("find box, by its frame") << mainWindow << "txtFind"
                                                << "Text to look for" << QString();
        QTest::newRow("editable page list, by its dialog")
            << test::fromMenu(QStringLiteral("&Goto Page...")) << "cmbPage"
            << "Go to page" << QString();
        QTest::newRow("query rows, by their number") << test::fromButton(QStringLiteral("&Query")) << "txtQuery[2]"
                                                     << "Text 3 to search for" << QString();
        QTest::newRow("wizard step, with its instruction") << test::feastWizardAt(1) << "txtCommunityName"
                                                           << "Community Name"
                                                           << "Please enter the name of the Assembly";
    }
    void controlsSayWhatTheyAre() {
        QFETCH(test::Opening, opening);
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, description);
        opening(*m_main);
        if (QTest::currentTestFailed())
            return;
        // A control by its name, or an element of a control array as "name[index]".
        const qsizetype bracket = control.indexOf(u'[');
        const QString objectName = bracket < 0 ? control : control.left(bracket);
        const int index = bracket < 0 ? -1 : control.mid(bracket + 1).chopped(1).toInt();
        QWidget* widget = nullptr;
        for (QWidget* window : test::shownWindows()) {
            if (!widget)
                widget = index < 0 ? window->findChild<QWidget*>(objectName)
                                   : platform::element<QWidget>(window, objectName, index);
        }
        QVERIFY2(widget, qPrintable(control));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QCOMPARE(widget->inherits("QComboBox") ? widget->accessibleName() : face->text(QAccessible::Name), name);
        QVERIFY2(face->text(QAccessible::Description).startsWith(description),
                 qPrintable(face->text(QAccessible::Description)));
    }

    // The desktop's own message box, as the program shows it (Qt announces it as an alert when it shows).
    void messageBoxIsReadAsAnAlert() {
        QAccessible::Role role = QAccessible::NoRole;
        QString text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
            role = face->role();
            text = face->text(QAccessible::Name) + u'|' + face->text(QAccessible::Value) + u'|' +
                   face->text(QAccessible::Description);
            box->accept();
        });
        const auto qtMessages = platform::makeQtServices();
        qtMessages->messages->show(m_main.get(), platform::Icon::Exclamation, platform::Buttons::Ok,
                                   QStringLiteral("The Velmoran"), QStringLiteral("Nothing was found."));
        QCOMPARE(role, QAccessible::AlertMessage);
        QVERIFY2(text.contains(QStringLiteral("Nothing was found.")), qPrintable(text));
    }
};

VELMO_TEST(AccessibilityTest)

#include "tst_accessibility.moc"
