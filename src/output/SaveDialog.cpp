#include "output/SaveDialog.h"

#include "platform/FileExists.h"
#include "platform/Services.h"

#include <QDir>
#include <QFileInfo>

namespace velmo::output {

namespace {

// ending, when given, replaces the ending of the name offered ("page.txt" is offered as "page.pdf").
std::optional<QString> askSavePath(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& ending) {
    platform::SaveRequest request;
    request.title = title;
    request.filter = filter;
    request.initialFolder = QDir::homePath();
    if (!LastSavePath.isEmpty()) {
        const QFileInfo last(LastSavePath);
        request.initialFolder = last.absolutePath();
        request.suggestedName = ending.isEmpty() ? last.fileName() : last.completeBaseName() + ending;
    }
    const std::optional<QString> chosen = platform::services().dialogs->saveAs(parent, request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    LastSavePath = QFileInfo(*chosen).absoluteFilePath();
    return chosen;
}

} // namespace

std::optional<QString> saveTextFileAs(QWidget* parent, const QString& title) {
    return askSavePath(parent, title, QStringLiteral("Text File (*.txt)"), QString());
}

std::optional<QString> savePdfFileAs(QWidget* parent, const QString& title) {
    return askSavePath(parent, title, QStringLiteral("PDF File (*.pdf)"), QStringLiteral(".pdf"));
}

bool overwriteAgreed(QWidget* parent, const QString& path) {
    return !platform::FileExists(path) ||
           platform::message(parent, platform::Icon::Question, QStringLiteral("File Exists. Overwrite it?"),
                             platform::Buttons::YesNo) == platform::Answer::Yes;
}

} // namespace velmo::output
