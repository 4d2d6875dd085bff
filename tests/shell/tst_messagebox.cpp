// The message box: which buttons it shows and what each key does, first on the deciding model,
// then on the dialog itself with keys, and through the GUI interaction end to end.
#include "shell/ui/guiinteraction.h"
#include "shell/ui/inputqueryform.h"
#include "shell/messagecatalogue.h"
#include "shell/messageboxmodel.h"
#include "shell/messages.h"
#include "shell/ui/printerchoicedialog.h"
#include "shell/ui/usermessagebox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include "modaldialog.h"
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace mv;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(mv::MessageRequest)

namespace {

MessageRequest catalogueRequest(int number) { return MessageCatalogue::request(number, {}); }

MessageRequest plainRequest(unsigned buttons, int defaultResult)
{
    MessageRequest r;
    r.caption = u"Kérdés"_s;
    r.text = u"Folytatja?"_s;
    r.buttons = buttons;
    r.icon = MsgIcon::Question;
    r.defaultResult = defaultResult;
    return r;
}

QStringList captions(const QList<QPushButton *> &buttons)
{
    QStringList out;
    for (auto *b : buttons) out << b->text();
    return out;
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void buttons_data();
    void buttons();
    void keys_data();
    void keys();
    void arrowsMoveFocus();
    void enterButtonDrawnAsDefault_data();
    void enterButtonDrawnAsDefault();
    void pageDownAnswersYesWhereTheProgramAsks_data();
    void pageDownAnswersYesWhereTheProgramAsks();
    void titleBarCloseIsNo();
    void captionFitsTheTitleBar();
    void showMessageNoThroughTheGui_data();
    void showMessageNoThroughTheGui();
    void inputThroughTheGui();
    void integerInputDropsOtherCharacters();
    void printerChoice();
};

void TestMessageBox::buttons_data()
{
    QTest::addColumn<MessageRequest>("request");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("focused");
    QTest::newRow("1004 question") << catalogueRequest(1004) << QStringList{u"&Igen"_s, u"&Nem"_s}
                                   << int(MsgIcon::Question) << u"&Nem"_s;
    QTest::newRow("2203 error question") << catalogueRequest(2203)
                                         << QStringList{u"&Igen"_s, u"&Nem"_s}
                                         << int(MsgIcon::Error) << u"&Nem"_s;
    QTest::newRow("1511 information") << catalogueRequest(1511) << QStringList{u"OK"_s}
                                      << int(MsgIcon::Information) << u"OK"_s;
    QTest::newRow("9991 error") << catalogueRequest(9991) << QStringList{u"OK"_s}
                                << int(MsgIcon::Error) << u"OK"_s;
    QTest::newRow("plain yes/no/cancel")
        << plainRequest(BtnYes | BtnNo | BtnCancel, mrNo)
        << QStringList{u"&Igen"_s, u"&Nem"_s, u"Mégse"_s} << int(MsgIcon::Question) << u"&Nem"_s;
    QTest::newRow("plain ok/cancel") << plainRequest(BtnOk | BtnCancel, mrNone)
                                     << QStringList{u"OK"_s, u"Mégse"_s}
                                     << int(MsgIcon::Question) << u"OK"_s;
}

void TestMessageBox::buttons()
{
    QFETCH(MessageRequest, request);
    QFETCH(QStringList, captions);
    QFETCH(int, icon);
    QFETCH(QString, focused);
    TUserMessageBox box(request);
    box.show();
    QCOMPARE(::captions(box.buttons()), captions);
    QCOMPARE(int(box.iconKind()), icon);
    QCOMPARE(box.windowTitle(), request.caption);
    QCOMPARE(box.messageText()->text(), request.text);
    auto *focus = qobject_cast<QPushButton *>(box.focusWidget());
    QVERIFY(focus);
    QCOMPARE(focus->text(), focused);
}

// Each key on a fresh box; result -1: the key does nothing and the box stays open.
void TestMessageBox::keys_data()
{
    QTest::addColumn<MessageRequest>("request");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");
    const MessageRequest q = catalogueRequest(1004);
    const MessageRequest info = catalogueRequest(1511);
    const MessageRequest err = catalogueRequest(9991);
    const int none = int(Qt::NoModifier), alt = int(Qt::AltModifier);
    QTest::newRow("question Enter is No") << q << int(Qt::Key_Return) << none << int(mrNo);
    QTest::newRow("question keypad Enter is No") << q << int(Qt::Key_Enter) << none << int(mrNo);
    QTest::newRow("question Esc is No") << q << int(Qt::Key_Escape) << none << int(mrNo);
    QTest::newRow("question PgDn is Yes") << q << int(Qt::Key_PageDown) << none << int(mrYes);
    QTest::newRow("question Alt+I is Yes") << q << int(Qt::Key_I) << alt << int(mrYes);
    QTest::newRow("question I is Yes") << q << int(Qt::Key_I) << none << int(mrYes);
    QTest::newRow("question Alt+N is No") << q << int(Qt::Key_N) << alt << int(mrNo);
    QTest::newRow("question Space presses focused No") << q << int(Qt::Key_Space) << none << int(mrNo);
    QTest::newRow("question other letter") << q << int(Qt::Key_X) << none << -1;
    QTest::newRow("information Enter") << info << int(Qt::Key_Return) << none << int(mrOk);
    QTest::newRow("information PgDn") << info << int(Qt::Key_PageDown) << none << int(mrOk);
    QTest::newRow("information Esc does nothing") << info << int(Qt::Key_Escape) << none << -1;
    QTest::newRow("error Enter") << err << int(Qt::Key_Return) << none << int(mrOk);
    QTest::newRow("error Esc") << err << int(Qt::Key_Escape) << none << int(mrOk);
    QTest::newRow("error PgDn") << err << int(Qt::Key_PageDown) << none << int(mrOk);

    const MessageRequest yesNo = plainRequest(BtnYes | BtnNo, mrYes);
    const MessageRequest yesNoDefNo = plainRequest(BtnYes | BtnNo, mrNo);
    const MessageRequest yesNoCancel = plainRequest(BtnYes | BtnNo | BtnCancel, mrYes);
    const MessageRequest ok = plainRequest(BtnOk, mrOk);
    QTest::newRow("plain Enter presses default Yes") << yesNo << int(Qt::Key_Return) << none << int(mrYes);
    QTest::newRow("plain Enter presses default No") << yesNoDefNo << int(Qt::Key_Return) << none << int(mrNo);
    QTest::newRow("plain yes/no Esc does nothing") << yesNo << int(Qt::Key_Escape) << none << -1;
    QTest::newRow("plain PgDn does nothing") << yesNo << int(Qt::Key_PageDown) << none << -1;
    QTest::newRow("plain yes/no/cancel Esc") << yesNoCancel << int(Qt::Key_Escape) << none << int(mrCancel);
    QTest::newRow("plain ok Esc") << ok << int(Qt::Key_Escape) << none << int(mrCancel);
    QTest::newRow("plain hotkey N") << yesNo << int(Qt::Key_N) << alt << int(mrNo);
}

void TestMessageBox::keys()
{
    QFETCH(MessageRequest, request);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);

    // The deciding model, as the dialog asks it with the initial focus.
    const MessageBoxModel model(request);
    const auto action = model.keyAction(key, Qt::KeyboardModifiers(modifiers), QString(),
                                        model.initialFocus());
    QCOMPARE(action.kind == MessageBoxModel::KeyAction::None ? -1 : action.result, result);

    // The dialog, with the key sent to the button that has the focus.
    TUserMessageBox box(request);
    box.setResult(-1);
    box.show();
    QTest::keyClick(box.focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(box.result(), result);
    QCOMPARE(box.isVisible(), result == -1);
}

// A short text under the catalogue's caption ("Mirovan - Kettős könyvvitel v…"): the box is
// wide enough for the whole caption written bold, with room left for the title bar's icon and
// buttons (a window manager cuts a caption wider than its window).
void TestMessageBox::captionFitsTheTitleBar()
{
    MessageRequest request = catalogueRequest(1004);
    request.text = u"Igen?"_s;
    QVERIFY(request.caption.startsWith(u"Mirovan - Kettős könyvvitel"_s));
    TUserMessageBox box(request);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QFont bold = box.font();
    bold.setBold(true);
    QVERIFY2(box.width() >= QFontMetrics(bold).horizontalAdvance(request.caption) + 100,
             qPrintable(QStringLiteral("%1 for \"%2\"").arg(box.width()).arg(request.caption)));
}

void TestMessageBox::arrowsMoveFocus()
{
    TUserMessageBox box(catalogueRequest(1004));
    box.show();
    QCOMPARE(box.focusWidget(), box.buttons().at(1)); // "&Nem"
    QTest::keyClick(box.focusWidget(), Qt::Key_Left);
    QCOMPARE(box.focusWidget(), box.buttons().at(0)); // "&Igen"
    QTest::keyClick(box.focusWidget(), Qt::Key_Right);
    QCOMPARE(box.focusWidget(), box.buttons().at(1));
    QTest::keyClick(box.focusWidget(), Qt::Key_Down); // wraps around
    QCOMPARE(box.focusWidget(), box.buttons().at(0));
    // Space presses the focused button.
    QTest::keyClick(box.focusWidget(), Qt::Key_Space);
    QCOMPARE(box.result(), int(mrYes));

    // Enter answers No even with the focus on "&Igen".
    TUserMessageBox again(catalogueRequest(1004));
    again.show();
    QTest::keyClick(again.focusWidget(), Qt::Key_Left);
    QCOMPARE(again.focusWidget(), again.buttons().at(0));
    QTest::keyClick(again.focusWidget(), Qt::Key_Return);
    QCOMPARE(again.result(), int(mrNo));
}

// The button Enter presses is the one drawn as the default, before and after the arrows move
// the focus: a catalogue question keeps "&Nem", a plain box follows the focus.
void TestMessageBox::enterButtonDrawnAsDefault_data()
{
    QTest::addColumn<MessageRequest>("request");
    QTest::addColumn<int>("moves");   // Right arrows pressed first
    QTest::addColumn<QString>("marked");
    QTest::newRow("question") << catalogueRequest(1004) << 0 << u"&Nem"_s;
    QTest::newRow("question, focus on Igen") << catalogueRequest(1004) << 1 << u"&Nem"_s;
    QTest::newRow("information") << catalogueRequest(1511) << 0 << u"OK"_s;
    QTest::newRow("error") << catalogueRequest(9991) << 0 << u"OK"_s;
    QTest::newRow("plain, default Yes") << plainRequest(BtnYes | BtnNo, mrYes) << 0 << u"&Igen"_s;
    QTest::newRow("plain, default No") << plainRequest(BtnYes | BtnNo, mrNo) << 0 << u"&Nem"_s;
    QTest::newRow("plain, focus moved to No") << plainRequest(BtnYes | BtnNo, mrYes) << 1 << u"&Nem"_s;
}

void TestMessageBox::enterButtonDrawnAsDefault()
{
    QFETCH(MessageRequest, request);
    QFETCH(int, moves);
    QFETCH(QString, marked);
    TUserMessageBox box(request);
    box.setResult(-1);
    box.show();
    for (int i = 0; i < moves; ++i) QTest::keyClick(box.focusWidget(), Qt::Key_Right);
    QStringList defaults;
    for (QPushButton *b : box.buttons())
        if (b->isDefault()) defaults << b->text();
    QCOMPARE(defaults, QStringList{marked});
    QTest::keyClick(box.focusWidget(), Qt::Key_Return);
    const auto pressed = std::find_if(box.buttons().begin(), box.buttons().end(), [](QPushButton *b) { return b->isDefault(); });
    QCOMPARE(box.result(), box.model().buttons().at(int(pressed - box.buttons().begin())).result);
}

// The maintenance utility lets PgDn answer Yes in its plain questions too; without the option
// a plain question leaves PgDn alone.
void TestMessageBox::pageDownAnswersYesWhereTheProgramAsks_data()
{
    QTest::addColumn<MessageRequest>("request");
    QTest::addColumn<bool>("pageDownYes");
    QTest::addColumn<int>("result");
    QTest::newRow("plain yes/no, default No") << plainRequest(BtnYes | BtnNo, mrNo) << true << int(mrYes);
    QTest::newRow("plain yes/no/cancel") << plainRequest(BtnYes | BtnNo | BtnCancel, mrCancel) << true << int(mrYes);
    QTest::newRow("plain OK has no Yes") << plainRequest(BtnOk, mrOk) << true << -1;
    QTest::newRow("without the option") << plainRequest(BtnYes | BtnNo, mrNo) << false << -1;
}

void TestMessageBox::pageDownAnswersYesWhereTheProgramAsks()
{
    QFETCH(MessageRequest, request);
    QFETCH(bool, pageDownYes);
    QFETCH(int, result);
    TUserMessageBox box(request, nullptr, pageDownYes);
    box.setResult(-1);
    box.show();
    QTest::keyClick(box.focusWidget(), Qt::Key_PageDown);
    QCOMPARE(box.result(), result);
    QCOMPARE(box.isVisible(), result == -1);
}

void TestMessageBox::titleBarCloseIsNo()
{
    TUserMessageBox box(catalogueRequest(1511));
    box.show();
    box.close();
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(mrCancel));
}

void TestMessageBox::showMessageNoThroughTheGui_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("1004 PgDn") << 1004 << int(Qt::Key_PageDown) << 6;
    QTest::newRow("1004 Enter") << 1004 << int(Qt::Key_Return) << 2;
    QTest::newRow("1511 Enter") << 1511 << int(Qt::Key_Return) << 6;
    QTest::newRow("9991 Enter") << 9991 << int(Qt::Key_Return) << 2;
}

void TestMessageBox::showMessageNoThroughTheGui()
{
    QFETCH(int, number);
    QFETCH(int, key);
    QFETCH(int, result);
    GuiInteraction gui;
    QString shownText;
    const ModalAnswer answer = answerModal<TUserMessageBox>([&shownText, key](TUserMessageBox *box) {
        shownText = box->messageText()->text();
        QTest::keyClick(box->focusWidget(), Qt::Key(key));
    });
    QCOMPARE(ShowMessageNo(number, u"(Dat005\\)"_s), result);
    QCOMPARE(shownText, MessageCatalogue::text(number) + u"\n(Dat005\\)"_s);
}

void TestMessageBox::inputThroughTheGui()
{
    GuiInteraction gui;
    QString value = u"EU"_s;
    {
        const ModalAnswer answer = answerModal<TInputQueryForm>([](TInputQueryForm *form) {
            QCOMPARE(form->windowTitle(), u"Deviza keresése"_s);
            QCOMPARE(form->StringView->text(), u"EU"_s);
            QTest::keyClick(form->StringView, Qt::Key_End);
            QTest::keyClicks(form->StringView, u"R  "_s);
            QTest::keyClick(form->StringView, Qt::Key_Return);
        });
        QVERIFY(ShowInputQuery(value, u"Deviza keresése"_s, u"Adja meg a keresett szövegrészt :"_s));
        QCOMPARE(value, u"EUR"_s);
    }

    const ModalAnswer answer = answerModal<TInputQueryForm>([](TInputQueryForm *form) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
    });
    QVERIFY(!ShowInputQuery(value, u"x"_s, u"y"_s));
    QCOMPARE(value, u"EUR"_s);
}

void TestMessageBox::integerInputDropsOtherCharacters()
{
    GuiInteraction gui;
    const ModalAnswer answer = answerModal<TInputQueryForm>([](TInputQueryForm *form) {
        QVERIFY(form->integerMode());
        QTest::keyClick(form->StringView, Qt::Key_A, Qt::ControlModifier); // select all
        QTest::keyClicks(form->StringView, u"2a0x0-6"_s);
        QCOMPARE(form->StringView->text(), u"200-6"_s);
        QTest::keyClick(form->StringView, Qt::Key_Return);
    });
    int year = 2004;
    QVERIFY(ShowInputInteger(year, u"Új éves számlatükör nyitása"_s, u"Adja meg a megnyitandó új évet :"_s));
    QCOMPARE(year, -2006);
}

void TestMessageBox::printerChoice()
{
    GuiInteraction gui;
    const ModalAnswer answer = answerModal<PrinterChoiceDialog>([](PrinterChoiceDialog *dialog) {
        QCOMPARE(dialog->chosen(), 1);
        QTest::keyClick(dialog->list(), Qt::Key_Down);
        QTest::keyClick(dialog->list(), Qt::Key_Return);
    });
    QCOMPARE(interaction().choosePrinter({u"A"_s, u"B"_s, u"C"_s}, 1), 2);
    QCOMPARE(interaction().choosePrinter({}, 0), -1);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
