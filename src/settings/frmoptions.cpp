// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/frmoptions.h"

#include "platform/Activation.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "session/ReaderWindow.h"
#include "session/State.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace velmo::settings {

using platform::twipsRect;
using platform::twipsToPx;

qint16 roundFontSize(double points) {
    const double below = std::floor(points);
    const double fraction = points - below;
    double whole = fraction < 0.5 ? below : below + 1;
    if (fraction == 0.5)
        whole = std::fmod(below, 2.0) == 0 ? below : below + 1;
    // The reading font stays between the smallest and the largest size a zoom step reaches.
    return qint16(std::clamp(whole, double(kSmallestFontSize), double(kLargestFontSize)));
}

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    return b;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(place);
    return f;
}

} // namespace

frmoptions::frmoptions(session::ReaderWindow& main)
    : QDialog(main.widget(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                 Qt::MSWindowsFixedSizeDialogHint),
      m_main(&main) {
    setObjectName(QStringLiteral("frmoptions"));
    setWindowTitle(QStringLiteral("Options"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(twipsToPx(5475), twipsToPx(2730));
    // The small face the dialog was laid out for: its buttons hold their captions whole in it.
    setFont(platform::designFace());

    famGeneral = frame(this, "famGeneral", QStringLiteral("General settings"), twipsRect(0, 105, 2415, 1695));
    Label1 = new QLabel(QStringLiteral("# of sections to display per page"), famGeneral);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(twipsRect(120, 360, 1455, 615));
    cboParagraphsPerPage = new QComboBox(famGeneral);
    cboParagraphsPerPage->setObjectName(QStringLiteral("cboParagraphsPerPage"));
    cboParagraphsPerPage->setEditable(false);
    for (int k = 1; k <= 10; ++k)
        cboParagraphsPerPage->addItem(QString::number(k));
    cboParagraphsPerPage->setGeometry(twipsToPx(1560), twipsToPx(480), twipsToPx(735),
                                      cboParagraphsPerPage->sizeHint().height());
    Label1->setBuddy(cboParagraphsPerPage);
    chkPrintInDisplayFont = new QCheckBox(QStringLiteral("&Print in display font"), famGeneral);
    chkPrintInDisplayFont->setObjectName(QStringLiteral("chkPrintInDisplayFont"));
    chkPrintInDisplayFont->setGeometry(twipsRect(120, 1170, 2235, 375));
    connect(chkPrintInDisplayFont, &QCheckBox::toggled, this, [this](bool on) { m_settings.PrintInDisplayFont = on; });

    famFont = frame(this, "famFont", QStringLiteral("Display font"), twipsRect(2520, 120, 2895, 1695));
    txtSample = new QPlainTextEdit(QStringLiteral("Sample"), famFont);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setGeometry(twipsRect(120, 240, 1575, 1335));
    txtSample->setTabChangesFocus(true);
    cmdChangeFont = button(famFont, "cmdChangeFont", QStringLiteral("&Font"), twipsRect(1800, 240, 975, 375));
    cmdColor = button(famFont, "cmdColor", QStringLiteral("Text C&olor"), twipsRect(1800, 720, 975, 375));
    cmdBackColor = button(famFont, "cmdBackColor", QStringLiteral("Back C&olor"), twipsRect(1800, 1200, 975, 375));

    // The two are one control array; the name tells the element by its index.
    cmdOptions[0] = button(this, "cmdOptions0", QStringLiteral("&Ok"), twipsRect(3360, 1890, 975, 375));
    cmdOptions[1] = button(this, "cmdOptions1", QStringLiteral("&Cancel"), twipsRect(4410, 1890, 975, 375));
    cmdOptions[0]->setDefault(true);
    // Beside Ok and Cancel, where the dialog has room for it.
    chkOpenWhereLeftOff = new QCheckBox(QStringLiteral("Open &where I left off"), this);
    chkOpenWhereLeftOff->setObjectName(QStringLiteral("chkOpenWhereLeftOff"));
    chkOpenWhereLeftOff->setGeometry(twipsRect(120, 1890, 3135, 375));
    connect(chkOpenWhereLeftOff, &QCheckBox::toggled, this,
            [this](bool checked) { m_settings.OpenWhereLeftOff = checked; });
    // One row below it, the dialog grown by that row.
    chkReferenceAfter = new QCheckBox(QStringLiteral("Copy the reference &after the text"), this);
    chkReferenceAfter->setObjectName(QStringLiteral("chkReferenceAfter"));
    chkReferenceAfter->setGeometry(twipsRect(120, 2310, 3135, 375));
    connect(chkReferenceAfter, &QCheckBox::toggled, this,
            [this](bool checked) { m_settings.ReferenceAfter = checked; });

    setTabOrder(cboParagraphsPerPage, chkPrintInDisplayFont);
    setTabOrder(chkPrintInDisplayFont, txtSample);
    setTabOrder(txtSample, cmdChangeFont);
    setTabOrder(cmdChangeFont, cmdColor);
    setTabOrder(cmdColor, cmdBackColor);
    setTabOrder(cmdBackColor, chkOpenWhereLeftOff);
    setTabOrder(chkOpenWhereLeftOff, chkReferenceAfter);
    setTabOrder(chkReferenceAfter, cmdOptions[0]);
    setTabOrder(cmdOptions[0], cmdOptions[1]);

    connect(cboParagraphsPerPage, &QComboBox::currentIndexChanged, this, &frmoptions::cboParagraphsPerPageClick);
    connect(cmdChangeFont, &QPushButton::clicked, this, &frmoptions::cmdChangeFontClick);
    connect(cmdColor, &QPushButton::clicked, this, &frmoptions::cmdColorClick);
    connect(cmdBackColor, &QPushButton::clicked, this, &frmoptions::cmdBackColorClick);
    for (int i = 0; i < 2; ++i)
        connect(cmdOptions[i], &QPushButton::clicked, this, [this, i] { cmdOptionsClick(i); });

    // The reader turning to another window of the program closes the dialog
    // unapplied; its own font and colour dialogs do not count.
    platform::onOtherWindowActivated(this, [this] {
        if (!m_asking)
            close();
    });

    platform::CenterForm(this);
    SetControls();
    cboParagraphsPerPage->setFocus();
}

frmoptions::~frmoptions() = default;

void frmoptions::SetControls() {
    m_settings = m_main->store().SettingsRecord();
    // A stored number outside 1 to 10 has no item; the list then shows none until the reader picks one.
    const int k = m_settings.ParagraphsPerPage;
    cboParagraphsPerPage->setCurrentIndex(k >= 1 && k <= 10 ? k - 1 : -1);
    chkOpenWhereLeftOff->setChecked(m_settings.OpenWhereLeftOff);
    chkReferenceAfter->setChecked(m_settings.ReferenceAfter);
    chkPrintInDisplayFont->setChecked(m_settings.PrintInDisplayFont);
    FormatSample();
}

QFont frmoptions::sampleFont() const {
    QFont font(m_settings.FontName);
    if (m_settings.FontSize > 0)
        font.setPointSize(m_settings.FontSize);
    font.setItalic(m_settings.FontItalic != 0);
    font.setBold(m_settings.FontBold != 0);
    return font;
}

void frmoptions::FormatSample() {
    txtSample->setFont(sampleFont());
    QPalette palette = txtSample->palette();
    palette.setColor(QPalette::Text, platform::toQColor(m_settings.ForeColor));
    palette.setColor(QPalette::Base, platform::toQColor(m_settings.BackColor));
    txtSample->setPalette(palette);
}

void frmoptions::cboParagraphsPerPageClick(int index) {
    if (index >= 0)
        m_settings.ParagraphsPerPage = qint16(index + 1);
}

template <class Dialog> auto frmoptions::ask(Dialog dialog) -> decltype(dialog()) {
    // The focus such a dialog takes, and gives back, is not the reader turning to
    // another window. Should the program take the dialog down meanwhile, the answer
    // goes nowhere.
    QPointer<frmoptions> alive(this);
    m_asking = true;
    auto answer = dialog();
    if (!alive)
        return std::nullopt;
    m_asking = false;
    return answer;
}

void frmoptions::cmdChangeFontClick() {
    // A stored font this machine lacks ("Times New Roman" here) is drawn in the family the system puts in its
    // place; the dialog shows that one, since it has no entry for a family that is not installed.
    const QString drawnFamily = QFontInfo(sampleFont()).family();
    const platform::FontChoice initial{drawnFamily, double(m_settings.FontSize), m_settings.FontBold != 0,
                                       m_settings.FontItalic != 0};
    const auto chosen = ask([this, &initial] { return platform::services().dialogs->font(this, initial); });
    if (!chosen)
        return;
    // The same family kept keeps the stored name, which another machine may have installed.
    if (chosen->name != drawnFamily)
        m_settings.FontName = chosen->name;
    m_settings.FontSize = roundFontSize(chosen->pointSize);
    m_settings.FontBold = chosen->bold ? -1 : 0;
    m_settings.FontItalic = chosen->italic ? -1 : 0;
    m_fontChosen = true;
    FormatSample();
}

void frmoptions::cmdColorClick() {
    pickColor(m_settings.ForeColor);
}

void frmoptions::cmdBackColorClick() {
    pickColor(m_settings.BackColor);
}

void frmoptions::pickColor(qint32& colour) {
    const qint32 initial = colour;
    const auto chosen = ask([this, initial] { return platform::services().dialogs->color(this, quint32(initial)); });
    if (!chosen)
        return;
    colour = qint32(*chosen);
    FormatSample();
}

void frmoptions::cmdOptionsClick(int index) {
    if (index == 0) {
        // The note panel's height and visibility belong to the reader's window, which
        // may have changed them since the copy was taken; the rest is the dialog's.
        SettingsRecordType applied = m_settings;
        Store& store = m_main->store();
        applied.NoteHeight = store.SettingsRecord().NoteHeight;
        applied.ViewNote = store.SettingsRecord().ViewNote;
        // A size chosen here is the one the reader's zoom goes back to.
        if (m_fontChosen)
            m_main->state().chosenFontSize = applied.FontSize;
        // The reader follows the store, and draws the page anew.
        store.setSettingsRecord(applied);
    }
    close();
}

} // namespace velmo::settings
