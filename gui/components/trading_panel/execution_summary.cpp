/*
 * Folds raw execution rows into summary rows, one per order id or one per contract and side,
 * keeping the order in which each group first appears. A hash maps each key to an index in a list
 * of Groups. Each Group accumulates price × quantity, total quantity, a count and the widest price
 * precision seen. A second pass turns every group into text.
 */
#include "gui/components/trading_panel/execution_summary.h"

#include <QHash>
#include <algorithm>

namespace velmora::components {

namespace {

enum Field { kTime, kName, kCode, kSide, kPrice, kQuantity, kOrderId, kFieldCount };

struct Group {
  QStringList first;
  double value = 0;
  long long quantity = 0;
  int count = 0;
  int decimals = 0;
};

// Counts the digits after the dot: "12.50" has its dot at 2 and size 5, giving 2; text with no dot
// gives 0.
int decimalsOf(const QString& price) {
  const qsizetype dot = price.indexOf(QLatin1Char('.'));
  return dot < 0 ? 0 : static_cast<int>(price.size() - dot - 1);
}

}  // namespace

QList<QStringList> summariseExecutions(const QList<QStringList>& rows, ExecutionGrouping grouping) {
  QList<Group> groups;
  QHash<QString, qsizetype> byKey;
  for (const QStringList& row : rows) {
    // Rows with fewer than seven fields are skipped, not summarised.
    if (row.size() < kFieldCount) continue;
    const QString key =
        grouping == ExecutionGrouping::ByOrder ? row[kOrderId] : row[kCode] + QLatin1Char('\x1f') + row[kSide];
    auto it = byKey.find(key);
    if (it == byKey.end()) {
      it = byKey.insert(key, groups.size());
      // The group keeps its first row, and the name, code, side and order id are all taken from
      // it.
      groups.append(Group{row});
    }
    Group& g = groups[*it];
    // Text that does not parse as a number counts as 0.
    const long long quantity = row[kQuantity].trimmed().toLongLong();
    g.value += row[kPrice].trimmed().toDouble() * static_cast<double>(quantity);
    g.quantity += quantity;
    g.count += 1;
    g.decimals = std::max(g.decimals, decimalsOf(row[kPrice].trimmed()));
  }
  QList<QStringList> result;
  result.reserve(groups.size());
  for (const Group& g : groups) {
    // For example, 2 at 10.5 and 3 at 11 give a value of 54 and a quantity of 5. The average is
    // 10.8, shown with max(1, 0) = 1 decimal as "10.8". A zero total prints "---" instead of
    // dividing by zero.
    const QString average = g.quantity == 0
                                ? QStringLiteral("---")
                                : QString::number(g.value / static_cast<double>(g.quantity), 'f', g.decimals);
    QStringList out;
    if (grouping == ExecutionGrouping::ByOrder) out << g.first[kOrderId];
    out << g.first[kName] << g.first[kCode] << g.first[kSide] << average << QString::number(g.quantity)
        << QString::number(g.count);
    result.append(out);
  }
  return result;
}

}  // namespace velmora::components
