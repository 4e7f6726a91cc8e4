#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace velmo::output {

// The borderless print window: the text to print laid out on white in Arial bold
// 11.25 pt, wrapped at the box's width; what does not fit in the box is not printed.
class frmPrint final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPrint)

public:
    explicit frmPrint(QWidget* parent = nullptr);

    QPlainTextEdit* txtPrint = nullptr;
};

} // namespace velmo::output
