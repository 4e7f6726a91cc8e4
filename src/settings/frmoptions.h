// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Settings.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::settings {

// A font size from the font dialog as a whole number of points: the nearest one,
// a half going to the even neighbour (10.5 gives 10, 11.5 gives 12), and no
// smaller than 6 or larger than 72.
qint16 roundFontSize(double points);

// Tools, "&Options...": sections per page, the display font and its colours. The
// dialog works on a copy of the settings and shows it on a sample; only Ok hands
// the copy to the reader's window. Cancel, Esc, or the reader turning to another
// window of the program forget it.
class frmoptions final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmoptions)

public:
    explicit frmoptions(session::ReaderWindow& main);
    ~frmoptions() override;

    // Takes a fresh copy of the settings and shows it.
    void SetControls();
    // Shows the copy's font and colours on the sample.
    void FormatSample();

    // What Ok would apply.
    const SettingsRecordType& workingCopy() const { return m_settings; }

    QGroupBox* famGeneral = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboParagraphsPerPage = nullptr;
    QCheckBox* chkOpenWhereLeftOff = nullptr;
    QCheckBox* chkReferenceAfter = nullptr;     // Copy with Reference: the reference after the text, else before
    QCheckBox* chkPrintInDisplayFont = nullptr; // print in the display font rather than Arial bold 11.25
    QGroupBox* famFont = nullptr;
    QPlainTextEdit* txtSample = nullptr;
    QPushButton* cmdChangeFont = nullptr;
    QPushButton* cmdColor = nullptr;
    QPushButton* cmdBackColor = nullptr;
    std::array<QPushButton*, 2> cmdOptions{}; // 0 "&Ok", 1 "&Cancel"

private:
    // The working copy's font, as the sample shows it.
    QFont sampleFont() const;
    void cboParagraphsPerPageClick(int index);
    void cmdChangeFontClick();
    void cmdColorClick();
    void cmdBackColorClick();
    // Asks for a colour starting from colour; a chosen one replaces it and shows in the sample.
    void pickColor(qint32& colour);
    void cmdOptionsClick(int index);
    // Runs one of the platform's font or colour dialogs on the dialog's behalf.
    template <class Dialog> auto ask(Dialog dialog) -> decltype(dialog());

    session::ReaderWindow* m_main = nullptr;
    SettingsRecordType m_settings;
    bool m_asking = false;
    // Whether the font dialog gave a font in this opening.
    bool m_fontChosen = false;
};

} // namespace velmo::settings
