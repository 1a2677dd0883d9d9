/*
 * Thins bars into per-pixel-column shapes. candleColumns merges the valid bars that share a column
 * of a BarAxis into one candle, columnPolylines keeps up to four points per column of a value line
 * so that its joins and heights survive, and columnRuns turns such a polyline into one vertical
 * pixel run per column. columnStartBefore picks where a partial redraw begins so that its columns
 * and incoming lines match a full drawing. All of them take a column's bars to be consecutive, as
 * they are while the axis spacing is positive.
 */
#include "gui/components/charts/chart_columns.h"

#include <algorithm>
#include <cmath>

namespace velmora::components::chartpaint {

// A bar in the same column as the previous kept bar widens that candle instead of starting one.
// The initial lastColumn is never compared before a column exists. Invalid bars are skipped
// without ending a column, so the bars on either side of one still merge.
std::vector<CandleColumn> candleColumns(const std::vector<BarFigures>& bars, const BarAxis& axis, int from, int end) {
  std::vector<CandleColumn> columns;
  int lastColumn = 0;
  for (int i = from; i < end; ++i) {
    const BarFigures& f = bars[static_cast<std::size_t>(i)];
    if (!f.valid) continue;
    int column = axis.column(i);
    if (!columns.empty() && column == lastColumn) {
      CandleColumn& c = columns.back();
      c.high = std::max(c.high, f.high);
      c.low = std::min(c.low, f.low);
      // Open stays the column's first bar's, and close follows each later bar.
      c.close = f.close;
      // The largest volume, not the sum: bars of 300 and 500 in one column give 500.
      c.volume = std::max(c.volume, f.volume);
      continue;
    }
    lastColumn = column;
    // The candle sits at its first bar's x, not at the middle of the pixel column.
    columns.push_back({axis.centre(i), f.open, f.high, f.low, f.close, f.volume});
  }
  return columns;
}

// One pending column is kept in firstAt, lowAt, highAt and lastAt and flushed into the current
// polyline when the column changes. A NaN ends the polyline, and only polylines of two or more
// points are kept.
std::vector<QPolygonF> columnPolylines(const std::vector<double>& values, const BarAxis& axis, int from, int end) {
  std::vector<QPolygonF> lines;
  QPolygonF line;
  // The pending column: indexes of its first, lowest, highest and last bar.
  int column = 0;
  int firstAt = -1, lowAt = -1, highAt = -1, lastAt = -1;
  auto value = [&](int i) { return values[static_cast<std::size_t>(i)]; };
  auto point = [&](int i) { return QPointF(axis.centre(i), value(i)); };
  auto flushColumn = [&] {
    if (firstAt < 0) return;
    // Low and high go in bar order, not value order: values 4, 9, 1, 7, 5 in one column keep 4, 9,
    // 1 and 5.
    int order[4] = {firstAt, std::min(lowAt, highAt), std::max(lowAt, highAt), lastAt};
    int previous = -1;
    for (int i : order) {
      // The indexes never decrease, so duplicates sit side by side and this drops them all; a
      // one-bar column gives one point.
      if (i == previous) continue;
      line.push_back(point(i));
      previous = i;
    }
    firstAt = -1;
  };
  auto flushLine = [&] {
    flushColumn();
    if (line.size() > 1) lines.push_back(line);
    line.clear();
  };
  for (int i = from; i < end; ++i) {
    double v = value(i);
    if (std::isnan(v)) {
      flushLine();
      continue;
    }
    int c = axis.column(i);
    // A new column flushes the old one into the same polyline, so neighbouring columns join.
    if (firstAt >= 0 && c != column) flushColumn();
    if (firstAt < 0) {
      column = c;
      firstAt = lowAt = highAt = i;
    }
    // Strict comparisons keep the earliest bar on ties.
    if (v < value(lowAt)) lowAt = i;
    if (v > value(highAt)) highAt = i;
    lastAt = i;
  }
  flushLine();
  return lines;
}

// Example: points (10.2, 5) and (11.7, 9) give column 10 from row 5 to 7 and column 11 from 7 to
// 9, the midpoint 7 shared.
std::vector<QRect> columnRuns(const QPolygonF& line) {
  std::vector<QRect> runs;
  qsizetype n = line.size();
  qsizetype i = 0;
  while (i < n) {
    int column = static_cast<int>(std::floor(line[i].x()));
    double top = line[i].y();
    double bottom = top;
    // Half way from the previous column's last point.
    if (i > 0) {
      double join = (line[i - 1].y() + line[i].y()) / 2;
      top = std::min(top, join);
      bottom = std::max(bottom, join);
    }
    qsizetype j = i;
    for (; j < n && static_cast<int>(std::floor(line[j].x())) == column; ++j) {
      top = std::min(top, line[j].y());
      bottom = std::max(bottom, line[j].y());
    }
    if (j < n) {
      double join = (line[j - 1].y() + line[j].y()) / 2;
      top = std::min(top, join);
      bottom = std::max(bottom, join);
    }
    int y0 = static_cast<int>(std::floor(top));
    runs.push_back(QRect(column, y0, 1, static_cast<int>(std::floor(bottom)) - y0 + 1));
    i = j;
  }
  return runs;
}

// With bars 2 and 3 in one column and 4 and 5 in the next, index 5 gives 2. An index below
// axis.first counts as axis.first, and either walk stops there.
int columnStartBefore(const BarAxis& axis, int index) {
  int i = std::max(axis.first, index);
  int column = axis.column(i);
  while (i > axis.first && axis.column(i - 1) == column) --i;
  if (i == axis.first) return i;
  --i;  // last bar of the column before
  column = axis.column(i);
  while (i > axis.first && axis.column(i - 1) == column) --i;
  return i;
}

}  // namespace velmora::components::chartpaint
