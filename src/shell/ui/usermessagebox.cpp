#include "shell/ui/usermessagebox.h"

#include "shell/ui/formhelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using mv::MessageBoxModel;

namespace {

QStyle::StandardPixmap pixmapOf(mv::MsgIcon icon)
{
    switch (icon) {
    case mv::MsgIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case mv::MsgIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case mv::MsgIcon::Error: return QStyle::SP_MessageBoxCritical;
    case mv::MsgIcon::Information:
    case mv::MsgIcon::None: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

TUserMessageBox::TUserMessageBox(const mv::MessageRequest &request, QWidget *parent, bool pageDownAnswersYes)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_model(request, pageDownAnswersYes)
{
    setObjectName(QStringLiteral("UserMessageBox"));
    setWindowTitle(request.caption);
    setModal(true);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("MessageIcon"));
    if (request.icon != mv::MsgIcon::None) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        m_icon->setPixmap(style()->standardIcon(pixmapOf(request.icon)).pixmap(size, size));
    }
    m_icon->setAlignment(Qt::AlignTop);

    m_text = new QLabel(request.text, this);
    m_text->setObjectName(QStringLiteral("MessageText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(260);
    m_text->setMaximumWidth(440);

    auto *top = new QHBoxLayout;
    top->addWidget(m_icon);
    top->addWidget(m_text, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (const MessageBoxModel::Button &b : m_model.buttons()) {
        auto *button = new QPushButton(b.caption, this);
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
        button->installEventFilter(this);
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        m_buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addSpacing(8);
    layout->addLayout(row);

    // The title bar writes the caption above the box: the box is wide enough for all of it.
    FitTitleBar(this, request.caption);

    if (m_model.initialFocus() >= 0) m_buttons[m_model.initialFocus()]->setFocus();
    markEnterButton();
}

void TUserMessageBox::markEnterButton()
{
    const int enter = m_model.enterButton(focusedButton() >= 0 ? focusedButton() : m_model.initialFocus());
    for (int i = 0; i < m_buttons.size(); ++i) m_buttons[i]->setDefault(i == enter);
}

void TUserMessageBox::reject() { done(m_model.closeResult()); }

int TUserMessageBox::focusedButton() const
{
    QWidget *focus = focusWidget();
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] == focus) return i;
    return -1;
}

bool TUserMessageBox::handleKey(QKeyEvent *event, bool apply)
{
    const auto action = m_model.keyAction(event->key(), event->modifiers(), event->text(),
                                          focusedButton());
    if (action.kind == MessageBoxModel::KeyAction::None) return false;
    if (!apply) return true;
    switch (action.kind) {
    case MessageBoxModel::KeyAction::Press:
    case MessageBoxModel::KeyAction::Close: done(action.result); break;
    case MessageBoxModel::KeyAction::Focus:
        m_buttons[action.button]->setFocus();
        markEnterButton();
        break;
    case MessageBoxModel::KeyAction::None: break;
    }
    return true;
}

bool TUserMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    // The box decides every key itself; a button must neither click on its own nor let its
    // Alt+letter shortcut fire later than the key.
    if (event->type() == QEvent::ShortcutOverride) {
        if (handleKey(static_cast<QKeyEvent *>(event), false)) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (handleKey(static_cast<QKeyEvent *>(event), true)) return true;
    } else if (event->type() == QEvent::FocusIn) {
        // Tab or a click moved the focus: in a plain box Enter follows it.
        markEnterButton();
    }
    return QDialog::eventFilter(watched, event);
}

void TUserMessageBox::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event, true)) return;
    // Keys the box does not use do nothing (no implicit Esc / Enter of the dialog).
    event->ignore();
}

void TUserMessageBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    adjustSize();
    CenterOnScreen(this);
}
