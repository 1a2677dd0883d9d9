#pragma once

#include <QString>
#include <span>
#include <string>

namespace velmora::ui {

// A text the core made (a message, a status, a refusal), as the interface
// shows it: translated when the loaded translation knows it; a text that
// starts with a known label ("可用金额:1000.00 美元") gets the label and the
// known words after it translated; else its known words ("+3 秒"); anything
// else unchanged. The core keeps its texts as they are: they are
// also stored, compared and printed by the headless client.
QString coreText(const QString& text);
QString coreText(const std::string& text);

// A block of "label:   figure" lines (the funds), line by line; a translated
// line keeps its figure in the block's column.
QString coreTextLines(const QString& text);

// Every core text the translation carries.
std::span<const char* const> coreTextSources();

}  // namespace velmora::ui
