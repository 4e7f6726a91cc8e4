// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/SectionRange.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::output {

// "Print Range": a range of sections, from and to by page or by section label, printed, previewed, saved
// as PDF or written as a text file, on the sheets File, "&Print" prints, with the reader's notes if asked.
// The range is checked against the book first; one of more than 10,000 sections is asked about.
class frmPrintRange final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPrintRange)

public:
    explicit frmPrintRange(session::ReaderWindow& main);

    std::array<QRadioButton*, 2> optBy{}; // 0 "By pa&ge", 1 "By section &label"
    QLabel* lblFrom = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLabel* lblTo = nullptr;
    QLineEdit* txtTo = nullptr;
    QCheckBox* chkNotes = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdPdf = nullptr;
    QPushButton* cmdText = nullptr;
    QPushButton* cmdClose = nullptr;

    // A range this long is asked about before it is made.
    static constexpr qint64 kLargeRange = 10000;

private:
    // The current section's page or label in both boxes.
    void fillFromCurrent();
    // The sheets' texts of the range in the boxes; empty, the reader told why, when there are none to make.
    std::optional<QStringList> sheets();
    void print();
    void preview();
    void saveAsPdf();
    void saveAsText();

    session::ReaderWindow& m_main;
};

} // namespace velmo::output
