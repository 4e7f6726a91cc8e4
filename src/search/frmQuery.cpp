// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/frmQuery.h"

#include "platform/ControlArray.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Title.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"
#include "search/SearchActions.h"
#include "search/SearchText.h"
#include "session/ReaderWindow.h"
#include "session/State.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>

namespace velmo::search {

namespace {
constexpr int kAnd = 0;
constexpr int kOr = 1;

// How long the query's OK reads on its rows for the count to be told at once;
// what is left is read between the events, and the count told when known.
constexpr std::chrono::milliseconds kCountAtOnce{8};
const QString kCountTeller = QStringLiteral("queryCountTeller");

int rowTop(int row) {
    return row == 0 ? 675 : 1050 + 420 * (row - 1);
}

// Tells the query's count once its rows have all been read. One query's count is
// told at a time: a query run again, another one or UnQuery meanwhile drops it.
void tellCountWhenKnown(session::ReaderWindow& main) {
    QWidget* window = main.widget();
    delete window->findChild<QObject*>(kCountTeller, Qt::FindDirectChildrenOnly);
    auto* teller = new QObject(window);
    teller->setObjectName(kCountTeller);
    const QString asked = main.recordSource();
    main.whenMoved(teller, [&main, teller, asked] {
        if (main.recordSource() != asked)
            teller->deleteLater();
    });
    main.whenCounted(teller, [&main, teller, asked] {
        teller->deleteLater();
        if (main.shownQuery() && main.recordSource() == asked)
            platform::message(main.widget(), platform::Icon::Information, queryCountMessage(main.shownRowCount()));
    });
}
} // namespace

frmQuery::frmQuery(session::ReaderWindow& main) : QDialog(main.widget()), m_main(main) {
    using platform::twipsRect;
    setObjectName(QStringLiteral("frmQuery"));
    setWindowTitle(QStringLiteral("Query to view only certain paragraphs"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::designFace());
    setFixedSize(platform::twipsToPx(6180), platform::twipsToPx(4155));

    famQuery = new QGroupBox(QStringLiteral("Enter text(s) to search for"), this);
    famQuery->setObjectName(QStringLiteral("famQuery"));
    famQuery->setGeometry(0, 0, width(), height());

    chkHeader = new QCheckBox(QStringLiteral("View results in a header index (Like a list)"), famQuery);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setGeometry(twipsRect(1155, 315, 3375, 225));

    for (int row = 0; row < 7; ++row) {
        auto* box = new QLineEdit(famQuery);
        platform::nameElement(box, QStringLiteral("txtQuery"), row);
        box->setGeometry(twipsRect(1155, rowTop(row), 4695, 285));
        box->installEventFilter(this);
        box->setAccessibleName(QStringLiteral("Text %1 to search for").arg(row + 1));
        txtQuery[row] = box;
        if (row == 0)
            continue;
        auto* connector = new QComboBox(famQuery);
        platform::nameElement(connector, QStringLiteral("cboAndOr"), row - 1);
        connector->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
        connector->setGeometry(twipsRect(210, rowTop(row), 855, 315));
        connector->setAccessibleName(QStringLiteral("AND or OR before text %1").arg(row + 1));
        cboAndOr[row - 1] = connector;
    }

    const std::array<QString, 3> captions{QStringLiteral("&OK"), QStringLiteral("Clear &Form"),
                                          QStringLiteral("&Cancel")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(captions[i], famQuery);
        platform::nameElement(button, QStringLiteral("cmdQuery"), i);
        button->setGeometry(twipsRect(2415 + 1155 * i, 3570, 1095, 375));
        // A button with the focus takes Enter for itself; from a row Enter is OK.
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, i] { cmdQuery_Click(i); });
        cmdQuery[i] = button;
    }
    cmdQuery[0]->setDefault(true);

    // Row by row: the text of row 1, then each connector before its row's text.
    QWidget* previous = txtQuery[0];
    for (int row = 1; row < 7; ++row) {
        setTabOrder(previous, cboAndOr[row - 1]);
        setTabOrder(cboAndOr[row - 1], txtQuery[row]);
        previous = txtQuery[row];
    }
    setTabOrder(previous, cmdQuery[0]);
    setTabOrder(cmdQuery[0], cmdQuery[1]);
    setTabOrder(cmdQuery[1], cmdQuery[2]);
    setTabOrder(cmdQuery[2], chkHeader);

    platform::keepInFront(this, [this] {
        if (m_running || m_unloaded)
            return;
        // The dialog is put away and brought back centred, as the reader left it: the
        // texts, the connectors and the check box stay, so that Ok runs what is shown.
        saveTexts();
        platform::CenterForm(this);
        platform::showInFront(this);
    });

    loadForm();
}

frmQuery::~frmQuery() = default;

void frmQuery::loadForm() {
    platform::CenterForm(this);
    chkHeader->setChecked(false);
    for (QComboBox* connector : cboAndOr)
        connector->setCurrentIndex(kAnd);
    for (int row = 0; row < 7; ++row)
        txtQuery[row]->setText(m_main.state().QueryText[row]);
    txtQuery[0]->setFocus();
}

void frmQuery::saveTexts() {
    for (int row = 0; row < 7; ++row)
        m_main.state().QueryText[row] = txtQuery[row]->text();
}

std::optional<data::Criterion> frmQuery::MakeSQLString() {
    QueryForm form;
    for (int row = 0; row < 7; ++row)
        form.texts[row] = txtQuery[row]->text();
    for (int k = 0; k < 6; ++k)
        form.connectors[k] = cboAndOr[k]->currentIndex() == kOr ? data::Connector::Or : data::Connector::And;
    auto criterion = queryCriterion(form);
    if (!criterion) {
        platform::message(this, platform::Icon::Information,
                          QStringLiteral("Please enter some text to look for in at least the first text box."));
        txtQuery[0]->setFocus();
    }
    return criterion;
}

void frmQuery::DisplaySQLResults() {
    const auto criterion = MakeSQLString();
    if (!criterion)
        return;
    if (!m_main.bookOpen()) {
        platform::services().messages->show(this, platform::Icon::None, platform::Buttons::Ok, platform::kTitle,
                                            QStringLiteral("Error in Displaying Query: \n\nThe book is not open."));
        return;
    }

    m_running = true;
    {
        const platform::WaitCursor busy;
        const QString firstText = txtQuery[0]->text();
        m_main.state().QueryActive = true;
        // An empty result is handled by the reposition: the reader is told and the
        // whole book comes back.
        m_main.showRows(*criterion);
        if (!m_main.shownQuery())
            m_main.state().QueryActive = false;
        else // its first page is painted from the first rows found, before the count is known
            m_main.widget()->repaint();

        m_main.setFindText(firstText);
        if (chkHeader->isChecked()) {
            ShowNumberFound(QStringLiteral("Clear"));
            showHeaders(m_main);
        } else {
            // The cursor's row count is always complete; no move to the last row is needed.
            ShowNumberFound(QString());
        }
        if (!m_main.shownQuery()) {
            m_main.setFindText(firstText);
            m_main.widget()->show();
            m_main.widget()->repaint();
            m_main.WriteTextToScreen();
        }
        m_main.moveToFirstRow();
    }
    m_running = false;
    close();
}

void frmQuery::ShowNumberFound(const QString& choice) {
    if (!m_main.shownQuery() || choice == QLatin1String("Clear"))
        return;
    // Told at once where the rows are read quickly; else the first page stays in the reader's hands and the
    // count follows when known.
    if (!m_main.shownRowsCounted(kCountAtOnce)) {
        tellCountWhenKnown(m_main);
        return;
    }
    platform::message(this, platform::Icon::Information, queryCountMessage(m_main.shownRowCount()));
}

void frmQuery::cmdQuery_Click(int index) {
    switch (index) {
    case 0:
        DisplaySQLResults();
        break;
    case 1:
        for (QLineEdit* box : txtQuery)
            box->clear();
        for (QComboBox* connector : cboAndOr)
            connector->setCurrentIndex(kOr);
        break;
    case 2:
        close();
        m_main.widget()->show();
        m_main.widget()->activateWindow();
        break;
    default:
        break;
    }
}

void frmQuery::closeEvent(QCloseEvent* event) {
    if (!m_unloaded) {
        saveTexts();
        m_unloaded = true;
    }
    // Not QDialog's own close handling: that would reject, which is Cancel here.
    event->accept();
}

void frmQuery::reject() {
    cmdQuery_Click(2);
}

bool frmQuery::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmo::search
