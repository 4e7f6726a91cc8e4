// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AccessibleNames.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace velmo::platform {

namespace {

// "&Find Your Note..." is read "Find Your Note", "Find what:" is read "Find what".
QString spoken(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    caption = caption.trimmed();
    while (caption.endsWith(u'.') || caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

// A control a reader reaches by Tab or a click, and so needs to hear the name of.
bool isReachable(const QWidget* control) {
    return control->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(control);
}

// What labels a control on the screen: the titled frame it sits in (Qt names the controls of a frame from its
// title too, but not a list) or, outside one, its dialog.
struct Surroundings {
    QString name;
    const QWidget* holder = nullptr;
};

Surroundings surroundingsOf(const QWidget* control) {
    for (const QWidget* w = control->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* frame = qobject_cast<const QGroupBox*>(w); frame && !spoken(frame->title()).isEmpty())
            return {spoken(frame->title()), frame};
        // A main window's title changes with what it shows; a dialog's says what it is for.
        if (w->isWindow() && qobject_cast<const QDialog*>(w))
            return {spoken(w->windowTitle()), w};
    }
    return {};
}

// The one text a frame shows besides its controls' own captions says what to do there.
QString instructionIn(const QWidget* holder) {
    QString instruction;
    for (const QLabel* label : holder->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text().isEmpty() || label->buddy())
            continue;
        if (!instruction.isEmpty())
            return {};
        instruction = label->text();
    }
    return instruction;
}

// Qt reads a drop-down list by its shown entry, and on some desktops only by that; what labels it is then
// told apart, as a label of its own (a buddy, or the frame it sits in). Elsewhere that label is its name.
bool hasName(QWidget* control) {
    if (!control->accessibleName().isEmpty())
        return true;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (!face)
        return false;
    if (qobject_cast<QComboBox*>(control))
        return !face->relations(QAccessible::Label).isEmpty();
    return !face->text(QAccessible::Name).isEmpty();
}

void nameAndDescribe(QWidget* control) {
    if (!isReachable(control))
        return;
    // The entry of an editable list is the list itself to the reader.
    if (auto* list = qobject_cast<QComboBox*>(control->parentWidget()); list && list->lineEdit() == control) {
        nameAndDescribe(list);
        if (!hasName(control))
            control->setAccessibleName(list->accessibleName().isEmpty() ? surroundingsOf(list).name
                                                                        : list->accessibleName());
        return;
    }
    const Surroundings around = surroundingsOf(control);
    if (!hasName(control) && !around.name.isEmpty())
        control->setAccessibleName(around.name);
    // A button says what it does in its caption; Qt reads a tooltip as the description.
    if (around.holder && !qobject_cast<QAbstractButton*>(control) && control->accessibleDescription().isEmpty() &&
        control->toolTip().isEmpty())
        control->setAccessibleDescription(instructionIn(around.holder));
}

class ControlNamer final : public QObject {
public:
    static constexpr const char* kName = "controlNamer";
    explicit ControlNamer(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kName)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            nameAndDescribe(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void nameControlsWhenShown() {
    // The namer is the application's child: once there, it names every window shown after.
    if (qApp->findChild<QObject*>(QLatin1String(ControlNamer::kName), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new ControlNamer(qApp));
}

} // namespace velmo::platform
