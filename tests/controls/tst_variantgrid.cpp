/*
 * Checks a grid of variant cells in two layers: a data class that stores, formats and rearranges
 * the cells, and a view widget that shows them through an item model. Cells are addressed as
 * column, then row, counting the fixed title row and column. The model leaves those out and serves
 * them as headers, so its indexes are one lower and come row first. The later tests cover the
 * callbacks through which a caller can refuse a selection, take over editing and colour a cell.
 */
#include "controls/variantgrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

namespace {
Money money(const char *text)
{
    Money m;
    // Literals are written with a decimal point, though the grid displays a comma. A bad one stops
    // the whole program, because this helper also runs while data rows are being built, outside
    // any check.
    if (!Money::parse(QString::fromLatin1(text), &m)) qFatal("bad money literal %s", text);
    return m;
}
} // namespace

class TestVariantGrid : public QObject {
    Q_OBJECT
private slots:
    void display_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        const int L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;
        QTest::newRow("true") << QVariant(true) << false << 0 << "Igen" << C;
        QTest::newRow("false") << QVariant(false) << false << 0 << "Nem" << C;
        // Money is grouped even with the thousands flag off, and follows the number of decimals.
        QTest::newRow("money two decimals") << MoneyVariant(money("1234567.8912")) << false << 2 << "1 234 567,89" << R;
        QTest::newRow("money no decimals") << MoneyVariant(money("1234567.8912")) << false << 0 << "1 234 567" << R;
        // Digits beyond the wanted decimals are dropped: 0.9999 with two decimals is 0,99, where
        // rounding would give 1,00.
        QTest::newRow("money cut not rounded") << MoneyVariant(money("0.9999")) << false << 2 << "0,99" << R;
        QTest::newRow("money beyond four decimals") << MoneyVariant(money("-1.5")) << false << 6 << "-1,500000" << R;
        // Without the thousands flag an ordinary number ignores the decimals setting. The 2 here
        // adds no zeros, and 12.5 further down keeps its fraction although decimals is 0.
        QTest::newRow("integer plain") << QVariant(1234567) << false << 2 << "1234567" << R;
        QTest::newRow("integer grouped") << QVariant(1234567) << true << 0 << "1 234 567" << R;
        // Three digits fill a group exactly, so no separator may appear between the sign and the
        // first digit.
        QTest::newRow("negative no blank after sign") << QVariant(-123) << true << 0 << "-123" << R;
        // The whole part is 0 and cannot carry a sign, so the minus has to survive separately.
        QTest::newRow("between -1 and 0") << QVariant(-0.25) << true << 2 << "-0,25" << R;
        QTest::newRow("four decimals filled") << QVariant(-1234.5) << true << 4 << "-1 234,5000" << R;
        QTest::newRow("cut not rounded") << QVariant(12.9) << true << 0 << "12" << R;
        QTest::newRow("double plain") << QVariant(12.5) << false << 0 << "12,5" << R;
        QTest::newRow("date") << QVariant(QDate(2004, 5, 6)) << false << 0 << "2004.05.06." << C;
        QTest::newRow("text") << QVariant(QStringLiteral("Forint")) << true << 2 << "Forint" << L;
        QTest::newRow("empty") << QVariant() << true << 2 << "" << L;
    }
    void display()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, thousands);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        VariantGridData g;
        g.thousandSeparators = thousands;
        g.decimals = decimals;
        const auto d = g.ValueDisplay(value);
        QCOMPARE(d.text, text);
        QCOMPARE(int(d.alignment), alignment);
    }

    void booleanTexts()
    {
        VariantGridData g;
        // Index 1 holds the text for true and index 0 the one for false. An empty text is allowed.
        g.booleanTexts[1] = QStringLiteral("X");
        g.booleanTexts[0] = QString();
        QCOMPARE(g.ValueDisplay(true).text, QStringLiteral("X"));
        QCOMPARE(g.ValueDisplay(false).text, QString());
    }

    void cellsOutsideTheGrid()
    {
        // Three columns by two rows, so column 3 and row 2 are the first positions outside.
        // Writing there changes nothing, and reading there gives an invalid variant.
        VariantGridData g(3, 2);
        g.SetCell(3, 0, 1);
        g.SetCell(0, 2, 1);
        g.SetCell(-1, 0, 1);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r) QVERIFY(!g.GetCell(c, r).isValid());
        QVERIFY(!g.GetCell(5, 5).isValid());
        g.SetCell(2, 1, 7);
        g.ResizeCells(4, 4);
        QCOMPARE(g.GetCell(2, 1), QVariant(7));     // resizing keeps what fits
        // Narrowing to two columns removes column 2 together with the 7 stored in it.
        g.ResizeCells(2, 4);
        QVERIFY(!g.GetCell(2, 1).isValid());
    }

    void rowOperations()
    {
        VariantGridData g(2, 3);        // one fixed row, one fixed column
        g.SetRow(0, QVariantList{QStringLiteral("Kód"), QStringLiteral("Név")});
        g.SetRow(1, QVariantList{1, QStringLiteral("egy")});
        g.SetRow(2, 2);                 // a single value goes to column 0
        QCOMPARE(g.GetCell(0, 2), QVariant(2));
        QVERIFY(!g.GetCell(1, 2).isValid());

        // The list has three values for two columns, and the surplus one is dropped without
        // widening the grid.
        g.AddRow(QVariantList{3, QStringLiteral("három"), QStringLiteral("nincs oszlopa")});
        QCOMPARE(g.RowCount(), 4);
        QCOMPARE(g.GetCell(1, 3), QVariant(QStringLiteral("három")));

        g.InsertRow(99, QVariantList{4, QStringLiteral("négy")});   // beyond the end: appended
        QCOMPARE(g.RowCount(), 5);
        QCOMPARE(g.GetCell(0, 4), QVariant(4));
        // The title row gets no special treatment when inserting: it moves down to row 1, and its
        // Név is found there.
        g.InsertRow(-3, 0);                                          // negative: at the top
        QCOMPARE(g.GetCell(0, 0), QVariant(0));
        QVERIFY(!g.GetCell(1, 0).isValid());                         // the new row starts empty
        QCOMPARE(g.GetCell(1, 1), QVariant(QStringLiteral("Név")));
        // The new row takes position 2 and pushes the row with egy from 2 to 3. Deleting row 2
        // below brings it back.
        g.InsertRow(2, 9);
        QCOMPARE(g.GetCell(0, 2), QVariant(9));
        QVERIFY(!g.GetCell(1, 2).isValid());
        QCOMPARE(g.GetCell(1, 3), QVariant(QStringLiteral("egy")));

        // Row 0 is fixed and cannot be deleted. RowCount() is one past the last row and is refused
        // as well.
        QVERIFY(!g.DeleteRow(0));
        QVERIFY(!g.DeleteRow(g.RowCount()));
        const int rows = g.RowCount();
        QVERIFY(g.DeleteRow(2));
        QCOMPARE(g.RowCount(), rows - 1);
        QCOMPARE(g.GetCell(1, 2), QVariant(QStringLiteral("egy")));

        QVERIFY(!g.DeleteColumn(0));
        QVERIFY(g.DeleteColumn(1));
        QCOMPARE(g.ColCount(), 1);
        // Only the fixed column 0 is left, so index 1 no longer exists.
        QVERIFY(!g.DeleteColumn(1));
    }

    void fixedRowsAreNotDeleted()
    {
        VariantGridData g(2, 4);
        // Rows 0 and 1 are now both fixed, which makes row 2 the first that can be deleted.
        g.SetFixedRows(2);
        QVERIFY(!g.DeleteRow(1));
        QVERIFY(g.DeleteRow(2));
    }

    // ---- the widget ----

    void titlesAndCells()
    {
        TVariantGrid grid;
        grid.ResizeCells(3, 3);
        grid.SetRow(0, QVariantList{QStringLiteral("#"), QStringLiteral("Deviza"), QStringLiteral("Árfolyam")});
        grid.SetRow(1, QVariantList{1, QStringLiteral("EUR"), MoneyVariant(money("389.1234"))});
        grid.SetDecimals(2);
        auto *m = grid.model();
        // The 3 by 3 grid loses its title row and title column here, leaving 2 by 2.
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->columnCount(), 2);
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Deviza"));
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QVERIFY(m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(m->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("1"));
        // Model row 0, column 1 is grid column 2, row 1, where 389.1234 is cut to two decimals.
        QCOMPARE(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("389,12"));
        // The role may also carry a vertical flag, so only the horizontal part is compared.
        QCOMPARE(m->data(m->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        grid.AddRow(QVariantList{2, QStringLiteral("USD"), true});
        QCOMPARE(grid.RowCount(), 4);
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->data(m->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("Igen"));
        // Grid column 1, row 2 must turn up in the model as row 1, column 0.
        grid.SetCell(1, 2, QStringLiteral("CHF"));
        QCOMPARE(m->data(m->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("CHF"));
        // The rows below move up by one, which brings CHF from grid row 2 to row 1.
        grid.DeleteRow(1);
        QCOMPARE(grid.RowCount(), 3);
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(grid.GetCell(1, 1), QVariant(QStringLiteral("CHF")));
    }

    void selectionCanBeRefused()
    {
        TVariantGrid grid;
        grid.ResizeCells(3, 4);
        grid.SetCurrentCell(1, 1);
        // The handler answers through its bool. Down from row 1 reaches 2, but the next step to
        // row 3 is refused and the current cell stays where it was.
        grid.OnSelectCell = [](int, int row, bool &can) { can = row != 3; };
        grid.show();
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.Row(), 2);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(grid.Col(), 1);
    }

    void editingGoesThroughTheEditEvents()
    {
        TVariantGrid grid;
        grid.ResizeCells(3, 3);
        grid.SetEditing(true);
        grid.SetCell(1, 1, 5);
        // In a Qt input mask 0 stands for an optional digit, so the two digits typed later are
        // accepted.
        grid.OnGetEditMask = [](int, int, QString &mask) { mask = QStringLiteral("000"); };
        // The editor starts from this text and not from the stored 5: column 1, row 1 gives 10 + 1
        // = 11.
        grid.OnGetEditText = [](int col, int row, QString &text) { text = QStringLiteral("%1").arg(col * 10 + row); };
        // The edited text arrives here, and the handler decides what is stored. Typing 21 leaves
        // 42 in the cell.
        grid.OnSetEditText = [&grid](int col, int row, const QString &text) {
            grid.SetCell(col, row, text.toInt() * 2);
        };
        grid.show();
        grid.SetCurrentCell(1, 1);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_F2);
        // The view creates its editor only when editing starts, so it can be looked up only after
        // F2.
        auto *editor = grid.findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->inputMask(), QStringLiteral("000"));
        QCOMPARE(editor->text(), QStringLiteral("11"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("21"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();     // the view commits an editor after its key
        QCOMPARE(grid.GetCell(1, 1), QVariant(42));
    }

    void drawCellEventPaintsTheCell()
    {
        TVariantGrid grid;
        grid.resize(300, 200);
        grid.ResizeCells(3, 3);
        grid.SetRow(1, QVariantList{QVariant(), QStringLiteral("piros"), QVariant()});
        // The brush comes by reference and the cell background is painted with what the handler
        // leaves in it. Other cells keep theirs.
        grid.OnDrawCell = [](int col, int row, const QRect &, bool, QBrush &brush, QColor &) {
            if (col == 1 && row == 1) brush = QColor(Qt::red);
        };
        grid.show();
        // visualRect gives viewport coordinates, which is why the viewport is grabbed below and
        // not the whole grid with its headers.
        const QRect r = grid.visualRect(grid.model()->index(0, 0));
        const QImage img = grid.viewport()->grab().toImage();
        // A point just inside the bottom right corner shows the background, away from the
        // left-aligned text and the grid line.
        QCOMPARE(QColor(img.pixel(r.right() - 2, r.bottom() - 2)), QColor(Qt::red));
        // The neighbour in the same row must not be red, so the colour may not leak from one cell
        // into the next.
        const QRect other = grid.visualRect(grid.model()->index(0, 1));
        QVERIFY(QColor(img.pixel(other.right() - 2, other.bottom() - 2)) != QColor(Qt::red));
    }
};

QTEST_MAIN(TestVariantGrid)
#include "tst_variantgrid.moc"
