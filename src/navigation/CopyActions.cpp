// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/CopyActions.h"

#include "navigation/frmTempWindow.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Title.h"
#include "session/ReaderWindow.h"
#include "session/State.h"
#include "settings/Settings.h"

#include <QPlainTextEdit>

#include <utility>
#include <vector>

namespace velmo::navigation {

namespace {

// A section of the page and where its body lies in the page text.
struct PageSection {
    // Counted in characters of the page text, with the line ends between the bodies included.
    qsizetype start = 0;
    QString body;
    QString page;
    QString label;
};

// The page's sections as the page was built from the book cursor: each body followed by two line ends.
std::vector<PageSection> pageSections(session::ReaderWindow& main) {
    std::vector<PageSection> sections;
    if (!main.currentSection())
        return sections;
    session::State& state = main.state();
    // Held until the function returns, so the flag covers the whole walk over the rows and the way
    // back.
    const session::Raised busy(state.ScreenBusy);
    // The walk moves the reader's own cursor, so the starting row is kept to return to.
    const session::ReaderWindow::Key first = main.currentKey();
    qsizetype at = 0;
    for (int i = 1; i <= main.store().SettingsRecord().ParagraphsPerPage; ++i) {
        PageSection s;
        s.start = at;
        s.body = main.currentField(u"body").toString();
        s.page = main.currentField(u"page").toString().trimmed();
        s.label = main.currentField(u"roman").toString().trimmed();
        // The 4 is the two line ends of two characters each. Bodies of 100 and 50 characters start
        // at 0 and 104, and a third one at 158.
        at += s.body.size() + 4;
        sections.push_back(std::move(s));
        main.moveToNextRow();
        // The book may end before the page is full; the list is then shorter than
        // ParagraphsPerPage.
        if (main.pastLastRow())
            break;
    }
    // Without this the reader would be left on a later row than the one at the top of the page.
    main.moveToKey(first);
    return sections;
}

// The section whose body or following line ends hold the page text's offset at.
const PageSection& sectionAt(const std::vector<PageSection>& sections, qsizetype at) {
    // Needs at least one section. With starts 0 and 104, offset 103 still belongs to the first and
    // 104 to the second; an offset past the end gives the last section.
    std::size_t i = 0;
    while (i + 1 < sections.size() && sections[i + 1].start <= at)
        ++i;
    return sections[i];
}

// Escaping comes first, because it would otherwise turn the inserted <br> tags into visible text.
QString htmlLines(const QString& text) {
    QString lines = text.toHtmlEscaped();
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    return lines;
}
} // namespace

// Pages "3" and "4" with labels "XII" and "XIII" give the title followed by " pp.3-4, XII-XIII".
// Equal pages take the single page citation, and equal labels are written once.
QString sectionReference(const QString& fromPage, const QString& toPage, const QString& fromLabel,
                         const QString& toLabel) {
    QString reference = fromPage == toPage
                            ? platform::pageCitation(fromPage)
                            : platform::kTitle + QStringLiteral(" pp.") + fromPage + QLatin1Char('-') + toPage;
    if (!fromLabel.isEmpty()) {
        reference += QStringLiteral(", ") + fromLabel;
        if (!toLabel.isEmpty() && toLabel != fromLabel)
            reference += QLatin1Char('-') + toLabel;
    }
    return reference;
}

// The length is tested before the line ends are converted, so the outcome does not depend on the
// platform's line ends.
void copyToClipboard(QWidget* parent, const QString& selected, const QString& refusal) {
    if (selected.size() > 1) {
        platform::ClipboardService& clipboard = *platform::services().clipboard;
        clipboard.clear();
        clipboard.setText(platform::clipboardLineEnds(selected));
    } else {
        platform::message(parent, platform::Icon::Information, refusal);
    }
}

void copySelection(session::ReaderWindow& main) {
    copyToClipboard(main.widget(), main.pageSelectedText(), QStringLiteral("Please highlight some text first"));
}

// Maps both ends of the selection to sections of the page, builds the reference from those two,
// and puts text and reference on the clipboard in two forms. Without a current section it returns
// and the clipboard keeps its content.
void copyWithReference(session::ReaderWindow& main) {
    const std::vector<PageSection> sections = pageSections(main);
    if (sections.empty())
        return;
    QString text = main.pageSelectedText();
    const qsizetype start = main.pageSelectionStart();
    const PageSection& first = sectionAt(sections, start);
    const PageSection* last = &first;
    if (text.isEmpty()) {
        text = first.body;
    } else {
        // The offset of the last selected character, not the one after it: 104 characters from
        // offset 0 end at 103, still in a first section whose body has 100. It is worked out
        // before the trimming below shortens the text.
        last = &sectionAt(sections, start + text.size() - 1);
        // A selection that runs into the empty line after a section ends there.
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
    }
    const QString reference = sectionReference(first.page, last->page, first.label, last->label);
    const bool after = main.store().SettingsRecord().ReferenceAfter;
    const QString plain =
        after ? text + QStringLiteral("\r\n\r\n") + reference : reference + QStringLiteral("\r\n\r\n") + text;
    const QString quoted = QStringLiteral("<p>") + htmlLines(text) + QStringLiteral("</p>");
    const QString cited = QStringLiteral("<p><cite>") + reference.toHtmlEscaped() + QStringLiteral("</cite></p>");
    // Same order as the plain form, so a paste reads alike whichever form the receiving program
    // takes.
    const QString html = after ? quoted + cited : cited + quoted;
    platform::ClipboardService& clipboard = *platform::services().clipboard;
    clipboard.clear();
    // Both forms go in with one call. Only the plain one has its line ends converted, as the HTML
    // marks its lines with <br>.
    clipboard.setTextAndHtml(platform::clipboardLineEnds(plain), html);
}

void showTempWindow(session::ReaderWindow& main) {
    // At most one temporary window exists at a time: the old one goes at once, with any changes made in it.
    frmTempWindow* window = main.openWindows().replace<frmTempWindow>([&main] { return new frmTempWindow(main); });
    window->ScreenSetup();
    platform::showInFront(window);
}

} // namespace velmo::navigation
