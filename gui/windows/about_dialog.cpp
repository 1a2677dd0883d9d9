/*
 * Builds two read-only dialogs from texts supplied by the shell module. AboutDialog shows the
 * program name, its version and a three-column table of linked libraries with their licence and
 * use. UserGuideDialog renders the user guide, given as Markdown, in a text browser. Each dialog
 * closes through a single button that accepts.
 */
#include "gui/windows/about_dialog.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "client/shell/help_texts.h"
#include "gui/controls/core_text.h"
#include "gui/controls/theme.h"

namespace velmora::ui {

namespace {

// A string_view need not end in NUL, so the length is passed explicitly.
QString text(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("aboutDialog");
  setWindowTitle(tr("关于 Velmora"));
  // The dialog's own sheet colours the dialog itself and its labels, table, header and button.
  setStyleSheet(
      QStringLiteral("QDialog { background: rgb(20,22,28); } QLabel { color: rgb(232,232,232); }"
                     "QTableWidget { background: rgb(0,0,0); color: rgb(232,232,232); gridline-color: rgb(58,58,64);"
                     " border: 1px solid rgb(44,47,56); }"
                     "QHeaderView::section { background: rgb(24,26,32); color: rgb(226,226,226);"
                     " border: 1px solid rgb(44,47,56); padding: 3px; }"
                     "QPushButton { background: rgb(44,47,56); color: rgb(232,232,232);"
                     " border: 1px solid rgb(58,58,64); padding: 4px 18px; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 22, 28, 18);
  layout->setSpacing(10);
  auto* name = new QLabel(QStringLiteral("Velmora"), this);
  name->setFont(theme::songTi(14, true));
  auto* version = new QLabel(tr("版本 %1").arg(text(shell::programVersion())), this);
  version->setObjectName("aboutVersion");
  version->setFont(theme::songTi(10));
  auto* used = new QLabel(tr("本程序使用以下开源库，各依其许可证发布："), this);
  used->setFont(theme::songTi(9));

  const auto libraries = shell::linkedLibraries();
  // The row count comes from the list before filling, so each library gets exactly one row, filled
  // in order.
  m_libraries = new QTableWidget(static_cast<int>(libraries.size()), 3, this);
  m_libraries->setObjectName("aboutLibraries");
  m_libraries->setHorizontalHeaderLabels({tr("库"), tr("许可证"), tr("用途")});
  m_libraries->verticalHeader()->hide();
  m_libraries->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_libraries->setSelectionMode(QAbstractItemView::NoSelection);
  m_libraries->setFont(theme::songTi(9));
  int row = 0;
  for (const auto& library : libraries) {
    // The table takes ownership of each item. The library name is shown as given, while licence
    // and use pass through coreText.
    m_libraries->setItem(row, 0, new QTableWidgetItem(text(library.name)));
    // The list is shared with velmora-cli; a translation may still name the use.
    m_libraries->setItem(row, 1, new QTableWidgetItem(coreText(std::string(library.licence))));
    m_libraries->setItem(row, 2, new QTableWidgetItem(coreText(std::string(library.use))));
    ++row;
  }
  // Columns fit their contents before the last one is set to stretch, so name and licence keep
  // their widest text and the use column takes the remaining width.
  m_libraries->resizeColumnsToContents();
  m_libraries->horizontalHeader()->setStretchLastSection(true);

  auto* ok = new QPushButton(tr("确定"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(name);
  layout->addWidget(version);
  layout->addSpacing(6);
  layout->addWidget(used);
  layout->addWidget(m_libraries, 1);
  layout->addWidget(ok, 0, Qt::AlignRight);
  resize(760, 440);
}

UserGuideDialog::UserGuideDialog(QWidget* parent) : QDialog(parent), m_text(new QTextBrowser(this)) {
  setObjectName("userGuideDialog");
  setWindowTitle(tr("使用指南"));
  m_text->setObjectName("userGuideText");
  // Clicked links are not handed to an outside browser.
  m_text->setOpenExternalLinks(false);
  m_text->setFont(theme::songTi(10));
  m_text->setStyleSheet(
      QStringLiteral("QTextBrowser { background: rgb(20,22,28); color: rgb(232,232,232);"
                     " border: 1px solid rgb(44,47,56); padding: 8px; }"));
  // The guide is Markdown; guideText() returns what is shown, without the markup.
  m_text->setMarkdown(text(shell::userGuide()));
  auto* close = new QPushButton(tr("关闭"), this);
  close->setStyleSheet(
      QStringLiteral("QPushButton { background: rgb(44,47,56); color: rgb(232,232,232);"
                     " border: 1px solid rgb(58,58,64); padding: 4px 18px; }"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addWidget(m_text, 1);
  layout->addWidget(close, 0, Qt::AlignRight);
  // This sheet selects only QDialog, so the browser and the button keep the sheets set above.
  setStyleSheet(QStringLiteral("QDialog { background: rgb(20,22,28); }"));
  resize(720, 640);
}

// toPlainText gives the displayed text, so Markdown symbols such as heading marks are gone.
QString UserGuideDialog::guideText() const {
  return m_text->toPlainText();
}

}  // namespace velmora::ui
