/*
 * Builds the blank records shown before any data arrives: every text is "---" and every order-book
 * price colour is 255.
 */
#include "client/market/chart_records.h"

namespace velmora::market {

SellBuyParam SellBuyParam::empty() {
  SellBuyParam p;
  p.askPrices.fill("---");
  p.askVolumes.fill("---");
  p.bidPrices.fill("---");
  p.bidVolumes.fill("---");
  p.askColours.fill(255);
  p.bidColours.fill(255);
  return p;
}

StockInfo StockInfo::empty() {
  StockInfo info;
  info.texts.fill("---");
  return info;
}

}  // namespace velmora::market
