// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTour.h"
#include "support/MainWindow.h"
#include "support/TestRegistry.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QtTest>

using namespace velmo;

namespace {

QString where(const QWidget* w) {
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(w->window()->metaObject()->className()),
             QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

QString shownText(QString caption) {
    return caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// The controls a reader sees: shown, and not the inner parts of a scrolled box or a drop-down list that
// their own control lays out.
QList<QWidget*> seenChildren(const QWidget* parent) {
    QList<QWidget*> seen;
    if (qobject_cast<const QAbstractScrollArea*>(parent) || qobject_cast<const QComboBox*>(parent))
        return seen;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A focus ring is drawn around its control, over the frame's edge.
        if (child->isVisible() && !child->isWindow() && !qobject_cast<QFocusFrame*>(child))
            seen << child;
    }
    return seen;
}

// Where a control draws, in its parent: a label only where its text stands (labels laid out to touch, as the
// two halves of the wizard's step counter, overlap by a twip or so without a mark to show for it).
QRect footprint(const QWidget* w) {
    auto* label = qobject_cast<const QLabel*>(w);
    if (!label || label->text().isEmpty() || label->textFormat() == Qt::RichText)
        return w->geometry();
    const QRect room = label->contentsRect();
    const int wrap = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    const QSize text = label->fontMetrics()
                           .boundingRect(room, int(label->alignment()) | wrap | Qt::TextShowMnemonic, label->text())
                           .size();
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text.boundedTo(room.size()), room)
        .translated(w->pos());
}

// Where a control's text does not fit the room its control gives it.
void collectCutText(const QWidget* w, QStringList& faults) {
    const QFontMetrics metrics = w->fontMetrics();
    const auto tooWide = [&](const QString& text, int room) {
        const int needed = metrics.horizontalAdvance(shownText(text));
        if (!text.isEmpty() && needed > room)
            faults << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(where(w), text).arg(needed).arg(room);
    };
    if (auto* button = qobject_cast<const QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        tooWide(button->text(), w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w).width());
    } else if (auto* check = qobject_cast<const QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        tooWide(check->text(), w->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w).width());
    } else if (auto* radio = qobject_cast<const QRadioButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        tooWide(radio->text(), w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w).width());
    } else if (auto* label = qobject_cast<const QLabel*>(w);
               label && label->textFormat() != Qt::RichText && label->pixmap().isNull()) {
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            if (label->heightForWidth(room.width()) > room.height())
                faults << QStringLiteral("%1: \"%2\" needs %3 px of height, has %4")
                              .arg(where(w), label->text())
                              .arg(label->heightForWidth(room.width()))
                              .arg(room.height());
        } else {
            tooWide(label->text(), room.width());
        }
    } else if (auto* frame = qobject_cast<const QGroupBox*>(w)) {
        tooWide(frame->title(), frame->width());
    } else if (auto* list = qobject_cast<const QComboBox*>(w); list && !list->isEditable()) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        const int room =
            w->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, w).width();
        tooWide(list->currentText(), room);
    }
}

// Every shown control inside its parent, clear of its shown siblings, its text whole; then the same
// for its own children.
void collectFaults(const QWidget* parent, QStringList& faults) {
    const QList<QWidget*> children = seenChildren(parent);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QWidget* child = children[i];
        if (!parent->rect().contains(child->geometry()))
            faults << QStringLiteral("%1 at %2,%3 %4x%5 lies outside %6 (%7x%8)")
                          .arg(where(child))
                          .arg(child->x())
                          .arg(child->y())
                          .arg(child->width())
                          .arg(child->height())
                          .arg(where(parent))
                          .arg(parent->width())
                          .arg(parent->height());
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            if (footprint(child).intersects(footprint(children[j])))
                faults << QStringLiteral("%1 overlaps %2").arg(where(child), where(children[j]));
        }
        collectCutText(child, faults);
        collectFaults(child, faults);
    }
}

} // namespace

// At the screen's scale (run also at 1.5 and 2, 144 and 192 dots per inch), every window keeps its controls
// inside their frames and clear of each other, and every caption whole.
class GeometryTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    void init() {
        ReaderTest::init();
        open(test::tourBook());
    }

    void controlsFitTheirWindows_data() { test::addTourRows(); }
    void controlsFitTheirWindows() {
        QFETCH(test::Opening, opening);
        opening(*m_main);
        if (QTest::currentTestFailed())
            return;
        QStringList faults;
        for (QWidget* window : test::shownWindows()) {
            if (window != m_main.get() || QTest::currentDataTag() == QByteArray("main window"))
                collectFaults(window, faults);
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("at scale %1:\n").arg(m_main->devicePixelRatioF()) + faults.join(u'\n')));
    }
};

VELMO_TEST(GeometryTest)

#include "tst_geometry.moc"
