// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <optional>

class QAction;

namespace velmo::reader {

class frmMain;

// Zoom and keyboard paging in the View menu: the reading font a step larger or
// smaller (also Ctrl+wheel over the page) or back to the size the reader chose
// (in Options, or at start when Options chose none in this run), and the next or
// previous page of sections. The note panel grows and shrinks with the zoom, so
// that as many lines fit in it as at the size chosen.
class ReadingKeys final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReadingKeys)

public:
    // zoomIn and zoomOut are View's items that zoom, greyed at the ends of the ladder;
    // the size at start is the one in the settings now.
    ReadingKeys(frmMain& main, QAction* zoomIn, QAction* zoomOut);

    // The reading font steps steps sizes up (below zero, down) the zoom ladder.
    void zoomBy(int steps);
    void resetZoom();
    // After the reading font was applied, at whatever size: the zoom items at the
    // ends of the ladder go grey, and the note panel takes the height for that size.
    void fontApplied();
    // The page that begins ParagraphsPerPage sections further on (back), over the
    // rows the cursor holds: those of the query while one is shown. The last page
    // stays where it is; the first one back begins at the first section.
    void showNextPage();
    void showPreviousPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFontSize(int size);
    // The size Reset Zoom goes back to.
    int chosenSize() const;
    // The note panel's height in twips for a line spacing, from its height at the chosen size.
    double noteHeightFor(double spacing) const;
    double noteHeightAtChosen(double height, double spacing) const;
    // The panel's frame and margins, in twips: the part of its height that holds no line.
    double noteMargins() const;

    frmMain& m_main;
    int m_startSize;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    // The note panel at the chosen size: that size, the panel's height and its line spacing (pixels).
    struct ChosenNote {
        int size = 0;
        double height = 0;
        double spacing = 0;
    };
    std::optional<ChosenNote> m_chosenNote;
    // The height and line spacing the panel was last given, to tell a splitter moved since.
    int m_noteHeightSet = 0;
    double m_spacingSet = 0;
    // What a wheel turned in eighths of a degree that has not made a whole step yet.
    int m_wheelRest = 0;
};

} // namespace velmo::reader
