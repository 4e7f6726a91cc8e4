// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Services.h"

#include <QDir>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Test doubles for the platform services: each records what it was asked and
// answers as the test scripted it. Install them with installRecordingServices().
namespace velmo::test {

struct ShownMessage {
    platform::Icon icon;
    platform::Buttons buttons;
    QString title;
    QString text;
    QStringList choices; // the captions of a box with buttons of its own
};

class RecordingMessages final : public platform::MessageService {
public:
    platform::Answer show(QWidget*, platform::Icon icon, platform::Buttons buttons, const QString& title,
                          const QString& text) override;
    // Recorded with Buttons::Ok and the captions in choices.
    std::optional<int> choose(QWidget*, platform::Icon icon, const QString& title, const QString& text,
                              const QStringList& buttons) override;
    std::vector<ShownMessage> shown;
    // Answers for the next message boxes; when none is left, Ok or Yes.
    std::deque<platform::Answer> answers;
    // The buttons pressed in the next boxes with buttons of their own; when none is left, the box is closed.
    std::deque<std::optional<int>> choiceAnswers;
};

class RecordingPrinter;

class RecordingDialogs final : public platform::DialogService {
public:
    std::optional<QString> saveAs(QWidget*, const platform::SaveRequest& request) override;
    std::optional<QString> openFile(QWidget*, const platform::OpenRequest& request) override;
    // An answer is the copy count the reader chose, set up on the recording printer for the next jobs.
    bool print(QWidget*) override;
    // Lays the job out on the recording printer's set-up into preview-N.pdf, what the reader is shown, and
    // prints it as a job when the reader is scripted to press Print there.
    void printPreview(QWidget*, const std::function<bool(QPrinter&)>& layOut) override;
    std::optional<platform::FontChoice> font(QWidget*, const platform::FontChoice& initial) override;
    std::optional<quint32> color(QWidget*, quint32 initial) override;

    std::vector<platform::SaveRequest> saveRequests;
    std::vector<platform::OpenRequest> openRequests;
    int printRequests = 0;
    std::vector<QString> previews; // the PDF file of each preview shown
    std::vector<platform::FontChoice> fontRequests;
    std::vector<quint32> colorRequests;
    // Scripted answers; an empty queue answers as a cancelled dialog.
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<int>> printAnswers;
    // Whether the reader prints from each preview; an empty queue closes it without printing.
    std::deque<bool> previewPrints;
    std::deque<std::optional<platform::FontChoice>> fontAnswers;
    std::deque<std::optional<quint32>> colorAnswers;
    // When set, runs while a dialog is "open", with the window that opened it (to
    // stand in for a real dialog window taking the focus, for instance).
    std::function<void(QWidget* parent)> whileShown;
    RecordingPrinter* printer = nullptr;
};

class RecordingClipboard final : public platform::ClipboardService {
public:
    void clear() override;
    void setText(const QString& text) override;
    void setTextAndHtml(const QString& text, const QString& html) override;
    QStringList operations; // "clear", then "text:" + the text (and "html:" + its HTML form)
    QString text;
    QString html; // empty unless the last text came with an HTML form
};

// Prints every job to a PDF file of its own, job-N.pdf, in pdfFolder (a folder of its own unless a
// test names one), on a PDF printer that stands for the printer set-up of the run.
class RecordingPrinter final : public platform::PrinterService {
public:
    RecordingPrinter();
    bool print(const std::function<bool(QPrinter&)>& layOut) override;
    QPageLayout pageLayout() const override { return setUp.pageLayout(); }
    struct Job {
        int copies = 1;
        QString pdfPath;
    };
    std::vector<Job> jobs;
    QPrinter setUp{QPrinter::HighResolution};
    QString pdfFolder;

private:
    QTemporaryDir m_folder;
};

class FixedClock final : public platform::ClockService {
public:
    QDate today() const override { return date; }
    QDate date = QDate(2026, 3, 21);
};

class FixedScreen final : public platform::ScreenService {
public:
    QSize sizePixels() const override { return size; }
    double logicalDpi() const override { return dpi; }
    void beep() override { ++beeps; }
    QSize size = QSize(1280, 1024);
    double dpi = 96.0;
    int beeps = 0;
};

// Each progress window the program opened: the updates it was given, and whether it is still open.
struct ShownProgress {
    struct Step {
        QString text;
        qint64 done = 0;
        qint64 total = 0;
    };
    std::vector<Step> steps;
    bool open = true;
};

class RecordingProgress final : public platform::ProgressService {
public:
    std::unique_ptr<platform::ProgressReport> start(QWidget*) override;
    std::deque<ShownProgress> shown;
};

struct RecordingServices {
    RecordingMessages* messages = nullptr;
    RecordingDialogs* dialogs = nullptr;
    RecordingClipboard* clipboard = nullptr;
    RecordingPrinter* printer = nullptr;
    FixedClock* clock = nullptr;
    FixedScreen* screen = nullptr;
    RecordingProgress* progress = nullptr;
};

// Installs fresh doubles as the program's services;
// the returned pointers stay valid until the next call.
RecordingServices installRecordingServices();

// The fixture files the tests carry with them (tests/fixtures).
QString fixtures();

} // namespace velmo::test
