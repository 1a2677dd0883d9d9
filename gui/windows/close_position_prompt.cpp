/*
 * Turns a close-position prompt into a QuantityPriceDialog form, asks it modally, and returns the
 * chosen quantity and price as std::strings.
 */
#include "gui/windows/close_position_prompt.h"

#include <QCoreApplication>

#include "gui/components/trading_panel/quantity_price_dialog.h"

namespace velmora::ui {

namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<desk::CloseChoice> askClosePosition(QWidget* parent, const desk::ClosePrompt& prompt) {
  components::QuantityPriceDialog::Form form;
  form.title = QCoreApplication::translate("ClosePositionPrompt", "平仓");
  // The held quantity is parsed with toInt, which gives 0 for non-numeric text. "12" becomes both
  // the maximum and the default, so closing everything is the preset answer.
  const int held = fromUtf8(prompt.quantity).toInt();
  form.summary = QCoreApplication::translate("ClosePositionPrompt", "%1 (%2)  %3  持仓 %4")
                     .arg(fromUtf8(prompt.name), fromUtf8(prompt.code), fromUtf8(prompt.side))
                     .arg(held);
  form.maxQuantity = held;
  form.quantity = held;
  form.offerMarket = true;
  form.precision = prompt.precision;
  form.tick = fromUtf8(prompt.tick).toDouble();
  form.price = fromUtf8(prompt.last).toDouble();
  auto answer = components::QuantityPriceDialog::ask(form, parent);
  if (!answer) return std::nullopt;
  // A cancelled dialog gives nullopt. toStdString hands the strings back as UTF-8.
  return desk::CloseChoice{answer->quantity.toStdString(), answer->price.toStdString()};
}

}  // namespace velmora::ui
