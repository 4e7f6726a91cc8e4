// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>
#include <optional>
#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace velmo::feast {

class frmFeast;

// "Select those Writtings for your Feast": one line per section the wizard found,
// ticked and unticked with a click; Ok turns the ticked ones into FeastText.
class frmFeastSelect final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmFeastSelect)

public:
    static constexpr int kMaxLines = 500;

    explicit frmFeastSelect(frmFeast& wizard);
    ~frmFeastSelect() override;

    QGroupBox* famFeast = nullptr;
    QListWidget* lstFeast = nullptr;
    std::array<QPushButton*, 2> cmdFeastSelect{}; // 0 "&Cancel", 1 "&Ok"

    // The ID of the section on each line of lstFeast (a section without an ID has none).
    std::vector<std::optional<qint64>> ListIDs;

    // Fills the list from the wizard's search result.
    void SetupFeastSelect();

    void reject() override; // Esc is Cancel

protected:
    // The close box only closes: the writings stay as they were.
    void closeEvent(QCloseEvent* event) override;

private:
    void ok();
    void cancel();

    frmFeast& m_wizard;
};

} // namespace velmo::feast
