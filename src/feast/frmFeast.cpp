// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/frmFeast.h"

#include "data/finding/BookCursor.h"
#include "data/finding/Criterion.h"
#include "data/finding/JetLike.h"
#include "feast/FeastCalendar.h"
#include "feast/FeastLayout.h"
#include "feast/frmFeastSelect.h"
#include "output/Print.h"
#include "output/PrintPreview.h"
#include "output/SaveDialog.h"
#include "platform/ControlArray.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/TextFile.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"
#include "session/ReaderWindow.h"
#include "session/State.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo::feast {

using platform::Buttons;
using platform::Icon;
using platform::twipsRect;

namespace {

// The panels are laid out as the wizard always was, a strip on the left and the
// panel beside it, made roomier so that today's fonts fit their texts.
constexpr double kPanelLeft = 1000;
constexpr double kPanelTop = 105;
constexpr double kHiddenLeft = -20000;
constexpr double kPanelWidth = 4800;
constexpr double kPanelHeight = 2900;
constexpr double kClientWidth = kPanelLeft + kPanelWidth + 95;
constexpr double kClientHeight = kPanelTop + kPanelHeight + 90;

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* button(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    return b;
}

// Previous at the left of the bottom row, Next at its right.
QHBoxLayout* bottomRow(QPushButton* left, QPushButton* right) {
    auto* row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch(1);
    row->addWidget(right);
    return row;
}

} // namespace

frmFeast::frmFeast(session::ReaderWindow& main) : QDialog(main.widget()), m_state(main.state()), m_store(main.store()) {
    setObjectName(QStringLiteral("frmFeast"));
    setWindowTitle(QStringLiteral("19-Day Feast Preparation Wizard"));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::makeFixedDialog(this, kClientWidth, kClientHeight);

    createStepLabels();
    datFeast = new data::BookCursor(this);
    datFeast->setObjectName(QStringLiteral("datFeast"));

    createPanels();
    createCommunityNamePanel();
    createFeastNamePanel();
    createNumberPanel();
    createTopicPanel();
    createOutputPanel();
    // The Output panel lies in front, then Topic, How Many, Feast Name and Community Name.
    for (int k = 0; k < 5; ++k)
        famFeast[k]->raise();

    load(main);
}

// The step's number on the left, white on blue.
void frmFeast::createStepLabels() {
    lblStep = new QLabel(QStringLiteral("Step"), this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setGeometry(twipsRect(105, 210, 855, 435));
    lblStepNumber = new QLabel(QStringLiteral("1 of 5"), this);
    lblStepNumber->setObjectName(QStringLiteral("lblStepNumber"));
    lblStepNumber->setGeometry(twipsRect(105, 630, 855, 435));
    for (QLabel* label : {lblStep, lblStepNumber}) {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(13.5);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::blue);
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }
}

// The five panels in one place, each with its Next and Previous.
void frmFeast::createPanels() {
    static const std::array<const char*, 5> captions{"Community Name", "Feast Name", "How Many Writings to Use",
                                                     "Topic for this Feast", "Output"};
    for (int k = 0; k < 5; ++k) {
        famFeast[k] = new QGroupBox(QString::fromLatin1(captions[k]), this);
        platform::nameElement(famFeast[k], QStringLiteral("famFeast"), k);
        famFeast[k]->setGeometry(twipsRect(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight));
    }
    for (int k = 0; k < 4; ++k) {
        cmdNext[k] = button(QStringLiteral("cmdNext"), QStringLiteral(">> &Next"), famFeast[k]);
        platform::nameElement(cmdNext[k], QStringLiteral("cmdNext"), k);
        cmdPrevious[k] = button(QStringLiteral("cmdPrevious"), QStringLiteral("<< Previous"), famFeast[k + 1]);
        platform::nameElement(cmdPrevious[k], QStringLiteral("cmdPrevious"), k);
        connect(cmdNext[k], &QPushButton::clicked, this, [this, k] { next(k); });
        connect(cmdPrevious[k], &QPushButton::clicked, this, [this, k] { previous(k + 1); });
    }
}

// Step 1: the community's name, two lines high.
void frmFeast::createCommunityNamePanel() {
    auto* layout = new QVBoxLayout(famFeast[0]);
    layout->addWidget(wrappedLabel(QStringLiteral("Please enter the name of the Assembly administering this "
                                                  "Feast. eg 'Local Spiritual Assembly of the Tessarins of "
                                                  "London'"),
                                   famFeast[0]));
    txtCommunityName = new QPlainTextEdit(famFeast[0]);
    txtCommunityName->setObjectName(QStringLiteral("txtCommunityName"));
    // 540 twips held two lines of the small face it was made for; two lines of today's face are seen whole.
    // The box scrolls unless the lines and the margin around them leave one more margin and a pixel free.
    const int margin = int(txtCommunityName->document()->documentMargin());
    const int twoLines =
        2 * txtCommunityName->fontMetrics().lineSpacing() + 3 * margin + 1 + 2 * txtCommunityName->frameWidth();
    txtCommunityName->setFixedHeight(std::max(platform::twipsToPx(540), twoLines));
    txtCommunityName->setTabChangesFocus(true);
    layout->addWidget(txtCommunityName);
    layout->addStretch(1);
    layout->addLayout(bottomRow(nullptr, cmdNext[0]));
}

// Step 2: the feast, from the calendar's list.
void frmFeast::createFeastNamePanel() {
    auto* layout = new QVBoxLayout(famFeast[1]);
    layout->addWidget(wrappedLabel(QStringLiteral("Please choose the name of the Feast."), famFeast[1]));
    cmbFeastname = new QComboBox(famFeast[1]);
    cmbFeastname->setObjectName(QStringLiteral("cmbFeastname"));
    layout->addWidget(cmbFeastname);
    layout->addStretch(1);
    layout->addLayout(bottomRow(cmdPrevious[0], cmdNext[1]));
}

// Step 3: how many writings, 1 to 19.
void frmFeast::createNumberPanel() {
    auto* layout = new QVBoxLayout(famFeast[2]);
    layout->addWidget(wrappedLabel(QStringLiteral("How many Writings would you like to use? You will be able "
                                                  "to change this later if you wish."),
                                   famFeast[2]));
    cmbNumber = new QComboBox(famFeast[2]);
    cmbNumber->setObjectName(QStringLiteral("cmbNumber"));
    for (int n = 1; n <= 19; ++n)
        cmbNumber->addItem(QString::number(n));
    layout->addWidget(cmbNumber);
    layout->addStretch(1);
    layout->addLayout(bottomRow(cmdPrevious[1], cmdNext[2]));
}

// Step 4: the one word of the theme.
void frmFeast::createTopicPanel() {
    auto* layout = new QVBoxLayout(famFeast[3]);
    layout->addWidget(wrappedLabel(QStringLiteral("Enter ONE word describing a theme for the Writings to be "
                                                  "selected. eg 'unity'"),
                                   famFeast[3]));
    txtConcept = new QLineEdit(famFeast[3]);
    txtConcept->setObjectName(QStringLiteral("txtConcept"));
    layout->addWidget(txtConcept);
    layout->addStretch(1);
    layout->addLayout(bottomRow(cmdPrevious[2], cmdNext[3]));
}

// Step 5: print, preview or save the writings, or cancel.
void frmFeast::createOutputPanel() {
    auto* layout = new QVBoxLayout(famFeast[4]);
    layout->addWidget(wrappedLabel(QStringLiteral("How would you like to output the Writings you chose? SAVE "
                                                  "TO DISK is strongly recommended as it gives you more "
                                                  "control."),
                                   famFeast[4]));
    layout->addStretch(1);
    cmdOutput[0] = button(QStringLiteral("cmdOutput"), QStringLiteral("&Print"), famFeast[4]);
    cmdOutput[1] = button(QStringLiteral("cmdOutput"), QStringLiteral("&Save to Disk"), famFeast[4]);
    for (int i = 0; i < 2; ++i)
        platform::nameElement(cmdOutput[std::size_t(i)], QStringLiteral("cmdOutput"), i);
    cmdPreview = button(QStringLiteral("cmdPreview"), QStringLiteral("Print Pre&view…"), famFeast[4]);
    cmdcancel = button(QStringLiteral("cmdcancel"), QStringLiteral("&Cancel"), famFeast[4]);
    auto* grid = new QGridLayout;
    grid->addWidget(cmdOutput[0], 0, 0);
    grid->addWidget(cmdPreview, 0, 1);
    grid->addWidget(cmdOutput[1], 0, 2);
    grid->addWidget(cmdPrevious[3], 1, 0);
    grid->addWidget(cmdcancel, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    connect(cmdOutput[0], &QPushButton::clicked, this, [this] { printWritings(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { previewWritings(); });
    connect(cmdOutput[1], &QPushButton::clicked, this, [this] {
        savetofile();
        close();
    });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { close(); });
}

// Loading the window: its data source over the reader's book, the community
// name, the feasts with the one due next chosen, "5" writings, step 1.
void frmFeast::load(session::ReaderWindow& main) {
    platform::CenterForm(this);
    if (const auto book = main.book())
        datFeast->open(book);
    platform::textbox::setText(txtCommunityName, m_store.CommunityName);
    txtCommunityName->moveCursor(QTextCursor::End);
    for (int i = 1; i <= kFeastCount; ++i)
        cmbFeastname->addItem(feastLabel(i));
    cmbNumber->setCurrentIndex(4);
    cmbFeastname->setCurrentIndex(currentFeast(platform::services().clock->today()) - 1);
    setWindowState(Qt::WindowNoState);
    CurrentStep = 1;
    SetStep();
}

frmFeast::~frmFeast() = default;

void frmFeast::SetStep() {
    lblStepNumber->setText(QString::number(CurrentStep) + QStringLiteral(" of 5"));
    showPanel(CurrentStep - 1);
}

void frmFeast::showPanel(int panel) {
    // A panel out of sight is also hidden, so that its buttons answer no access key.
    for (int k = 0; k < 5; ++k) {
        if (k == panel)
            continue;
        famFeast[k]->move(twipsRect(kHiddenLeft, kPanelTop, 0, 0).topLeft());
        famFeast[k]->hide();
    }
    famFeast[panel]->move(twipsRect(kPanelLeft, kPanelTop, 0, 0).topLeft());
    famFeast[panel]->show();
    famFeast[panel]->raise();
    for (int k = 0; k < 4; ++k)
        cmdNext[k]->setDefault(k == panel);

    switch (panel) {
    case 0:
        txtCommunityName->setFocus();
        break;
    case 1:
        cmbFeastname->setFocus();
        break;
    case 2:
        cmbNumber->setFocus();
        break;
    case 3:
        txtConcept->setFocus();
        break;
    default:
        cmdOutput[1]->setFocus();
        break;
    }
}

void frmFeast::showOutputPanel() {
    showPanel(4);
}

frmFeastSelect* frmFeast::selectionWindow() const {
    return m_select.data();
}

void frmFeast::next(int panel) {
    switch (panel) {
    case 0: {
        m_store.CommunityName = platform::textbox::text(txtCommunityName);
        const Status saved = m_store.SaveCommunityName();
        if (!saved)
            platform::message(this, Icon::Exclamation, saved.error());
        CurrentStep = 2;
        SetStep();
        break;
    }
    case 1:
        CurrentStep = 3;
        SetStep();
        break;
    case 2:
        CurrentStep = 4;
        SetStep();
        break;
    case 3: {
        if (txtConcept->text().trimmed().isEmpty()) {
            platform::message(this, Icon::Information,
                              QStringLiteral("Please enter a concept or theme for this Feast."));
            txtConcept->setFocus();
            return;
        }
        if (!FindFeastWrittings())
            return;
        if (m_select) {
            m_select->show();
            m_select->raise();
            m_select->activateWindow();
        } else {
            m_select = new frmFeastSelect(*this);
            m_select->show();
        }
        if (m_state.FeastText.size() > 1 && !m_state.FeastText[1].isEmpty()) {
            CurrentStep = 5;
            SetStep();
        }
        break;
    }
    default:
        break;
    }
}

void frmFeast::previous(int panel) {
    CurrentStep = qint16(panel);
    SetStep();
}

bool frmFeast::FindFeastWrittings() {
    const QString topic = txtConcept->text().trimmed();
    {
        const platform::WaitCursor wait;
        // The topic is matched as itself: an apostrophe, a "*" or a "[" in it are no pattern.
        datFeast->setRecordSource(data::Criterion::like(
            data::Field::Body, QStringLiteral("*") + data::likeLiteral(topic) + QStringLiteral("*")));
        if (datFeast->isOpen())
            datFeast->refresh();
    }

    if (!datFeast->isOpen() || (datFeast->eof() && datFeast->bof())) {
        platform::message(this, Icon::Information,
                          QStringLiteral("Sorry, there were no sections containing your text."));
        datFeast->setRecordSource(std::nullopt);
        if (datFeast->isOpen())
            datFeast->refresh();
        txtConcept->setFocus();
        return false;
    }

    datFeast->moveLast();
    const int found = datFeast->recordCount();
    const int requested = cmbNumber->currentIndex() + 1;
    if (found < requested && platform::message(this, Icon::Question, shortResultQuestion(found, requested),
                                               Buttons::YesNo) == platform::Answer::No)
        return false;
    return true;
}

void frmFeast::printWritings() {
    if (!platform::services().dialogs->print(this))
        return;
    // One job, each writing on a sheet of its own: jobs of their own would each replace the one file
    // printed to before them.
    if (!output::PrintText(output::printFont(m_store.SettingsRecord()), m_state.FeastText.mid(1)))
        platform::message(this, Icon::Exclamation, QStringLiteral("The feast writings could not be printed."));
}

void frmFeast::previewWritings() {
    // No writings print no sheet; a preview would show an empty one.
    if (m_state.FeastText.size() <= 1) {
        platform::message(this, Icon::Information,
                          QStringLiteral("No writings were chosen, so there is nothing to print."));
        return;
    }
    // Opened over the reader's window, at the size File, "Print Preview…" has: the wizard is too small to
    // read a sheet in.
    output::previewTexts(parentWidget(), output::printFont(m_store.SettingsRecord()), m_state.FeastText.mid(1));
}

void frmFeast::savetofile() {
    const std::optional<QString> chosen = output::saveTextFileAs(m_store, this, QStringLiteral("Save Feast Writings"));
    if (!chosen)
        return;
    const QString path = *chosen;
    if (!output::overwriteAgreed(this, path))
        return;

    const QString fullName = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Written beside the target and renamed into place: a failed write leaves the
    // old file as it was, and the reader is told rather than sent to an empty file.
    const Status written = platform::writeTextFile(path, feastFileText(m_state.FeastText));
    if (!written) {
        platform::message(
            this, Icon::Exclamation,
            QStringLiteral("The feast writings could not be saved to %1.\n%2").arg(fullName, written.error()));
        return;
    }
    platform::message(this, Icon::Information, savedMessage(fullName));
}

} // namespace velmo::feast
