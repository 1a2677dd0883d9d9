#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace velmora::components {

// The small form behind 平仓 and 改单: a quantity and a price, optionally
// "市价" instead of a price. 取消 is the default button: Enter alone never
// sends an order. GUI thread.
class QuantityPriceDialog final : public QDialog {
  Q_OBJECT
 public:
  struct Form {
    QString title;
    QString summary;           // what is being closed or amended
    int maxQuantity = 1;       // the quantity runs 1..maxQuantity
    int quantity = 1;          // shown first
    bool offerMarket = false;  // 市价 or 限价 at a price
    int precision = 2;
    double tick = 0.01;
    double price = 0;  // shown first
  };
  struct Answer {
    QString quantity;
    QString price;  // empty: at market
  };

  QuantityPriceDialog(const Form& form, QWidget* parent = nullptr);

  // The answer as the form holds it now.
  Answer answer() const;
  QSpinBox* quantityBox() const { return m_quantity; }
  QDoubleSpinBox* priceBox() const { return m_price; }
  QComboBox* priceTypeBox() const { return m_type; }

  // Shows the form modally; nothing when the user cancelled.
  static std::optional<Answer> ask(const Form& form, QWidget* parent);

 private:
  QSpinBox* m_quantity;
  QComboBox* m_type = nullptr;
  QDoubleSpinBox* m_price;
};

}  // namespace velmora::components
