// The notes and letter-template editor: a file opened, styled by its keys and saved as RTF that
// loads back the same; leaving with unsaved changes asks and obeys the answer; a read-only
// document takes no paste and asks nothing; a missing note comes from the template folder; a
// note name cannot leave its folder; the printed note's text is on its pages.
#include "printing/rtfeditor.h"
#include "printing/previewform.h"
#include "printing/pagedocument.h"
#include "printing/pagerenderer.h"
#include "printing/richtextpages.h"
#include "printing/rtfdocument.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "modaldialog.h"
#include "pdftext.h"
#include "testdataroot.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextCursor>
#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QToolButton>
#include <QImage>
#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A page as printed: drawn on a white A4 image one dot a page unit (0.1 mm); `texts` gets the
// box of every text drawn.
QImage drawnPage(const QStringList &page, QHash<QString, QRectF> *texts = nullptr)
{
    TPagePreview preview;
    preview.RenderScript(page);
    QImage image(2100, 2970, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    preview.Draw(painter, 0, 0);
    painter.end();
    if (texts)
        for (const TPageItem &item : preview.Picture().items)
            if (item.kind == TPageItem::Text) texts->insert(item.text, QRectF(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2)));
    return image;
}

// Whether a dot that is not white lies on the straight run from `from` to `to` (level or
// upright), ends left out.
bool inkBetween(const QImage &image, QPointF from, QPointF to)
{
    const bool level = qAbs(from.y() - to.y()) < qAbs(from.x() - to.x());
    const qreal a = level ? qMin(from.x(), to.x()) : qMin(from.y(), to.y());
    const qreal b = level ? qMax(from.x(), to.x()) : qMax(from.y(), to.y());
    const int across = int(std::lround(level ? from.y() : from.x()));
    for (int t = int(std::ceil(a)) + 1; t <= int(std::floor(b)) - 1; ++t) {
        const QPoint p = level ? QPoint(t, across) : QPoint(across, t);
        if (image.rect().contains(p) && qGray(image.pixel(p)) < 240) return true;
    }
    return false;
}

// The box of the dots of one colour.
QRect boxOf(const QImage &image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xffffff) == (colour & 0xffffff)) box |= QRect(x, y, 1, 1);
    }
    return box;
}

// A table with a one-pixel solid black border around and between its cells.
QTextTableFormat solidTable()
{
    QTextTableFormat f;
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(Qt::black);
    f.setCellPadding(6);
    f.setCellSpacing(0);
    return f;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestRtfEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> m_root;
    std::unique_ptr<AppContextScope> m_scope;
    std::unique_ptr<mv::ScriptedInteraction> m_seam;

    QString note() const { return m_root->filePath(QStringLiteral("Dat001/Jegyzetek/Cegjegyzet.rtf")); }

private slots:
    void init()
    {
        m_root = std::make_unique<TestDataRoot>(false);
        m_scope = std::make_unique<AppContextScope>(m_root->path());
        m_seam = std::make_unique<mv::ScriptedInteraction>();
        writeFile(note(), "{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\pard\\f0\\fs24 Els\\'f5 sor\\par\\pard\\qc k\\'f6z\\'e9p}");
    }
    void cleanup()
    {
        m_seam.reset();
        m_scope.reset();
        m_root.reset();
    }

    // Ctrl+B on the first word and Ctrl+S: the file holds the bold word and the rest unchanged.
    void styleAndSave()
    {
        TEditorForm form;
        QVERIFY(form.OpenFile(note(), true, false));
        QCOMPARE(form.Editor->toPlainText(), QStringLiteral("Első sor\nközép"));
        QVERIFY(!form.IsModified());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTextCursor c(form.Editor->document());
        c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        form.Editor->setTextCursor(c);
        QTest::keyClick(form.Editor, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(form.BoldButton->isChecked());
        QVERIFY(form.IsModified());
        QTest::keyClick(form.Editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!form.IsModified());
        QTextDocument saved;
        QVERIFY(LoadTextDocument(note(), &saved));
        const QTextBlock first = saved.firstBlock();
        QCOMPARE(first.text(), QStringLiteral("Első sor"));
        QCOMPARE(first.begin().fragment().text(), QStringLiteral("Első"));
        QCOMPARE(first.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(m_seam->messages.isEmpty());
    }

    void saveOverWhatWasRead_data()
    {
        QTest::addColumn<QString>("meanwhile");   // what another desk did to the note since it was opened
        QTest::addColumn<QString>("told");        // 9005's word; empty: saved
        QTest::newRow("nothing") << "nothing" << QString();
        QTest::newRow("saved on another desk") << "saved" << "módosították";
        QTest::newRow("deleted on another desk") << "deleted" << "törölték";
        QTest::newRow("made on another desk, none at the opening") << "made" << "létrehozták";
    }
    // Two desks on one company's note: Ctrl+S writes over the note only while it stands as this
    // editor read it; another desk's save, deletion or new note since stays byte for byte, and
    // the editor says 9005 naming the note and what happened. A save that went through is what
    // the next one compares with.
    void saveOverWhatWasRead()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        if (meanwhile == u"made") QVERIFY(QFile::remove(note()));
        TEditorForm form;
        QVERIFY(form.OpenFile(note(), true, false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.Editor, QStringLiteral("Ezen az asztalon "));
        const QByteArray other = "{\\rtf1\\pard M\\'e1sik asztal\\par}";
        if (meanwhile == u"saved" || meanwhile == u"made") writeFile(note(), other);
        if (meanwhile == u"deleted") QVERIFY(QFile::remove(note()));
        QTest::keyClick(form.Editor, Qt::Key_S, Qt::ControlModifier);
        if (told.isEmpty()) {
            QVERIFY(m_seam->messages.isEmpty());
            QVERIFY(!form.IsModified());
            QTextDocument saved;
            QVERIFY(LoadTextDocument(note(), &saved));
            QVERIFY(saved.toPlainText().startsWith(QStringLiteral("Ezen az asztalon Első sor")));
            // The next save compares with what this one wrote.
            QTest::keyClicks(form.Editor, QStringLiteral("megint"));
            QTest::keyClick(form.Editor, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(m_seam->messages.isEmpty());
        } else {
            QCOMPARE(m_seam->messageNumbers(), QList<int>{9005});
            QVERIFY2(m_seam->messages.first().text.endsWith(
                         QStringLiteral("(Dokumentum: Cegjegyzet.rtf - a betöltés óta egy másik munkahelyen %1; nem változott semmi.)")
                             .arg(told)),
                     qPrintable(m_seam->messages.first().text));
            QVERIFY(form.IsModified());
            if (meanwhile == u"deleted") QVERIFY(!QFile::exists(note()));
            else QCOMPARE(readFile(note()), other);
        }
        form.Editor->document()->setModified(false);
    }

    // Leaving with changes asks "Menti a(z) ... dokumentum változásait?": Yes saves and closes,
    // No closes and leaves the file alone, Cancel keeps the editor open.
    void leavingAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes") << int(mv::mrYes) << true << true;
        QTest::newRow("no") << int(mv::mrNo) << true << false;
        QTest::newRow("cancel") << int(mv::mrCancel) << false << false;
    }
    void leavingAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        const QByteArray before = readFile(note());
        TEditorForm form;
        form.OpenFile(note(), true, false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.Editor, QStringLiteral("Új "));
        m_seam->messageAnswers.enqueue(answer);
        QTest::keyClick(form.Editor, Qt::Key_Escape);
        QCOMPARE(m_seam->messages.size(), 1);
        QCOMPARE(m_seam->messages[0].text, QStringLiteral("Menti a(z) Cegjegyzet.rtf dokumentum változásait?"));
        QCOMPARE(m_seam->messages[0].caption, QStringLiteral("Kérdés"));
        QCOMPARE(form.isVisible(), !closed);
        QCOMPARE(readFile(note()) != before, saved);
        if (saved) {
            QTextDocument back;
            QVERIFY(LoadTextDocument(note(), &back));
            QVERIFY(back.toPlainText().startsWith(QStringLiteral("Új Első")));
        }
    }

    // Read-only: paste and typing do nothing, saving is off, leaving asks nothing.
    void readOnlyAsksNothing()
    {
        TEditorForm form;
        form.OpenFile(note(), false, false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.SaveAction->isEnabled());
        QApplication::clipboard()->setText(QStringLiteral("beillesztett"));
        QTest::keyClick(form.Editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(form.Editor, QStringLiteral("xyz"));
        QCOMPARE(form.Editor->toPlainText(), QStringLiteral("Első sor\nközép"));
        QTest::keyClick(form.Editor, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(m_seam->messages.isEmpty());
    }

    // A missing file comes from the data root's "Alap" folder; a damaged file is said, not
    // offered for saving, and stays as it was.
    void defaultCopyAndDamagedFile()
    {
        const QString missing = m_root->filePath(QStringLiteral("Dat001/Jegyzetek/Hataridok.rtf"));
        writeFile(m_root->filePath(QStringLiteral("Alap/Hataridok.rtf")), "{\\rtf1 Bevall\\'e1s: 20.}");
        TEditorForm form;
        QVERIFY(form.OpenFile(missing, true, true));
        QVERIFY(QFileInfo::exists(missing));
        QCOMPARE(form.Editor->toPlainText(), QStringLiteral("Bevallás: 20."));

        writeFile(note(), "{\\rtf1 {{{ csonka");
        QVERIFY(!form.OpenFile(note(), true, false));
        QCOMPARE(m_seam->messages.size(), 1);
        QVERIFY(m_seam->messages[0].text.contains(QStringLiteral("csonka")));
        QVERIFY(!form.IsEditable());
        QVERIFY(!form.SaveAction->isEnabled());
        QCOMPARE(readFile(note()), QByteArray("{\\rtf1 {{{ csonka"));
    }

    void noteNameStaysInFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../../MirovanConfig.cfg";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("backslash") << "..\\Cegjegyzet.rtf";
        QTest::newRow("empty") << "";
    }
    void noteNameStaysInFolder()
    {
        QFETCH(QString, name);
        QVERIFY(!OpenNoteFile(m_root->filePath(QStringLiteral("Dat001/Jegyzetek")), name, nullptr));
        QCOMPARE(m_seam->messages.size(), 1);
        QVERIFY(m_seam->messages[0].text.contains(QStringLiteral("nem megfelelő")));
    }

    // The note on pages: its lines as texts inside the margins, the centred line in the middle,
    // a long note continuing on a second page.
    void notePages()
    {
        QTextDocument doc;
        QVERIFY(LoadTextDocument(note(), &doc));
        TDocumentPages pages;
        QCOMPARE(AppendRichTextPages(pages, doc, TRichTextMargins{150, 200, 150, 200}), 1);
        const QStringList page = pages.Page(0);
        QVERIFY(page.contains(QStringLiteral("setfont=Liberation Sans;12;NORMAL")));
        int middle = -1;
        for (const QString &l : page) {
            if (l.startsWith(QStringLiteral("text=")) && l.endsWith(QStringLiteral(";LEFT;Első"))) QVERIFY(l.startsWith(QStringLiteral("text=150;")));
            if (l.endsWith(QStringLiteral(";LEFT;közép"))) middle = l.mid(5).section(u';', 0, 0).toInt();
        }
        QVERIFY2(middle > 950 && middle < 1100, qPrintable(QString::number(middle)));   // A4 centre is 1050

        QTextDocument longNote;
        QTextCursor c(&longNote);
        for (int i = 0; i < 120; ++i) c.insertText(QStringLiteral("sor %1\n").arg(i));
        TDocumentPages more;
        QVERIFY(AppendRichTextPages(more, longNote) >= 2);
        QVERIFY(more.Page(1).join(u'\n').contains(QStringLiteral(";LEFT;sor 119")));
    }

    // A picture pasted between two words: the words keep their places on the page, and the
    // character that holds the picture's place in the text is not printed as a letter.
    void pastedPictureLeavesNoMark()
    {
        QTextDocument doc;
        QImage picture(200, 120, QImage::Format_RGB32);
        picture.fill(Qt::red);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("kep://logo")), picture);
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Előtte "));
        c.insertImage(QStringLiteral("kep://logo"));
        c.insertText(QStringLiteral(" Utána"));
        TDocumentPages pages;
        QCOMPARE(AppendRichTextPages(pages, doc), 1);
        const QString page = pages.Page(0).join(u'\n');
        QVERIFY2(!page.contains(QChar::ObjectReplacementCharacter), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral(";LEFT;Előtte")));
        QVERIFY(page.contains(QStringLiteral(";LEFT;Utána")));
    }

    // A table with borders prints them where the editor shows them: around every cell, between
    // the two columns and between the two rows, whether set by the program (solid black) or
    // pasted as HTML (the editor's raised grey look).
    void tableBordersPrinted_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("solid border") << false;
        QTest::newRow("pasted HTML table") << true;
    }
    void tableBordersPrinted()
    {
        QFETCH(bool, html);
        QTextDocument doc;
        if (html) {
            doc.setHtml(QStringLiteral("<p>Előtte</p><table border=\"1\" cellpadding=\"6\"><tr><td>Alma</td><td>Barack</td></tr>"
                                       "<tr><td>Citrom</td><td>Dinnye</td></tr></table><p>Utána</p>"));
        } else {
            QTextCursor c(&doc);
            c.insertText(QStringLiteral("Előtte"));
            QTextTable *table = c.insertTable(2, 2, solidTable());
            const char *texts[] = {"Alma", "Barack", "Citrom", "Dinnye"};
            for (int i = 0; i < 4; ++i) table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(QLatin1String(texts[i]));
        }
        TDocumentPages pages;
        QCOMPARE(AppendRichTextPages(pages, doc), 1);
        QHash<QString, QRectF> at;
        const QImage page = drawnPage(pages.Page(0), &at);
        for (const char *t : {"Alma", "Barack", "Citrom", "Dinnye"}) QVERIFY2(at.contains(QLatin1String(t)), t);
        const QRectF a = at.value("Alma"), b = at.value("Barack"), c = at.value("Citrom"), d = at.value("Dinnye");
        // Between the columns, between the rows, and on the four sides.
        QVERIFY(inkBetween(page, QPointF(a.right(), a.center().y()), QPointF(b.left(), a.center().y())));
        QVERIFY(inkBetween(page, QPointF(c.right(), c.center().y()), QPointF(d.left(), c.center().y())));
        QVERIFY(inkBetween(page, QPointF(a.center().x(), a.bottom()), QPointF(a.center().x(), c.top())));
        QVERIFY(inkBetween(page, QPointF(b.center().x(), b.bottom()), QPointF(b.center().x(), d.top())));
        QVERIFY(inkBetween(page, QPointF(a.left() - 60, a.center().y()), QPointF(a.left(), a.center().y())));
        QVERIFY(inkBetween(page, QPointF(b.right(), b.center().y()), QPointF(b.right() + 60, b.center().y())));
        QVERIFY(inkBetween(page, QPointF(a.center().x(), a.top() - 60), QPointF(a.center().x(), a.top())));
        QVERIFY(inkBetween(page, QPointF(c.center().x(), c.bottom()), QPointF(c.center().x(), c.bottom() + 60)));
        // Nothing drawn where the document has no border: beside the words outside the table.
        const QRectF before = at.value(QStringLiteral("Előtte"));
        QVERIFY(!inkBetween(page, QPointF(before.right(), before.center().y()), QPointF(before.right() + 400, before.center().y())));
    }

    // A table row taller than what is left of a page breaks at the page foot: its cell is boxed
    // on both pages, its side borders beside its lines, closed under the last line of the first
    // page (above the body's foot at 2970 - 200 = 2770) and over the first line of the second.
    void tableRowCutAtPageFootKeepsItsBorders()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextTable *table = c.insertTable(1, 2, solidTable());
        QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
        for (int i = 1; i <= 90; ++i) cell.insertText(QStringLiteral("%1sor%2").arg(i == 1 ? "" : "\n").arg(i));
        table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Jobb"));
        TDocumentPages pages;
        QCOMPARE(AppendRichTextPages(pages, doc), 2);
        for (int p = 0; p < 2; ++p) {
            QHash<QString, QRectF> at;
            const QImage page = drawnPage(pages.Page(p), &at);
            // The first and the last line of the cell on this page.
            QRectF first, last;
            for (int i = 1; i <= 90; ++i) {
                const QRectF r = at.value(QStringLiteral("sor%1").arg(i));
                if (r.isNull()) continue;
                if (first.isNull()) first = r;
                last = r;
            }
            QVERIFY2(!first.isNull(), qPrintable(QStringLiteral("page %1").arg(p + 1)));
            for (const QRectF &line : {first, last}) {
                QVERIFY2(inkBetween(page, QPointF(line.left() - 60, line.center().y()), QPointF(line.left(), line.center().y())),
                         qPrintable(QStringLiteral("left border, page %1").arg(p + 1)));
                QVERIFY2(inkBetween(page, QPointF(line.right(), line.center().y()), QPointF(1950, line.center().y())),
                         qPrintable(QStringLiteral("middle border, page %1").arg(p + 1)));
            }
            QVERIFY2(inkBetween(page, QPointF(first.center().x(), first.top()), QPointF(first.center().x(), 190)),
                     qPrintable(QStringLiteral("top, page %1").arg(p + 1)));
            QVERIFY2(inkBetween(page, QPointF(last.center().x(), last.bottom()), QPointF(last.center().x(), 2775)),
                     qPrintable(QStringLiteral("bottom, page %1").arg(p + 1)));
        }
    }

    // A picture held in the note prints in its place and size: 200 × 120 pixels of 1/96 inch
    // are 200 × 254 / 96 = 529.2 by 120 × 254 / 96 = 317.5 tenths of a millimetre, between the
    // words around it; one 2400 × 300 pixels wide (6350 tenths) is shrunk to the 1800 between
    // the margins, 300 × 254 / 96 × 1800 / 6350 = 225.0 high. A picture the note only names (a
    // file by its address or a name beside the note) keeps an empty place, and the file is
    // never read.
    void pictureInNotePrinted_data()
    {
        QTest::addColumn<QString>("source");   // how the note holds it
        QTest::addColumn<int>("width");        // pixels
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("printed");    // tenths of a millimetre; empty: not printed
        QTest::newRow("data address") << "data" << 200 << 120 << QSize(529, 318);
        QTest::newRow("picture given to the note") << "resource" << 200 << 120 << QSize(529, 318);
        QTest::newRow("wider than the page") << "data" << 2400 << 300 << QSize(1800, 225);
        QTest::newRow("file address") << "file" << 200 << 120 << QSize();
        QTest::newRow("name beside the note") << "relative" << 200 << 120 << QSize();
    }
    void pictureInNotePrinted()
    {
        QFETCH(QString, source);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, printed);
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 0));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kep.png"));
        writeFile(file, pngOf(picture));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QTextDocument doc;
        QString name;
        if (source == u"data") name = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngOf(picture).toBase64());
        else if (source == u"file") name = QUrl::fromLocalFile(file).toString();
        else if (source == u"relative") name = QStringLiteral("kep.png");
        else {
            name = QStringLiteral("kep://logo");
            doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        }
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Előtte "));
        c.insertImage(name);
        c.insertText(QStringLiteral(" Utána"));
        TDocumentPages pages;
        const int made = AppendRichTextPages(pages, doc);
        QDir::setCurrent(previous);
        QCOMPARE(made, 1);
        QHash<QString, QRectF> at;
        const QImage page = drawnPage(pages.Page(0), &at);
        const QRect red = boxOf(page, qRgb(255, 0, 0));
        if (printed.isEmpty()) {
            QVERIFY2(red.isEmpty(), qPrintable(pages.Page(0).join(u'\n').left(300)));
            QVERIFY(!pages.Page(0).join(u'\n').contains(QStringLiteral("image=")));
            return;
        }
        QVERIFY2(qAbs(red.width() - printed.width()) <= 2 && qAbs(red.height() - printed.height()) <= 2,
                 qPrintable(QStringLiteral("%1 × %2").arg(red.width()).arg(red.height())));
        QVERIFY(red.left() >= 150 && red.right() <= 1950);
        if (width < 1000) {
            // On the words' line, between them.
            QVERIFY(red.left() >= at.value(QStringLiteral("Előtte")).right());
            QVERIFY(red.right() <= at.value(QStringLiteral("Utána")).left());
            QVERIFY(red.bottom() >= at.value(QStringLiteral("Utána")).top());
        }
    }

    // A long note's layout is stopped at any paragraph: nothing is added to the document and
    // the result says so; never stopped, the pages are those of a layout without a stop.
    void layoutStoppedAddsNothing()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        for (int i = 0; i < 150; ++i) c.insertText(QStringLiteral("sor %1\n").arg(i));
        TDocumentPages whole;
        const int pageCount = AppendRichTextPages(whole, doc);
        QVERIFY(pageCount >= 2);
        int asks = 0;
        TDocumentPages counted;
        QCOMPARE(AppendRichTextPages(counted, doc, {}, plA4, [&asks] { ++asks; return false; }), pageCount);
        QCOMPARE(counted.PageCount(), pageCount);
        QCOMPARE(counted.Page(pageCount - 1), whole.Page(pageCount - 1));
        QVERIFY(asks >= 150);
        for (const int at : {1, asks / 2, asks}) {
            int n = 0;
            TDocumentPages pages;
            QCOMPARE(AppendRichTextPages(pages, doc, {}, plA4, [&] { return ++n >= at; }), -1);
            QCOMPARE(pages.PageCount(), 0);
        }
    }

    // Ctrl+P prints the note through the preview, saved there as PDF: a note of one page and
    // one of three, every line in order and the closing line on the last page. 12-point lines
    // of Liberation Sans are 1.117 em high, 13.4 pt or 4.73 mm; with margins of 20 mm the page
    // holds 257 mm, 54 lines: 140 lines and the closing one fill two pages and 33 lines of a
    // third (still three pages with lines a tenth taller or shorter).
    void printedNoteKeepsAllItsPages_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << 10 << 1;
        QTest::newRow("three pages") << 140 << 3;
    }
    void printedNoteKeepsAllItsPages()
    {
        QFETCH(int, lines);
        QFETCH(int, pages);
        if (!pdfToolsPresent()) QSKIP("poppler-utils are not installed");
        QByteArray rtf("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 ");
        for (int n = 1; n <= lines; ++n) rtf += QStringLiteral("\\pard Sor %1 a jegyzetben\\par ").arg(n, 3, 10, QLatin1Char('0')).toLatin1();
        rtf += QStringLiteral("\\pard Z\\'e1r\\'f3 sor: %1 sor}").arg(lines).toLatin1();
        writeFile(note(), rtf);
        SetupData().LeftMargin = SetupData().RightMargin = SetupData().TopMargin = SetupData().BottomMargin = 20;

        TEditorForm form;
        QVERIFY(form.OpenFile(note(), true, false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("jegyzet.pdf"));
        {
            ModalAnswer answer = answerModal<TPreviewForm>([&](TPreviewForm *preview) {
                QVERIFY(preview->SavePdf(pdf));
                preview->reject();
            });
            QTest::keyClick(form.Editor, Qt::Key_P, Qt::ControlModifier);
        }
        QCOMPARE(pdfPageCount(pdf), pages);
        const QString text = pdfText(pdf);
        int at = 0;
        for (int n = 1; n <= lines; ++n) {
            const QString expected = QStringLiteral("Sor %1 a jegyzetben").arg(n, 3, 10, QLatin1Char('0'));
            const int found = int(text.indexOf(expected, at));
            QVERIFY2(found >= 0, qPrintable(expected));
            at = found + 1;
        }
        QVERIFY(pdfText(pdf, pages, pages).endsWith(QStringLiteral("Záró sor: %1 sor").arg(lines)));
    }
};

QTEST_MAIN(TestRtfEditor)
#include "tst_rtfeditor.moc"
