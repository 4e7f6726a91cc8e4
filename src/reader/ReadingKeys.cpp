// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/ReadingKeys.h"

#include "data/finding/BookCursor.h"
#include "platform/Twips.h"
#include "reader/frmMain.h"
#include "session/State.h"
#include "settings/Settings.h"

#include <QAction>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace velmo::reader {

namespace {

// The sizes a zoom step goes through; the Font Size menu's five are among them.
constexpr std::array<int, 25> kZoomSizes{6,  7,  8,  9,  10, 11, 12, 14, 16, 17, 18, 20, 22,
                                         24, 26, 28, 30, 32, 36, 40, 44, 48, 56, 64, 72};
// One notch of a wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

} // namespace

ReadingKeys::ReadingKeys(frmMain& main, QAction* zoomIn, QAction* zoomOut)
    : QObject(&main), m_main(main), m_startSize(m_main.store().SettingsRecord().FontSize), m_zoomIn(zoomIn),
      m_zoomOut(zoomOut) {
    setObjectName(QStringLiteral("readingKeys"));
    main.txtMain->viewport()->installEventFilter(this);
}

void ReadingKeys::zoomBy(int steps) {
    int size = m_main.store().SettingsRecord().FontSize;
    for (; steps > 0; --steps) {
        const auto larger = std::upper_bound(kZoomSizes.begin(), kZoomSizes.end(), size);
        size = larger == kZoomSizes.end() ? std::max(size, kZoomSizes.back()) : *larger;
    }
    for (; steps < 0; ++steps) {
        const auto notSmaller = std::lower_bound(kZoomSizes.begin(), kZoomSizes.end(), size);
        size = notSmaller == kZoomSizes.begin() ? std::min(size, kZoomSizes.front()) : *(notSmaller - 1);
    }
    setFontSize(size);
}

void ReadingKeys::resetZoom() {
    setFontSize(chosenSize());
}

int ReadingKeys::chosenSize() const {
    return m_main.state().chosenFontSize > 0 ? m_main.state().chosenFontSize : m_startSize;
}

void ReadingKeys::fontApplied() {
    const int size = m_main.store().SettingsRecord().FontSize;
    m_zoomIn->setEnabled(size < kZoomSizes.back());
    m_zoomOut->setEnabled(size > kZoomSizes.front());

    const double spacing = QFontMetricsF(m_main.txtNote->font()).lineSpacing();
    if (!m_chosenNote || m_chosenNote->size != chosenSize()) {
        // At start, and when Options chose a size: the panel as it is now holds the lines to keep.
        m_chosenNote = ChosenNote{chosenSize(), double(m_main.store().SettingsRecord().NoteHeight), spacing};
    } else {
        // The splitter moved since the panel was last sized: its height now holds at the size then shown.
        if (m_main.store().SettingsRecord().NoteHeight != m_noteHeightSet)
            m_chosenNote->height = noteHeightAtChosen(m_main.store().SettingsRecord().NoteHeight, m_spacingSet);
        m_main.setNoteHeight(noteHeightFor(spacing));
    }
    m_noteHeightSet = m_main.store().SettingsRecord().NoteHeight;
    m_spacingSet = spacing;
}

double ReadingKeys::noteMargins() const {
    const QPlainTextEdit* note = m_main.txtNote;
    return platform::pxToTwips(2 * note->frameWidth() + 2 * note->document()->documentMargin());
}

double ReadingKeys::noteHeightFor(double spacing) const {
    const double margins = noteMargins();
    return margins + (m_chosenNote->height - margins) * spacing / m_chosenNote->spacing;
}

double ReadingKeys::noteHeightAtChosen(double height, double spacing) const {
    const double margins = noteMargins();
    return margins + (height - margins) * m_chosenNote->spacing / spacing;
}

void ReadingKeys::setFontSize(int size) {
    if (size == m_main.store().SettingsRecord().FontSize)
        return;
    // The page follows the store and is drawn anew.
    m_main.store().update([size](settings::SettingsRecordType& s) { s.FontSize = qint16(size); });
    m_main.checkFontSize(size);
}

void ReadingKeys::showNextPage() {
    data::BookCursor& cursor = *m_main.datMain;
    if (!cursor.current())
        return;
    const navigation::History::Paging paging(m_main.history());
    const data::BookCursor::Mark start = cursor.bookmark();
    // The steps are not drawn one by one; the page is drawn once, where they end.
    {
        const session::Raised busy(m_main.state().ScreenBusy);
        for (int i = 0; i < std::max<int>(1, m_main.store().SettingsRecord().ParagraphsPerPage) && !cursor.eof(); ++i)
            cursor.moveNext();
    }
    // Past the end: this page already shows the last section.
    if (cursor.eof())
        cursor.setBookmark(start);
    else
        m_main.datMain_Reposition();
}

void ReadingKeys::showPreviousPage() {
    data::BookCursor& cursor = *m_main.datMain;
    if (!cursor.current())
        return;
    const navigation::History::Paging paging(m_main.history());
    {
        const session::Raised busy(m_main.state().ScreenBusy);
        for (int i = 0; i < std::max<int>(1, m_main.store().SettingsRecord().ParagraphsPerPage) && !cursor.bof(); ++i)
            cursor.movePrevious();
        if (cursor.bof())
            cursor.moveFirst();
    }
    m_main.datMain_Reposition();
}

bool ReadingKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) {
        m_wheelRest = 0;
        return QObject::eventFilter(watched, event);
    }
    // A fine-grained wheel or touchpad sends parts of a notch: they add up to steps.
    m_wheelRest += wheel->angleDelta().y();
    const int steps = m_wheelRest / kWheelNotch;
    m_wheelRest -= steps * kWheelNotch;
    if (steps != 0)
        zoomBy(steps);
    // The page box would zoom its own font otherwise, apart from the setting.
    event->accept();
    return true;
}

} // namespace velmo::reader
