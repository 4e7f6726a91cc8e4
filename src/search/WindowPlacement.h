#pragma once

#include <functional>

class QWidget;

// Where the search windows stand on the screen, and how the ones that keep
// themselves in front come back.
namespace velmo::search {

// Puts window in the top right corner of the screen.
void placeTopRight(QWidget* window);

// Runs comeBack each time another window of the program becomes active while window
// is shown: the index and the query dialog come back to the front so that the reader
// finishes with them first. Message boxes and other windows that keep themselves in
// front (marked with markKeepsInFront) do not count, so two such windows never take
// the front from each other in turn.
void keepInFront(QWidget* window, std::function<void()> comeBack);
void markKeepsInFront(QWidget* window);

} // namespace velmo::search
