/*
 * Paints board cells directly with the painter instead of the style's full item drawing: first the
 * selection fill, then the text in the model's font and colour, then the focus frame. Text layouts
 * are cached as QStaticText in a hash keyed by the string; the hash is mutable because paint is
 * const. The cache is emptied all at once when it reaches kKeptTexts entries. A text wider than
 * its cell skips the cached layout and is drawn elided.
 */
#include "gui/windows/board_cell_delegate.h"

#include <QAbstractItemView>
#include <QPainter>

namespace velmora::ui {

namespace {

// The text margin the item views' style keeps on each side.
constexpr int kMargin = 3;

}  // namespace

// Returns a reference into the hash, which a later insert or clear may invalidate; paint uses it
// before making any further call here. Plain-text format stops strings that look like markup from
// being rendered as rich text.
const QStaticText& BoardCellDelegate::laidOut(const QString& text) const {
  auto it = m_texts.find(text);
  if (it != m_texts.end()) return *it;
  if (m_texts.size() >= kKeptTexts) m_texts.clear();
  QStaticText laid(text);
  laid.setTextFormat(Qt::PlainText);
  return *m_texts.insert(text, laid);
}

void BoardCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Uses the Normal (active) group, so the highlight colour does not change when the window loses
  // focus.
  if (option.state & QStyle::State_Selected) {
    painter->fillRect(option.rect, option.palette.brush(QPalette::Normal, QPalette::Highlight));
  }
  QString text = index.data(Qt::DisplayRole).toString();
  if (!text.isEmpty()) {
    painter->save();
    QVariant font = index.data(Qt::FontRole);
    // The model's font and foreground win when they convert; otherwise the option's font and text
    // colour are used. The foreground is also kept on selected rows.
    painter->setFont(font.canConvert<QFont>() ? font.value<QFont>() : option.font);
    QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color()
                                                    : option.palette.color(QPalette::Text));
    QVariant alignment = index.data(Qt::TextAlignmentRole);
    Qt::Alignment align =
        alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Example: a 60-pixel cell leaves 54 pixels for text, 3 on each side being kept free.
    QRect room = option.rect.adjusted(kMargin, 0, -kMargin, 0);
    const QStaticText& laid = laidOut(text);
    QSizeF size = laid.size();
    if (size.width() > room.width()) {
      // Rare (a long name in a narrow column): not worth keeping.
      painter->drawText(room, static_cast<int>(align | Qt::TextSingleLine),
                        painter->fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
    } else {
      qreal x = room.left();
      // QRect::right() is left + width - 1, hence the +1. Example: room left 3 and width 54 gives
      // right 56; a 20-wide text then starts at x 37, or at 3 + (54 - 20) / 2 = 20 when centred.
      if (align & Qt::AlignRight) x = room.right() + 1 - size.width();
      if (align & Qt::AlignHCenter) x = room.left() + (room.width() - size.width()) / 2;
      // Whole pixels, as the style places a line of text.
      int y = room.top() + (room.height() - painter->fontMetrics().height()) / 2;
      painter->drawStaticText(QPointF(x, y), laid);
    }
    painter->restore();
  }
  if (option.state & QStyle::State_HasFocus) {
    // The current cell's frame, as the item views' style draws it.
    QStyleOptionFocusRect focus;
    // Copies only the QStyleOption base part of option (rect, state, palette, direction) into the
    // focus option.
    focus.QStyleOption::operator=(option);
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    focus.backgroundColor =
        option.palette.color((option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : nullptr;
    if (style != nullptr) style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
}

}  // namespace velmora::ui
