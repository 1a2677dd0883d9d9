#pragma once

#include <QList>
#include <QStringList>

namespace velmora::components {

// The panel's own summaries of the execution rows it holds (fields: time,
// name, code, side, average price, quantity, order id). Each summary row is
// one group with its quantity-weighted average price, total quantity and
// number of executions; groups keep the order of their first row.
enum class ExecutionGrouping { ByOrder, ByContract };

// ByOrder rows: order id, name, code, side, average, quantity, count.
// ByContract rows: name, code, side, average, quantity, count.
QList<QStringList> summariseExecutions(const QList<QStringList>& rows, ExecutionGrouping grouping);

}  // namespace velmora::components
