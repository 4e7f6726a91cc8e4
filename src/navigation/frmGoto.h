#pragma once

#include <QDialog>

#include <array>

class QComboBox;
class QPushButton;

namespace velmo::reader {
class frmMain;
}

namespace velmo::navigation {

// "Go to page...": moves the reader to the first section of a printed page, or of
// the next page within ten that some section carries. Modeless, but it keeps
// itself in front of the program's other windows while it is open.
class frmGoto final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmGoto)

public:
    static constexpr int kFirstPage = 3;
    static constexpr int kLastPage = 257;

    explicit frmGoto(reader::frmMain& main);

    QComboBox* cmbPage = nullptr;
    std::array<QPushButton*, 2> cmdGoto{}; // 0 "&Go!", 1 "&Cancel"

    void cmdGoto_Click(int index);

protected:
    void reject() override;

private:
    void pageJump();

    reader::frmMain& m_main;
};

} // namespace velmo::navigation
