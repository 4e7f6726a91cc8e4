#pragma once

#include <QObject>

class QAction;

namespace velmo::reader {

class frmMain;

// Zoom and keyboard paging in the View menu: the reading font a step larger or
// smaller (also Ctrl+wheel over the page) or back to its size at start, and the
// next or previous page of sections.
class ReadingKeys final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReadingKeys)

public:
    // Adds the items to the main window's View menu; the size at start is the one in the settings now.
    explicit ReadingKeys(frmMain& main);

    // The reading font steps steps sizes up (below zero, down) the zoom ladder.
    void zoomBy(int steps);
    void resetZoom();
    // The page that begins ParagraphsPerPage sections further on (back), over the
    // rows the cursor holds: those of the query while one is shown. The last page
    // stays where it is; the first one back begins at the first section.
    void showNextPage();
    void showPreviousPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFontSize(int size);

    frmMain& m_main;
    int m_startSize;
    // What a wheel turned in eighths of a degree that has not made a whole step yet.
    int m_wheelRest = 0;
};

} // namespace velmo::reader
