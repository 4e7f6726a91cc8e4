// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's layout, computed in twips as the window always has been laid
// out; the window converts the result to pixels when it places its controls.
namespace velmo::reader {

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// Where the note panel and the splitter go while the panel is hidden.
inline constexpr double kOutOfView = -20000;

// The controls that follow the window's size, at their design positions until laid out.
struct MainLayout {
    TwipsRect famHidden{210, 315, 3165, 1680};
    TwipsRect txtMain{210, 240, 2850, 645}; // in famHidden
    TwipsRect cmdBar{210, 1050, 2850, 195}; // in famHidden
    TwipsRect txtNote{210, 945, 2850, 645}; // in famHidden
    // The line under the page while a query is in force (in famHidden); out of view without one.
    TwipsRect pageLine{kOutOfView, 0, 0, 0};
    // The find bar's frame is 180 twips wider than first designed, so that "Whole Word"
    // shows whole inside it in today's faces; the frames to its right move along.
    TwipsRect famTextToLookFor{0, 2205, 3690, 1095};
    TwipsRect famMove{3750, 2205, 3045, 1095};
    TwipsRect famQuery{6900, 2205, 1110, 1095};
    TwipsRect famGoTo{8100, 2205, 1215, 1095};
    friend bool operator==(const MainLayout&, const MainLayout&) = default;
};

// Lays the controls out for a client area of width x height twips. The frames along
// the bottom sit 50 twips above the lower edge; the page text fills the frame above
// them, less the note panel (noteHeight high) and the splitter when viewNote is set,
// and less the line under the page when lineHeight is more than 0: the page gives up
// that much at its foot and the line takes it, so that the note panel stays where it was.
// A step that would give a control a negative width or height is skipped and the
// control keeps its size, so a tiny window never breaks the layout.
void layOutMainForm(MainLayout& layout, double width, double height, bool viewNote, double noteHeight,
                    double lineHeight = 0);

} // namespace velmo::reader
