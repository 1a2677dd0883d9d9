#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QPainter;
class QRect;

// The look every window of the client shares: dark, dense, quote-board
// style. GUI thread.
namespace velmora::ui::theme {

inline const QColor kCaption{24, 26, 32};
inline const QColor kCaptionText{226, 226, 226};
inline const QColor kBorder{44, 47, 56};
inline const QColor kClient{0, 0, 0};
inline const QColor kPanel{14, 15, 19};
inline const QColor kGrid{58, 58, 64};
inline const QColor kText{232, 232, 232};
inline const QColor kDimText{150, 150, 150};
inline const QColor kAccent{255, 176, 32};
inline const QColor kHover{52, 56, 68};
inline const QColor kPressed{70, 76, 92};
inline const QColor kCloseHover{196, 43, 28};
inline const QColor kMenuBar{24, 26, 32};
inline const QColor kSelection{34, 52, 96};
inline const QColor kRise{255, 64, 64};
inline const QColor kFall{0, 204, 102};

// The classic Chinese UI font. Installed as a substitute family so that
// "宋体" resolves to a CJK font that exists here (WenQuanYi Zen Hei, Noto
// Sans CJK ...).
inline const QString kSongTi = QStringLiteral("宋体");

// Maps "宋体" and "SimSun" to the first installed CJK family and sets the
// application font. Idempotent.
void installFonts();

// The program's mark: a rounded amber square with a "V".
QIcon appIcon();

// The dark look of every window: palette and style sheet of the menu bar,
// menus, scroll bars, headers, tabs, lists, edits, buttons and dialogs.
// Widgets with their own style sheet keep it. Idempotent.
void applyDarkTheme();

// "宋体" at `points`.
QFont songTi(int points, bool bold = false);

// The "V" mark in `mark` and the caption text beside it, as the caption of
// every window of ours shows them.
void drawCaptionMark(QPainter& painter, const QRect& mark, const QRect& titleArea, const QString& title);

// A fixed-pitch font whose CJK glyphs are two Latin cells wide, so that
// column-formatted text reports line up.
QFont fixedPitch(int points);

// A Windows COLORREF (0x00bbggrr) as a colour that stays readable on the dark
// panels: black becomes the normal text colour, dark colours are lightened.
QColor readableColorRef(int colorRef);

// The style sheet of the dark forms (trading panel and its host): inputs,
// buttons, tabs, tables and their headers, scroll bars.
QString darkFormStyle();

}  // namespace velmora::ui::theme
