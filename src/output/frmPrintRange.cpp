// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/frmPrintRange.h"

#include "output/Print.h"
#include "output/PrintPreview.h"
#include "output/SaveDialog.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/TextFile.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"
#include "session/ReaderWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace velmo::output {

using platform::Icon;
using platform::twipsRect;

// The dialog opens on the current section's page and is modeless, so the reader can move on in the
// book while it stays open.
frmPrintRange::frmPrintRange(session::ReaderWindow& main) : QDialog(main.widget()), m_main(main) {
    setObjectName(QStringLiteral("frmPrintRange"));
    setWindowTitle(QStringLiteral("Print Range"));
    // Closing deletes the dialog, so whoever keeps a pointer to it needs a guarded one such as
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(platform::designFace());
    platform::makeFixedDialog(this, 5400, 3060);

    const std::array<QString, 2> by{QStringLiteral("By pa&ge"), QStringLiteral("By section &label")};
    for (int i = 0; i < 2; ++i) {
        optBy[i] = new QRadioButton(by[i], this);
        optBy[i]->setObjectName(i == 0 ? QStringLiteral("optByPage") : QStringLiteral("optByLabel"));
        optBy[i]->setGeometry(twipsRect(240 + i * 1800, 180, 1800, 300));
        // A change of choice makes both buttons emit toggled, one off and one on. Acting only on
        // the one turned on fills the boxes once; whatever was typed for the other kind of range
        // is replaced.
        connect(optBy[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                fillFromCurrent();
        });
    }

    lblFrom = new QLabel(QStringLiteral("&From:"), this);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    lblFrom->setGeometry(twipsRect(240, 660, 600, 300));
    txtFrom = new QLineEdit(this);
    txtFrom->setObjectName(QStringLiteral("txtFrom"));
    txtFrom->setGeometry(twipsRect(840, 630, 1500, 330));
    lblFrom->setBuddy(txtFrom);
    lblTo = new QLabel(QStringLiteral("&To:"), this);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    lblTo->setGeometry(twipsRect(2640, 660, 450, 300));
    txtTo = new QLineEdit(this);
    txtTo->setObjectName(QStringLiteral("txtTo"));
    txtTo->setGeometry(twipsRect(3120, 630, 1500, 330));
    lblTo->setBuddy(txtTo);

    chkNotes = new QCheckBox(QStringLiteral("Include your &notes"), this);
    chkNotes->setObjectName(QStringLiteral("chkNotes"));
    chkNotes->setGeometry(twipsRect(240, 1170, 3000, 300));

    // With autoDefault off, a button does not become the default just by taking the focus, so
    // Print, set below, stays the one Enter presses from the text boxes.
    const auto button = [this](const QString& caption, const QString& name, int left, int top) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(twipsRect(left, top, 1560, 400));
        b->setAutoDefault(false);
        return b;
    };
    cmdPrint = button(QStringLiteral("&Print…"), QStringLiteral("cmdPrint"), 240, 1740);
    cmdPreview = button(QStringLiteral("Pre&view…"), QStringLiteral("cmdPreview"), 1920, 1740);
    cmdClose = button(QStringLiteral("&Close"), QStringLiteral("cmdClose"), 3600, 1740);
    cmdPdf = button(QStringLiteral("Save as P&DF…"), QStringLiteral("cmdPdf"), 240, 2340);
    cmdText = button(QStringLiteral("Save as Te&xt…"), QStringLiteral("cmdText"), 1920, 2340);
    cmdPrint->setDefault(true);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrintRange::print);
    connect(cmdPreview, &QPushButton::clicked, this, &frmPrintRange::preview);
    connect(cmdPdf, &QPushButton::clicked, this, &frmPrintRange::saveAsPdf);
    connect(cmdText, &QPushButton::clicked, this, &frmPrintRange::saveAsText);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(optBy[0], optBy[1]);
    setTabOrder(optBy[1], txtFrom);
    setTabOrder(txtFrom, txtTo);
    setTabOrder(txtTo, chkNotes);
    setTabOrder(chkNotes, cmdPrint);
    setTabOrder(cmdPrint, cmdPreview);
    setTabOrder(cmdPreview, cmdClose);
    setTabOrder(cmdClose, cmdPdf);
    setTabOrder(cmdPdf, cmdText);

    // Checking the first button fires its toggled handler, which writes to both boxes; this has to
    // stay below the creation of txtFrom and txtTo, which are null until then.
    optBy[0]->setChecked(true);
    platform::CenterForm(this);
    txtFrom->setFocus();
}

// Both boxes get the same value, so the range starts and ends at the current section: on page 12
// they read 12 and 12. With the first button off, the value comes from the field named "roman".
// The start is selected so that typing replaces it.
void frmPrintRange::fillFromCurrent() {
    const QString value = m_main.currentField(optBy[0]->isChecked() ? u"page" : u"roman").toString().trimmed();
    txtFrom->setText(value);
    txtTo->setText(value);
    txtFrom->selectAll();
}

// The first step of all four commands: finds the range, asks about a long one, saves the typed
// note if notes are wanted, and only then reads the texts. An empty result tells the caller to
// stop without a message of its own; with no book open, none is shown here either. The shared
// pointer keeps the book alive while the message boxes are up.
std::optional<QStringList> frmPrintRange::sheets() {
    const std::shared_ptr<data::Book> book = m_main.book();
    if (!book)
        return std::nullopt;
    const RangeBy by = optBy[0]->isChecked() ? RangeBy::Page : RangeBy::Label;
    // The lambda is called on the spot so that the wait cursor ends with the search, before a
    // message box asks for a click.
    Result<SectionRange> range = [&] {
        const platform::WaitCursor wait;
        return findSectionRange(*book, by, txtFrom->text(), txtTo->text());
    }();
    if (!range) {
        platform::message(this, Icon::Exclamation, range.error());
        txtFrom->setFocus();
        txtFrom->selectAll();
        return std::nullopt;
    }
    // Exactly 10000 sections go ahead unasked; 10001 bring up the question, and any answer but Yes
    // stops.
    if (range->count > kLargeRange &&
        platform::message(this, Icon::Question,
                          QStringLiteral("The range holds %1 sections, which takes a while to lay out. Go on?")
                              .arg(QLocale().toString(range->count)),
                          platform::Buttons::YesNo) != platform::Answer::Yes)
        return std::nullopt;
    // The note being typed belongs in the range; a note that cannot be saved is told of by the note panel.
    if (chkNotes->isChecked())
        m_main.saveNote();
    const platform::WaitCursor wait;
    Result<QStringList> texts = rangeTexts(*book, *range, chkNotes->isChecked());
    if (!texts) {
        platform::message(this, Icon::Exclamation,
                          QStringLiteral("The range could not be read from the book.\n%1").arg(texts.error()));
        return std::nullopt;
    }
    return *texts;
}

// The range is checked and its texts are read before the print dialog opens, so a mistyped range
// is told of first. Refusing that dialog ends the command quietly.
void frmPrintRange::print() {
    const std::optional<QStringList> texts = sheets();
    if (!texts || !platform::services().dialogs->print(this))
        return;
    bool printed = false;
    {
        const platform::WaitCursor wait;
        printed = PrintText(printFont(m_main.store().SettingsRecord()), *texts);
    }
    if (!printed)
        platform::message(this, Icon::Exclamation, QStringLiteral("The range could not be printed."));
}

// The font comes from the same settings record as in print() and saveAsPdf(), so the preview shows
// the texts in the font they would be printed in.
void frmPrintRange::preview() {
    // Over the reader's window, at the size of File, "Print Pre&view…", not at a part of this small one.
    if (const std::optional<QStringList> texts = sheets())
        previewTexts(m_main.widget(), printFont(m_main.store().SettingsRecord()), *texts);
}

void frmPrintRange::saveAsPdf() {
    const std::optional<QStringList> texts = sheets();
    if (!texts)
        return;
    const std::optional<QString> chosen = savePdfFileAs(m_main.store(), this, QStringLiteral("Save the range as PDF"));
    // The test of chosen comes first because *chosen may be read only when a name was picked;
    // cancelling, or declining to overwrite, leaves without a message.
    if (!chosen || !overwriteAgreed(this, *chosen))
        return;
    // Declared outside the block because its error text is still needed once the wait cursor has
    // gone.
    Status written;
    {
        const platform::WaitCursor wait;
        written = writePdf(*chosen, printFont(m_main.store().SettingsRecord()), *texts);
    }
    if (!written)
        platform::message(this, Icon::Exclamation,
                          QStringLiteral("The range could not be saved as PDF to %1.\n%2")
                              .arg(QDir::toNativeSeparators(*chosen), written.error()));
}

// Takes the same steps as saveAsPdf(), but the texts go through rangeFileText into one text file,
// so no print font is needed.
void frmPrintRange::saveAsText() {
    const std::optional<QStringList> texts = sheets();
    if (!texts)
        return;
    const std::optional<QString> chosen =
        saveTextFileAs(m_main.store(), this, QStringLiteral("Save the range as text"));
    if (!chosen || !overwriteAgreed(this, *chosen))
        return;
    if (const Status written = platform::writeTextFile(*chosen, rangeFileText(*texts)); !written)
        platform::message(this, Icon::Exclamation,
                          QStringLiteral("The range could not be saved to %1.\n%2")
                              .arg(QDir::toNativeSeparators(*chosen), written.error()));
}

} // namespace velmo::output
