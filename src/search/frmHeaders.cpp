// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/frmHeaders.h"

#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"
#include "search/SearchText.h"
#include "session/ReaderWindow.h"
#include "session/State.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <array>
#include <utility>

namespace velmo::search {

frmHeaders::frmHeaders(session::ReaderWindow& main) : QDialog(main.widget()), m_main(main) {
    using platform::twipsRect;
    setObjectName(QStringLiteral("frmHeaders"));
    setWindowTitle(QStringLiteral("All Headers"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::designFace());
    setFixedSize(platform::twipsToPx(8025), platform::twipsToPx(5010));

    famHeaders = new QGroupBox(QStringLiteral("Double-Click the Paragraph to View"), this);
    famHeaders->setObjectName(QStringLiteral("famHeaders"));
    famHeaders->setGeometry(twipsRect(120, 120, 7770, 4335));

    lstAll = new QListWidget(famHeaders);
    lstAll->setObjectName(QStringLiteral("lstAll"));
    lstAll->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAll->setSortingEnabled(false);
    // Every line is one line of the same face: the list is laid out from one size, not
    // from a text layout of each of its 500 lines (see giveLinesTheirWidth).
    lstAll->setUniformItemSizes(true);
    lstAll->setGeometry(twipsRect(120, 240, 7560, 3960));
    lstAll->installEventFilter(this);
    connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { Go(); });

    cmdOk = new QPushButton(QStringLiteral("&Go to this text"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(twipsRect(5250, 4515, 1215, 375));
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, [this] { Go(); });

    cmdAll = new QPushButton(QStringLiteral("&Close"), this);
    cmdAll->setObjectName(QStringLiteral("cmdAll"));
    cmdAll->setGeometry(twipsRect(6615, 4515, 1215, 375));
    // A button with the focus takes Enter for itself, as buttons do; elsewhere Enter is Go.
    cmdOk->setAutoDefault(true);
    cmdAll->setAutoDefault(true);
    connect(cmdAll, &QPushButton::clicked, this, &QWidget::close);

    setTabOrder(lstAll, cmdOk);
    setTabOrder(cmdOk, cmdAll);

    platform::keepInFront(this, [this] {
        if (m_unloaded)
            return;
        platform::services().screen->beep();
        platform::showInFront(this);
    });
}

frmHeaders::~frmHeaders() = default;

void frmHeaders::load() {
    const platform::WaitCursor wait;
    SetupScreen();
}

void frmHeaders::SetupScreen() {
    const Listing listed = m_main.bookOpen() ? listHeaders() : Listing::Failed;
    // The first line is chosen, and the book recovered, once the cursor's walk is over.
    if (listed == Listing::Listed) {
        lstAll->setCurrentRow(0);
    } else if (listed == Listing::Held) {
        // Another program holds the book: the reader is told so, the rows shown and
        // the place stay, and the index closes, to be asked for again.
        lstAll->clear();
        HeaderID.clear();
        m_marks.clear();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    } else if (listed == Listing::Failed) {
        recoverFromFailure();
    }
}

frmHeaders::Listing frmHeaders::listHeaders() {
    lstAll->clear();
    HeaderID.clear();
    m_marks.clear();

    // The cursor walks the rows without the page being redrawn at each of them.
    const session::Raised walking(m_main.state().ScreenBusy);
    const session::ReaderWindow::Key saved = m_main.currentKey();
    platform::CenterForm(this);
    int n = 0;
    {
        const session::Raised programChoice(m_main.state().SuppressLocate);
        if (m_main.state().QueryActive)
            m_main.moveToFirstRow();

        if (m_main.pastLastRow()) {
            m_main.moveToKey(saved);
            return Listing::Empty;
        }

        QStringList lines;
        while (!m_main.pastLastRow()) {
            const data::Section* section = m_main.currentSection();
            if (!section && m_main.bookHeld())
                return Listing::Held;
            if (!section)
                return Listing::Failed;
            lines.append(platform::textbox::singleLine(headerLine(*section)));
            HeaderID.push_back(section->id);
            m_marks.push_back(m_main.currentKey());
            m_main.moveToNextRow();
            ++n;
            if (n >= kMaxLines)
                break;
        }
        lstAll->addItems(lines);
        giveLinesTheirWidth(lines);
    }

    // Back where the reader was; with ScreenBusy raised the page is not redrawn.
    m_main.moveToFirstRow();
    m_main.moveToKey(saved);

    setWindowTitle(m_main.state().QueryActive
                       ? QStringLiteral("Headers from your 'Query' (%1 displayed)").arg(n)
                       : QStringLiteral("All headers from current page onward (%1 displayed)").arg(n));
    return Listing::Listed;
}

void frmHeaders::giveLinesTheirWidth(const QStringList& lines) {
    // A list of uniform sizes takes every line's size from its last one. The widest
    // line, found from the advances of its characters, lends that line its size, so
    // that the list scrolls as far across as its widest line reaches.
    const QFontMetrics metrics(lstAll->font());
    std::array<int, 128> ascii{};
    ascii.fill(-1);
    const auto advance = [&](QChar c) {
        if (c.unicode() >= ascii.size())
            return metrics.horizontalAdvance(c);
        int& known = ascii[c.unicode()];
        if (known < 0)
            known = metrics.horizontalAdvance(c);
        return known;
    };
    if (lines.isEmpty())
        return;
    qsizetype widest = 0;
    int widestAdvance = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        int width = 0;
        for (const QChar c : lines[i])
            width += advance(c);
        if (width > widestAdvance) {
            widestAdvance = width;
            widest = i;
        }
    }
    lstAll->item(int(lines.size() - 1))->setSizeHint(lstAll->sizeHintForIndex(lstAll->model()->index(int(widest), 0)));
}

void frmHeaders::recoverFromFailure() {
    // The listing stops and the reader shows the whole book from its first section.
    lstAll->clear();
    HeaderID.clear();
    m_marks.clear();
    m_main.state().QueryActive = false;
    if (m_main.bookOpen())
        m_main.showRows(std::nullopt);
}

void frmHeaders::Go() {
    if (m_unloaded)
        return;
    const int line = lstAll->currentRow();
    if (line < 0 || line >= int(HeaderID.size()) || lstAll->selectedItems().isEmpty())
        return;
    if (HeaderID[line])
        m_main.moveToFirstMatch(data::Criterion::numberEquals(data::Field::ID, double(*HeaderID[line])));
    else
        m_main.moveToKey(m_marks[line]);
    close();
}

void frmHeaders::reject() {
    close();
}

void frmHeaders::closeEvent(QCloseEvent* event) {
    m_unloaded = true;
    event->accept();
}

bool frmHeaders::eventFilter(QObject* watched, QEvent* event) {
    // Enter pressed runs Go through the default button, which closes the index, so
    // the release that follows finds it closed: Go runs once. A release whose press
    // went to another window (the Enter that ran a query or chose the menu item that
    // opened the index) is not a choice made here.
    if (watched == lstAll && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (event->type() == QEvent::KeyPress) {
                m_enterPressedInList = true;
            } else if (!key->isAutoRepeat() && std::exchange(m_enterPressedInList, false) && isVisible() &&
                       !m_unloaded) {
                Go();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmo::search
