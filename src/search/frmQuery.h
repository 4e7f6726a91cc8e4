// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/Criterion.h"

#include <QDialog>
#include <QString>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::search {

// The query dialog: up to seven texts joined by AND and OR narrow the reader to
// the sections whose body contains them. It keeps itself in front until the reader
// runs the query or cancels it; its texts outlive it in QueryText.
class frmQuery final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmQuery)

public:
    explicit frmQuery(session::ReaderWindow& main);
    ~frmQuery() override;

    QGroupBox* famQuery = nullptr;
    QCheckBox* chkHeader = nullptr;
    std::array<QLineEdit*, 7> txtQuery{};   // rows 1 to 7
    std::array<QComboBox*, 6> cboAndOr{};   // the connectors of rows 2 to 7
    std::array<QPushButton*, 3> cmdQuery{}; // 0 "&OK", 1 "Clear &Form", 2 "&Cancel"

    // The condition of the seven rows; refuses (with the reader told) when row 1 is empty.
    std::optional<data::Criterion> MakeSQLString();
    // Runs the query on the main window's book cursor and shows the result.
    void DisplaySQLResults();
    // Reports the number of rows found, unless choice is "Clear": at once, or once
    // the rows have all been read between the events.
    void ShowNumberFound(const QString& choice);
    void cmdQuery_Click(int index);

    // False once the dialog has been closed (it is deleted soon after).
    bool isLoaded() const { return !m_unloaded; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadForm();
    void saveTexts();

    session::ReaderWindow& m_main;
    bool m_running = false;
    bool m_unloaded = false;
};

} // namespace velmo::search
