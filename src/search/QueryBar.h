// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

#include <array>

class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::search {

// The "Query" frame of the main window: "&Query" opens the query dialog,
// "&UnQuery" gives the whole book back.
class QueryBar final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryBar)

public:
    QueryBar(session::ReaderWindow& reader, QWidget* parent);
    ~QueryBar() override;

    std::array<QPushButton*, 2> cmdQuery{}; // 0 "&Query", 1 "&UnQuery"
};

} // namespace velmo::search
