// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmo::settings {
class Store;
}

namespace velmo::app {

// A start that finds no book says so and offers what to do: copy the sample book
// that came with the program into the reader's own data folder and open it, open a
// book kept elsewhere (remembered for the next start), or close. True when a book
// is now where the start looks for it; false when the program is to end.
bool offerABook(settings::Store& store);

} // namespace velmo::app
