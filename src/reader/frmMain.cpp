#include "reader/frmMain.h"

#include "data/BookCursor.h"

namespace velmo::reader {

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {}

frmMain::~frmMain() = default;

bool frmMain::load() { return false; }

void frmMain::WriteTextToScreen() {}
void frmMain::AssignCaption(qint64, const QString&) {}
void frmMain::MainFormResize() {}
void frmMain::ApplyDisplaySettings() {}
void frmMain::toggleNoteWindow() {}
void frmMain::checkParagraphsPerPage(int) {}

} // namespace velmo::reader
