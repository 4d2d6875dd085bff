#include "periodend/textresultwindow.h"

#include "shell/ui/formhelpers.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace periodend {

TTextResultWindow::TTextResultWindow(const QString &caption, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTextResultWindow"));
    setWindowTitle(caption);
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    Text = new QPlainTextEdit(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setReadOnly(true);
    Text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ExitBtn = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "ExitBtn");
    auto *plate = new QHBoxLayout;
    plate->addStretch(1);
    plate->addWidget(ExitBtn);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Text);
    outer->addLayout(plate);
    BindFormKey(this, Qt::Key_Escape, ExitBtn, [this] { reject(); });
    resize(500, 300);
    CenterOnScreen(this);
}

void TTextResultWindow::addLine(const QString &line)
{
    m_lines << line;
    Text->appendPlainText(line);
}

void TTextResultWindow::addLines(const QStringList &lines)
{
    for (const QString &l : lines) addLine(l);
}

} // namespace periodend
