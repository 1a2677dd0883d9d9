#pragma once

#include <QPolygonF>
#include <QRect>
#include <vector>

// Thinning of many bars into one drawn column per pixel column: with more
// bars than pixels a redraw then costs the width, not the bar count, and
// still shows every bar's extremes.
namespace velmora::components::chartpaint {

struct BarFigures {
  double open = 0, high = 0, low = 0, close = 0, volume = 0;
  bool valid = false;
};

// Where bar i of a view starting at `first` is centred.
struct BarAxis {
  double left = 0;
  double spacing = 1;
  int first = 0;
  double centre(int i) const { return left + (i - first + 0.5) * spacing; }
  int column(int i) const { return static_cast<int>(centre(i)); }
};

// The bars of one pixel column as one candle: open of the first, close of
// the last, the extremes and the largest volume of all.
struct CandleColumn {
  double centre, open, high, low, close, volume;
};

// Columns of the valid bars in [from, end). Start `from` at a column's first
// bar for the same columns a drawing from the view's first bar makes.
std::vector<CandleColumn> candleColumns(const std::vector<BarFigures>& bars, const BarAxis& axis, int from, int end);

// The polylines of a line of values over [from, end) (NaN breaks it), in
// (x, value): per pixel column its first, lowest, highest and last point,
// each at its own bar's x, so that the line joins its neighbours as the
// undecimated line would and spans the same heights.
std::vector<QPolygonF> columnPolylines(const std::vector<double>& values, const BarAxis& axis, int from, int end);

// The pixels of a polyline whose points run left to right and lie at most
// a column apart, one vertical run per pixel column: its points' heights in
// the column, and half the way to each neighbour's. A one-pixel line drawn
// this way matches the stroked one but for the pixel where two columns
// meet.
std::vector<QRect> columnRuns(const QPolygonF& line);

// The first bar of the column before the one holding bar `index`: a partial
// drawing starts there so that the lines reaching into it are complete.
int columnStartBefore(const BarAxis& axis, int index);

}  // namespace velmora::components::chartpaint
