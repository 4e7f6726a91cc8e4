// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RecordingServices.h"

namespace velmo::test {

using platform::Answer;

// Answers the program's requests to the platform without a user: calls are written down for the
// test to inspect and answered at once from queues the test filled beforehand, front first. With
// no answer left, a dialog that asks for a value counts as cancelled, while a message gets a
// default. installRecordingServices() gives ownership to the platform and plain pointers to the
// same objects to the test. Previews and print jobs share one QPrinter, so its output file name is
// state that both change.
Answer RecordingMessages::show(QWidget*, platform::Icon icon, platform::Buttons buttons, const QString& title,
                               const QString& text) {
    shown.push_back({icon, buttons, title, text, {}});
    // A queued answer is returned without a check against the buttons shown.
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    return buttons == platform::Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

namespace {
// An empty queue and a queued nullopt both mean cancelled. With 5 and nullopt queued, three calls
// give 5, nullopt and nullopt.
template <class T> std::optional<T> next(std::deque<std::optional<T>>& queue) {
    if (queue.empty())
        return std::nullopt;
    std::optional<T> answer;
    answer.swap(queue.front());
    queue.pop_front();
    return answer;
}
} // namespace

std::optional<int> RecordingMessages::choose(QWidget*, platform::Icon icon, const QString& title, const QString& text,
                                             const QStringList& buttons) {
    shown.push_back({icon, platform::Buttons::Ok, title, text, buttons});
    return next(choiceAnswers);
}

std::optional<QString> RecordingDialogs::openFile(QWidget* parent, const platform::OpenRequest& request) {
    openRequests.push_back(request);
    // Runs after the request is recorded and before an answer is taken, so the hook can look at
    // the one and still queue the other.
    if (whileShown)
        whileShown(parent);
    return next(openAnswers);
}

std::optional<QString> RecordingDialogs::saveAs(QWidget* parent, const platform::SaveRequest& request) {
    saveRequests.push_back(request);
    if (whileShown)
        whileShown(parent);
    return next(saveAnswers);
}

bool RecordingDialogs::print(QWidget* parent) {
    ++printRequests;
    if (whileShown)
        whileShown(parent);
    const std::optional<int> copies = next(printAnswers);
    // The count stays in setUp, where the printer's print() reads it for the job; cancelling
    // leaves it as it was.
    if (copies && printer)
        printer->setUp.setCopyCount(*copies);
    return copies.has_value();
}

void RecordingDialogs::printPreview(QWidget* parent, const std::function<bool(QPrinter&)>& layOut) {
    if (whileShown)
        whileShown(parent);
    const QString shown = QDir(printer->pdfFolder).filePath(QStringLiteral("preview-%1.pdf").arg(previews.size() + 1));
    const QString output = printer->setUp.outputFileName();
    // The layout draws into the preview's own file, and the former name is put back so that it
    // does not stay behind in the shared printer.
    printer->setUp.setOutputFileName(shown);
    layOut(printer->setUp);
    printer->setUp.setOutputFileName(output);
    previews.push_back(shown);
    // Stands for printing from the preview; with nothing queued it is only looked at.
    const bool prints = !previewPrints.empty() && previewPrints.front();
    if (!previewPrints.empty())
        previewPrints.pop_front();
    if (prints)
        printer->print(layOut);
}

std::optional<platform::FontChoice> RecordingDialogs::font(QWidget* parent, const platform::FontChoice& initial) {
    fontRequests.push_back(initial);
    if (whileShown)
        whileShown(parent);
    return next(fontAnswers);
}

std::optional<quint32> RecordingDialogs::color(QWidget* parent, quint32 initial) {
    colorRequests.push_back(initial);
    if (whileShown)
        whileShown(parent);
    return next(colorAnswers);
}

void RecordingClipboard::clear() {
    operations << QStringLiteral("clear");
    text.clear();
    html.clear();
}

void RecordingClipboard::setText(const QString& t) {
    operations << QStringLiteral("text:") + t;
    text = t;
    html.clear();
}

void RecordingClipboard::setTextAndHtml(const QString& t, const QString& h) {
    operations << QStringLiteral("text:") + t << QStringLiteral("html:") + h;
    text = t;
    html = h;
}

RecordingPrinter::RecordingPrinter() {
    pdfFolder = m_folder.path();
    setUp.setOutputFormat(QPrinter::PdfFormat);
}

bool RecordingPrinter::print(const std::function<bool(QPrinter&)>& layOut) {
    // A failed layout adds no job, so its number is used again: after one job, a failure and the
    // next success both get job-2.pdf.
    Job job{setUp.copyCount(), QDir(pdfFolder).filePath(QStringLiteral("job-%1.pdf").arg(jobs.size() + 1))};
    setUp.setOutputFileName(job.pdfPath);
    if (!layOut(setUp))
        return false;
    jobs.push_back(std::move(job));
    return true;
}

namespace {
class RecordingReport final : public platform::ProgressReport {
public:
    explicit RecordingReport(ShownProgress& shown) : m_shown(shown) {}
    // Destroying the report marks the progress as over, so the ShownProgress must still exist
    // then.
    ~RecordingReport() override { m_shown.open = false; }
    void update(const QString& text, qint64 done, qint64 total) override {
        m_shown.steps.push_back({text, done, total});
    }

private:
    ShownProgress& m_shown;
};
} // namespace

std::unique_ptr<platform::ProgressReport> RecordingProgress::start(QWidget*) {
    // The report keeps a reference to the element just added, so shown must not move its elements
    // while a report is alive.
    return std::make_unique<RecordingReport>(shown.emplace_back());
}

RecordingServices installRecordingServices() {
    auto s = std::make_unique<platform::Services>();
    RecordingServices r;
    auto messages = std::make_unique<RecordingMessages>();
    auto dialogs = std::make_unique<RecordingDialogs>();
    auto clipboard = std::make_unique<RecordingClipboard>();
    auto printer = std::make_unique<RecordingPrinter>();
    auto clock = std::make_unique<FixedClock>();
    auto screen = std::make_unique<FixedScreen>();
    auto progress = std::make_unique<RecordingProgress>();
    // Taken before the moves below, which leave the unique_ptrs null; the pointers hold as long as
    // the installed services live.
    r.messages = messages.get();
    r.dialogs = dialogs.get();
    r.clipboard = clipboard.get();
    r.printer = printer.get();
    r.clock = clock.get();
    r.screen = screen.get();
    r.progress = progress.get();
    dialogs->printer = printer.get();
    s->messages = std::move(messages);
    s->dialogs = std::move(dialogs);
    s->clipboard = std::move(clipboard);
    s->printer = std::move(printer);
    s->clock = std::move(clock);
    s->screen = std::move(screen);
    s->progress = std::move(progress);
    platform::install(std::move(s));
    return r;
}

QString fixtures() {
    return QStringLiteral(VELMO_TEST_DATA "/fixtures");
}

} // namespace velmo::test
