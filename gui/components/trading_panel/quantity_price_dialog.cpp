/*
 * Builds a modal quantity-and-price form from a Form, optionally with a market/limit choice in
 * which only limit enables the price. ask() runs the dialog and, on accept, reads answer().
 * answer() returns the quantity as integer text and the price as fixed-decimal text, or an empty
 * price when market is chosen. Both spin boxes use the C locale, so the texts have a dot as
 * decimal point and no group separators.
 */
#include "gui/components/trading_panel/quantity_price_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/controls/theme.h"

namespace velmora::components {

QuantityPriceDialog::QuantityPriceDialog(const Form& form, QWidget* parent)
    : QDialog(parent), m_quantity(new QSpinBox(this)), m_price(new QDoubleSpinBox(this)) {
  setObjectName("quantityPriceDialog");
  setWindowTitle(form.title);
  setStyleSheet(ui::theme::darkFormStyle() + QStringLiteral("QDialog { background: rgb(20,22,28); }"));
  setFont(ui::theme::songTi(10));
  auto* summary = new QLabel(form.summary, this);
  summary->setObjectName("summary");
  summary->setFont(ui::theme::songTi(10, true));

  m_quantity->setObjectName("quantity");
  m_quantity->setLocale(QLocale::c());
  // A maxQuantity of 0 or less still gives the range 1..1, and the start value is clamped:
  // maxQuantity 5 with quantity 9 shows 5.
  m_quantity->setRange(1, std::max(form.maxQuantity, 1));
  m_quantity->setValue(std::clamp(form.quantity, 1, std::max(form.maxQuantity, 1)));
  // The C locale: the texts read back as the desk expects them.
  m_price->setObjectName("price");
  m_price->setLocale(QLocale::c());
  m_price->setRange(0, 1e9);
  // Decimals are kept to 0..8, and a tick of zero or less falls back to a step of 1.0. The value
  // is set after the decimals, so the start price is rounded to that precision.
  m_price->setDecimals(std::clamp(form.precision, 0, 8));
  m_price->setSingleStep(form.tick > 0 ? form.tick : 1.0);
  m_price->setValue(form.price);

  auto* fields = new QFormLayout;
  fields->addRow(tr("数量"), m_quantity);
  if (form.offerMarket) {
    m_type = new QComboBox(this);
    m_type->setObjectName("priceType");
    m_type->addItems({tr("市价"), tr("限价")});
    fields->addRow(tr("类型"), m_type);
    // Market is item 0 and starts selected, so the price box starts disabled; choosing index 1
    // enables it.
    m_price->setEnabled(false);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) { m_price->setEnabled(index == 1); });
  }
  fields->addRow(tr("价格"), m_price);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  ok->setObjectName("okButton");
  // OK never becomes the default through focus, and Cancel is the default.
  ok->setAutoDefault(false);
  cancel->setObjectName("cancelButton");
  cancel->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 14);
  layout->setSpacing(10);
  layout->addWidget(summary);
  layout->addLayout(fields);
  layout->addWidget(buttons);
}

QuantityPriceDialog::Answer QuantityPriceDialog::answer() const {
  // interpretText commits text still being edited, so a number typed but not yet confirmed is
  // still read.
  m_quantity->interpretText();
  m_price->interpretText();
  Answer a;
  a.quantity = QString::number(m_quantity->value());
  const bool market = m_type != nullptr && m_type->currentIndex() == 0;
  // Formatted at the box's own decimals: 3.5 with 2 decimals gives "3.50".
  if (!market) a.price = QLocale::c().toString(m_price->value(), 'f', m_price->decimals());
  return a;
}

std::optional<QuantityPriceDialog::Answer> QuantityPriceDialog::ask(const Form& form, QWidget* parent) {
  QuantityPriceDialog dialog(form, parent);
  // The dialog lives on the stack, so its answer is read before it is destroyed.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.answer();
}

}  // namespace velmora::components
