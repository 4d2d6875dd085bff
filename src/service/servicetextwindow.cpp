/*
 * Collects lines of text, shows them, and hands them on to a file or to the print preview. addLine
 * fills both the text area and m_lines; Export and Print read m_lines, not the widget. While
 * either of them writes or shows a dialog over the window, m_busy makes closeEvent refuse to close
 * it.
 */
#include "service/servicetextwindow.h"

#include "data/cegadatok.h"
#include "platform/interaction.h"
#include "platform/savefile.h"
#include "printing/pagedocument.h"
#include "printing/previewform.h"
#include "service/servicetextprint.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"
#include "platform/userfile.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

TSimpleTextChild::TSimpleTextChild(const QString &Caption, QWidget *parent) : QWidget(parent, Qt::Window)
{
    // An accepted close deletes the object, so it must be created with new, and pointers to it are
    // invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Caption);
    setMinimumSize(430, 200);
    resize(760, 520);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("TextArea"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
    m_exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "AC_Exit");
    QPushButton *print = KeyButton(this, QStringLiteral("Nyomtatás  [F2]"), "AC_Print");
    QPushButton *save = KeyButton(this, QStringLiteral("Mentés  [F11]"), "AC_Export");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    BindFormKey(this, Qt::Key_Escape, m_exit, [this] { close(); });
    BindFormKey(this, Qt::Key_F2, print, [this] { Print(); });
    BindFormKey(this, Qt::Key_F11, save, [this] { Export(); });
}

QStringList TSimpleTextChild::lines() const { return m_lines; }

// Both stores are emptied together: addLine tells the first line by m_lines being empty, and old
// lines left there would still be saved and printed.
void TSimpleTextChild::clearText()
{
    m_text->clear();
    m_lines.clear();
}

void TSimpleTextChild::addLine(const QString &line)
{
    // The first line takes the empty document's own block.
    if (m_lines.isEmpty()) m_text->setPlainText(line);
    else m_text->appendPlainText(line);
    m_lines << line;
}

void TSimpleTextChild::Export()
{
    mv::FileRequest request;
    request.kind = mv::FileRequest::Save;
    request.caption = QStringLiteral("Adja meg a szöveges állomány nevét! ");
    request.directory = DataRootPath();
    request.filter = QStringLiteral("Egyszerű szöveg (*.txt);;Minden állomány (*.*)");
    QString name = mv::interaction().chooseFile(request);
    if (name.isEmpty()) return;
    if (!name.contains(u'.')) name += QStringLiteral(".txt");
    // Held until after the error message too: closing the window meanwhile would delete the object
    // this method still uses.
    m_busy = true;
    mv::SaveFile file(name);
    // Each line ends in a line feed, the last one included: "a" and "b" are saved as "a\nb\n".
    const QByteArray bytes = (lines().join(u'\n') + u'\n').toUtf8();
    // The tests run in this order, so commit is reached only after every byte was written; a short
    // write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ShowMessageNo(9007, QStringLiteral("(") + name + u')');
    m_busy = false;
    m_text->setFocus();
}

void TSimpleTextChild::Print()
{
    service::TSimpleTextPageInfo info;
    info.caption = windowTitle();
    info.companyName = CompanyData().Nev;
    info.taxNumber = CompanyData().AdoSzam;
    info.datumozo = SetupData().Datumozo;
    info.listaDatum = SetupData().ListaDatum;
    info.today = QDate::currentDate();
    const QList<QStringList> pages = service::SimpleTextPages(lines(), info);
    if (pages.isEmpty()) return;
    m_busy = true;
    // Declared before the preview, which gets its address, so that it is destroyed after it.
    TDocumentPages document;
    for (const QStringList &p : pages) document.AddPage(p);
    // The preview lives on the stack but is a child of this window. Deleting the window during
    // exec would delete the preview as well, which m_busy prevents.
    TPreviewForm preview(this);
    if (preview.PrepareDocument(&document, QString())) preview.exec();
    m_busy = false;
    m_text->setFocus();
}

void TSimpleTextChild::closeEvent(QCloseEvent *event)
{
    if (m_busy) event->ignore();
    else QWidget::closeEvent(event);
}

void TSimpleTextChild::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_text->setFocus();
}
