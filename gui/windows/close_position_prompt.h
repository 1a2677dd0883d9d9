#pragma once

#include <optional>

#include "client/desk/close_prompt.h"

class QWidget;

namespace velmora::ui {

// The window's answer to 平仓: the quantity (all by default) and market or a
// limit price, asked modally over `parent`; nothing when cancelled. GUI thread.
std::optional<desk::CloseChoice> askClosePosition(QWidget* parent, const desk::ClosePrompt& prompt);

}  // namespace velmora::ui
