// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/frmGoto.h"

#include "navigation/NumericText.h"
#include "platform/Activation.h"
#include "platform/ControlArray.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"
#include "session/ReaderWindow.h"
#include "session/State.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace velmo::navigation {

using data::Criterion;
using data::Field;
using platform::twipsRect;

namespace {
// A page list this long is past any book; a page column holding other numbers must not freeze the window.
constexpr qint64 kMostListedPages = 10000;
// Twips added on either side of the design.
constexpr int kWidened = 510;
} // namespace

BookPages bookPages(const data::Book* book) {
    const auto range = book ? book->pageRange() : std::nullopt;
    return range ? BookPages{range->first, range->second} : BookPages();
}

frmGoto::frmGoto(session::ReaderWindow& main)
    : QDialog(main.widget()), m_main(main), m_pages(bookPages(main.book().get())) {
    setObjectName(QStringLiteral("frmGoto"));
    setWindowTitle(QStringLiteral("Go to page..."));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Wider than the window's design (2580 twips), so that a title bar with its icon and three buttons still
    // shows the caption whole; the controls keep their places around the middle.
    platform::makeFixedDialog(this, 2580 + 2 * kWidened, 1230);

    cmbPage = new QComboBox(this);
    cmbPage->setObjectName(QStringLiteral("cmbPage"));
    cmbPage->setEditable(true);
    cmbPage->setInsertPolicy(QComboBox::NoInsert);
    cmbPage->setGeometry(twipsRect(630 + kWidened, 210, 1275, 315));
    // The reader's own entry is read as typed; completing it to a listed page would change it.
    cmbPage->setCompleter(nullptr);
    cmbPage->setMaxVisibleItems(10);

    const std::array<QString, 2> captions{QStringLiteral("&Go!"), QStringLiteral("&Cancel")};
    const std::array<int, 2> lefts{210, 1365};
    for (int i = 0; i < 2; ++i) {
        cmdGoto[i] = new QPushButton(captions[i], this);
        platform::nameElement(cmdGoto[i], QStringLiteral("cmdGoto"), i);
        cmdGoto[i]->setGeometry(twipsRect(lefts[i] + kWidened, 735, 1065, 435));
        connect(cmdGoto[i], &QPushButton::clicked, this, [this, i] { cmdGoto_Click(i); });
    }
    cmdGoto[0]->setDefault(true);
    cmdGoto[0]->setAutoDefault(true);
    cmdGoto[1]->setAutoDefault(false);
    setTabOrder(cmdGoto[0], cmdGoto[1]);
    setTabOrder(cmdGoto[1], cmbPage);

    platform::CenterForm(this);
    const qint64 listEnd = std::min(m_pages.last, m_pages.first + kMostListedPages - 1);
    for (qint64 page = m_pages.first; page <= listEnd; ++page)
        cmbPage->addItem(QString::number(page));
    cmbPage->setCurrentIndex(0);
    // The reader opens this window to type a page, so the entry takes the keys first.
    cmbPage->setFocus();
    cmbPage->lineEdit()->selectAll();

    // The headers index and the query dialog keep themselves in front too; marked, this window is one they
    // leave in front, so the two never take the front from each other in turn.
    platform::markKeepsInFront(this);
    platform::onOtherWindowActivated(this, [this] {
        platform::services().screen->beep();
        platform::showInFront(this);
    });
}

void frmGoto::cmdGoto_Click(int index) {
    if (index == 0) {
        pageJump();
        return;
    }
    QDialog::reject();
}

// Esc and the close box are Cancel.
void frmGoto::reject() {
    cmdGoto_Click(1);
}

void frmGoto::pageJump() {
    const session::Raised seeking(m_main.state().PageSeekActive);
    const double page = numericValue(cmbPage->currentText());
    // The pages from 1 up to the first are taken too: they carry on to the first page a section has.
    if (page < double(std::min<qint64>(1, m_pages.first)) || page > double(m_pages.last)) {
        platform::message(
            this, platform::Icon::Information,
            QStringLiteral("Please enter or choose a number between %1 and %2").arg(m_pages.first).arg(m_pages.last));
        cmbPage->setFocus();
        return;
    }
    if (m_main.bookOpen()) {
        bool found = false;
        {
            const platform::WaitCursor wait;
            found = m_main.moveToFirstMatch(Criterion::numberEquals(Field::Page, page));
        }
        // The first page carried at or after the one asked for, eleven pages at most.
        for (int i = 1; i <= 10 && !found; ++i)
            found = m_main.moveToFirstMatch(Criterion::numberEquals(Field::Page, page + i));
    }
    accept();
}

} // namespace velmo::navigation
