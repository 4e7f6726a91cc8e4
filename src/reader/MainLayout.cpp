// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/MainLayout.h"

namespace velmo::reader {

namespace {
// A size that cannot be given is not given; the layout goes on with the next step.
void setSize(double& field, double value) {
    if (value >= 0)
        field = value;
}
} // namespace

// Later steps read what earlier ones wrote (famHidden, then txtMain, then the note and splitter),
// so their order matters.
void layOutMainForm(MainLayout& l, double width, double height, bool viewNote, double noteHeight, double lineHeight) {
    // With height 6000 and frames of 1095 the band begins at 4855, and famHidden, 4805 high, ends
    // 50 above it.
    const double bandTop = height - l.famTextToLookFor.height - 50;
    l.famTextToLookFor.top = bandTop;
    l.famMove.top = bandTop;
    l.famQuery.top = bandTop;
    l.famGoTo.top = bandTop;

    l.famHidden.left = 0;
    l.famHidden.top = 0;
    setSize(l.famHidden.width, width);
    setSize(l.famHidden.height, height - l.famTextToLookFor.height - 100);

    l.txtMain.left = 50;
    l.txtMain.top = 150;
    setSize(l.txtMain.width, l.famHidden.width - 100);

    setSize(l.txtNote.height, noteHeight);
    if (viewNote) {
        // The factor 1.5 leaves 150 above the page and 75 below the note: 4805 - 225 - 1000 - 195
        // gives a page of 3385 for a note of 1000.
        setSize(l.txtMain.height, l.famHidden.height - 1.5 * l.txtMain.top - l.txtNote.height - l.cmdBar.height);
        l.txtNote.left = l.txtMain.left;
        setSize(l.txtNote.width, l.txtMain.width);
        l.txtNote.top = l.txtMain.top + l.txtMain.height + l.cmdBar.height;
        l.cmdBar.left = l.txtMain.left;
        setSize(l.cmdBar.width, l.txtMain.width);
        l.cmdBar.top = l.txtNote.top - l.cmdBar.height;
    } else {
        setSize(l.txtMain.height, l.famHidden.height - 1.5 * l.txtMain.top);
        l.txtNote.left = kOutOfView;
        l.cmdBar.left = kOutOfView;
    }

    l.pageLine = {kOutOfView, 0, 0, 0};
    // A page no higher than the line keeps its full height, and the line stays out of view.
    if (lineHeight > 0 && l.txtMain.height > lineHeight) {
        l.txtMain.height -= lineHeight;
        l.pageLine = {l.txtMain.left, l.txtMain.top + l.txtMain.height, l.txtMain.width, lineHeight};
    }
}

} // namespace velmo::reader
