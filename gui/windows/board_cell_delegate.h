#pragma once

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace velmora::ui {

// Paints a board cell with what the board needs and nothing more: the
// selection colour behind a selected row, then the cell's text in its own
// colour (also when selected), aligned as the model says and cut with "…"
// when the column is too narrow. A board repaints the same texts many times
// a second, so their layouts are kept: a repaint shapes only new texts.
class BoardCellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const QStaticText& laidOut(const QString& text) const;

  // Kept texts; dropped all at once when full (a page of cells is far fewer).
  static constexpr qsizetype kKeptTexts = 4096;
  mutable QHash<QString, QStaticText> m_texts;
};

}  // namespace velmora::ui
