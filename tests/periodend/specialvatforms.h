#pragma once
// Keys and pictures for the tests of the VAT apportionment and retail average VAT forms.
#include "printing/pagerenderer.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QtTest>

// Replaces the field's text by typing and leaves it with Enter.
inline void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// With MV_SHOT_DIR set: the form as it stands and one page rendered on A4, for looking at them.
inline void SaveFormAndPagePictures(QWidget &form, const QStringList &page, const QString &name)
{
    const QString dir = qEnvironmentVariable("MV_SHOT_DIR");
    if (dir.isEmpty()) return;
    form.grab().save(dir + u'/' + name + QStringLiteral("dialog.png"));
    TPagePreview preview;
    preview.RenderScript(page);
    QImage image(1050, 1485, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    preview.StretchDraw(painter, QRectF(0, 0, image.width(), image.height()));
    painter.end();
    image.save(dir + u'/' + name + QStringLiteral("page.png"));
}
