// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/SaveDialog.h"

#include "platform/FileExists.h"
#include "platform/Services.h"

#include <QDir>
#include <QFileInfo>

namespace velmo::output {

namespace {

// The name last chosen is offered with the ending of the file asked for ("page.pdf" is offered to a text
// save as "page.txt"), so that no file of another kind is offered to be replaced. A name chosen without an
// ending gets it, as the desktop's own dialogs do not always add it.
std::optional<QString> askSavePath(QString& lastSavePath, QWidget* parent, const QString& title, const QString& filter,
                                   const QString& ending) {
    platform::SaveRequest request;
    request.title = title;
    request.filter = filter;
    request.initialFolder = QDir::homePath();
    if (!lastSavePath.isEmpty()) {
        const QFileInfo last(lastSavePath);
        request.initialFolder = last.absolutePath();
        request.suggestedName = last.completeBaseName() + ending;
    }
    std::optional<QString> chosen = platform::services().dialogs->saveAs(parent, request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    if (!QFileInfo(*chosen).fileName().contains(u'.'))
        *chosen += ending;
    lastSavePath = QFileInfo(*chosen).absoluteFilePath();
    return chosen;
}

} // namespace

std::optional<QString> saveTextFileAs(settings::Store& store, QWidget* parent, const QString& title) {
    return askSavePath(store.LastSavePath, parent, title, QStringLiteral("Text File (*.txt)"), QStringLiteral(".txt"));
}

std::optional<QString> savePdfFileAs(settings::Store& store, QWidget* parent, const QString& title) {
    return askSavePath(store.LastSavePath, parent, title, QStringLiteral("PDF File (*.pdf)"), QStringLiteral(".pdf"));
}

bool overwriteAgreed(QWidget* parent, const QString& path) {
    return !platform::FileExists(path) ||
           platform::message(parent, platform::Icon::Question, QStringLiteral("File Exists. Overwrite it?"),
                             platform::Buttons::YesNo) == platform::Answer::Yes;
}

} // namespace velmo::output
