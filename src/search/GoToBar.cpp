// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/GoToBar.h"

#include "platform/Twips.h"
#include "search/SearchActions.h"
#include "session/ReaderWindow.h"
#include "session/State.h"

#include <QComboBox>
#include <QPushButton>

namespace velmo::search {

using platform::twipsRect;

GoToBar::GoToBar(session::ReaderWindow& reader, QWidget* parent)
    : QGroupBox(QStringLiteral("To Section..."), parent), m_reader(reader) {
    setObjectName(QStringLiteral("famGoTo"));
    setFont(platform::designFace());
    cmbGoto = new QComboBox(this);
    cmbGoto->setObjectName(QStringLiteral("cmbGoto"));
    // A little wider than designed, so that "Part One" shows whole in today's faces, and
    // a little further left, in line with "&Headers", so that it stays inside its frame.
    cmbGoto->setGeometry(twipsRect(90, 255, 1065, 315));
    // A choice of the entry already shown still locates it, so the reader can go back to "Part One".
    connect(cmbGoto, &QComboBox::activated, this, [this, &reader] { cmbGoto_Click(reader, cmbGoto->currentText()); });
    cmdGoTo = new QPushButton(QStringLiteral("&Headers"), this);
    cmdGoTo->setObjectName(QStringLiteral("cmdGoTo"));
    cmdGoTo->setGeometry(twipsRect(90, 645, 975, 330));
    cmdGoTo->setAutoDefault(false);
    connect(cmdGoTo, &QPushButton::clicked, this, [&reader] { showHeaders(reader); });
}

GoToBar::~GoToBar() = default;

void GoToBar::load() {
    session::State& state = m_reader.state();
    // Filling the list selects its first entry at once; no locate may follow from that either.
    const session::Raised programChoice(state.SuppressLocate);
    cmbGoto->addItem(state.PartName[1]);
    cmbGoto->addItem(state.PartName[2]);
    cmbGoto->setCurrentIndex(0);
}

} // namespace velmo::search
