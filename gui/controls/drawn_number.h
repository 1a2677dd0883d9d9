#pragma once

#include <QString>

namespace velmora::ui {

// A text with numbers as it is drawn: the "-" of a negative number (at the
// start, after a blank, ":" or "(") becomes the minus sign U+2212, which
// reads as one where the CJK fonts draw their hyphen as a dot; dates and
// other texts stay as they are. Stored and exported texts keep "-".
QString drawnNumber(const QString& text);

}  // namespace velmora::ui
