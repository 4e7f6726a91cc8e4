// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/QueryBar.h"

#include "platform/ControlArray.h"
#include "platform/Twips.h"
#include "search/SearchActions.h"
#include "session/ReaderWindow.h"

#include <QPushButton>

namespace velmo::search {

using platform::twipsRect;

// The reader is held only by the buttons' handlers, by reference, so it must outlive them. There
// is no member for it, as cmdQuery_Click is called with the reader and the button's index.
QueryBar::QueryBar(session::ReaderWindow& reader, QWidget* parent) : QGroupBox(QStringLiteral("Query"), parent) {
    setObjectName(QStringLiteral("famQuery"));
    setFont(platform::designFace());
    const std::array<QString, 2> captions{QStringLiteral("&Query"), QStringLiteral("&UnQuery")};
    const std::array<QRect, 2> places{twipsRect(130, 255, 855, 330), twipsRect(135, 660, 855, 330)};
    // The index ties together caption, place, element name and handler argument, so the two arrays
    // must keep the same order.
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(captions[std::size_t(i)], this);
        platform::nameElement(button, QStringLiteral("cmdQuery"), i);
        button->setGeometry(places[std::size_t(i)]);
        button->setAutoDefault(false);
        cmdQuery[std::size_t(i)] = button;
        connect(button, &QPushButton::clicked, this, [&reader, i] { cmdQuery_Click(reader, i); });
    }
}

QueryBar::~QueryBar() = default;

} // namespace velmo::search
